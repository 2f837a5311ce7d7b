/*
 * Exchanges requests and answers with korvane-batch over one stream socket. Painting threads share
 * a single AnswerChannel, whose mutex keeps their messages from mixing, while each AnswerDevice
 * gathers one picture's encoded bytes into pieces and sends them through it. The encoder's last
 * bytes leave only with finish(), which has to follow the encoding.
 */
#include "paint/answer_channel.h"

#include "files/write_whole.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace Korvane::paint {

// Bytes beyond answerPieceSize are cut off, which can shorten a long failure text; AnswerDevice
// never passes more than that.
bool AnswerChannel::send(int picture, Answer answer, std::string_view bytes)
{
    AnswerHead head;
    head.picture = static_cast<std::uint8_t>(picture);
    head.answer = answer;
    head.length = static_cast<std::uint32_t>(std::min(bytes.size(), answerPieceSize));
    std::string whole = encodeAnswerHead(head);
    whole.append(bytes.substr(0, head.length));
    const std::lock_guard lock(sending_);
    return sendWhole(socket_, whole) == 0;
}

bool AnswerChannel::readWhole(char* into, std::size_t length)
{
    while (length > 0) {
        const ssize_t n = ::read(socket_, into, length);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero is the end of the stream, so a request broken off halfway counts as none.
        if (n <= 0)
            return false;
        into += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<Request> AnswerChannel::receive()
{
    std::string bytes(requestHeadSize, '\0');
    if (!readWhole(bytes.data(), bytes.size()))
        return std::nullopt;
    const std::optional<std::size_t> size = requestSize(bytes);
    if (!size)
        return std::nullopt;
    bytes.resize(*size);
    if (!readWhole(bytes.data() + requestHeadSize, *size - requestHeadSize))
        return std::nullopt;
    return decodeRequest(bytes);
}

AnswerDevice::AnswerDevice(AnswerChannel& channel, int picture) : channel_(channel), picture_(picture)
{
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 AnswerDevice::writeData(const char* data, qint64 length)
{
    std::string_view bytes(data, static_cast<std::size_t>(length));
    while (!refused_ && !bytes.empty()) {
        const std::size_t n = std::min(bytes.size(), answerPieceSize - piece_.size());
        piece_.append(bytes.substr(0, n));
        bytes.remove_prefix(n);
        if (piece_.size() == answerPieceSize) {
            refused_ = !channel_.send(picture_, Answer::bytes, piece_);
            piece_.clear();
        }
    }
    // Success covers bytes still waiting in piece_; a refusal is permanent and fails every later
    // write.
    return refused_ ? -1 : length;
}

bool AnswerDevice::finish()
{
    if (!refused_ && !piece_.empty())
        refused_ = !channel_.send(picture_, Answer::bytes, piece_);
    // Emptied so that a second call does not send the same bytes again.
    piece_.clear();
    return !refused_;
}

} // namespace Korvane::paint
