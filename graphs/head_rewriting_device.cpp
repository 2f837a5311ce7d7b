/*
 * Collects an encoder's first writes in memory until a callback has edited them, then sends that
 * head to the target and lets later writes straight through. The first failure is kept and refuses
 * the writes that follow it. Since an encoder may ignore a refused write, finish() has to be
 * called after the last one to raise the failure.
 */
#include "graphs/head_rewriting_device.h"

#include "common/message_text.h"

#include <stdexcept>
#include <utility>

namespace Korvane {

namespace {

// A head this long that still lacks what is rewritten never will have it.
constexpr std::size_t longestHead = std::size_t{1} << 20;

} // namespace

HeadRewritingDevice::HeadRewritingDevice(QIODevice& target, Rewrite rewrite)
    : target_(target), rewrite_(std::move(rewrite))
{
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

bool HeadRewritingDevice::passOn(const char* data, qint64 length)
{
    if (length > 0 && target_.write(data, length) != length) {
        error_ = translate("the picture could not be written");
        return false;
    }
    return true;
}

qint64 HeadRewritingDevice::writeData(const char* data, qint64 length)
{
    if (!error_.empty())
        return -1;
    if (rewritten_)
        return passOn(data, length) ? length : -1;
    held_.append(data, static_cast<std::size_t>(length));
    try {
        rewritten_ = rewrite_(held_);
    } catch (const std::runtime_error& e) {
        error_ = e.what();
        return -1;
    }
    if (rewritten_) {
        const bool passed = passOn(held_.data(), static_cast<qint64>(held_.size()));
        held_.clear();
        // Reports the encoder's own byte count, since the rewritten head can differ in length from
        // what was handed in.
        return passed ? length : -1;
    }
    // Tested after the rewrite, so a head completed by the very write that reaches the limit still
    // passes.
    if (held_.size() >= longestHead) {
        error_ = translate("the picture's size was not found in its first bytes");
        return -1;
    }
    return length;
}

void HeadRewritingDevice::finish(const char* neverRewritten)
{
    if (error_.empty() && !rewritten_)
        error_ = neverRewritten;
    if (!error_.empty())
        throw std::runtime_error(error_);
}

} // namespace Korvane
