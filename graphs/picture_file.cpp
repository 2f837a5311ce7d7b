#include "graphs/picture_file.h"

#include "common/message_text.h"
#include "common/safe_text.h"
#include "files/output_file.h"
#include "files/output_file_error.h"
#include "files/write_whole.h"

#include <QIODevice>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <unistd.h>

namespace Korvane {

namespace {

[[noreturn]] void fail(const std::string& path, const std::string& reason)
{
    throw std::runtime_error(fillMessage(translate("Cannot write the picture %1: %2"), {safeText(path), reason}));
}

// Hands the bytes on to the file in large writes, each whole: an encoder writes a line at a
// time and ignores what a write returns. The first failure is kept.
class DescriptorDevice final : public QIODevice {
public:
    explicit DescriptorDevice(int fd) : fd_(fd) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    // Writes what is still held; the system's reason for the first failed write, empty when
    // every write succeeded.
    std::string finish()
    {
        writeHeld();
        return error_;
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override
    {
        if (!error_.empty())
            return -1;
        held_.append(data, static_cast<std::size_t>(length));
        if (held_.size() >= chunk)
            writeHeld();
        return error_.empty() ? length : -1;
    }

private:
    static constexpr std::size_t chunk = std::size_t{1} << 20;

    void writeHeld()
    {
        if (error_.empty())
            if (const int error = writeWhole(fd_, {held_.data(), held_.size()}))
                error_ = std::strerror(error);
        held_.clear();
    }

    int fd_;
    std::string held_;
    std::string error_;
};

} // namespace

void savePicture(const std::string& path, const std::function<bool(QIODevice&)>& render)
{
    try {
        // The name reaches the system as the bytes given; a temporary file beside it
        // replaces the old picture once complete, and a signal handler can remove it.
        OutputFile file(path);
        DescriptorDevice device(file.descriptor());
        std::string renderError = translate("the picture could not be encoded");
        bool rendered = false;
        try {
            rendered = render(device);
        } catch (const std::runtime_error& e) {
            renderError = e.what();
        }
        // The file's own reason, such as a full disk, says more than the encoder's.
        const std::string writeError = device.finish();
        if (!writeError.empty())
            fail(path, writeError);
        if (!rendered)
            fail(path, renderError);
        file.publish();
        file.close();
    } catch (const SavedFileError& e) {
        throw std::runtime_error(fillMessage(
            translate("the picture %1 was saved, but the system then reported: %2"), {path, e.what()}));
    } catch (const OutputFileError& e) {
        fail(path, e.what());
    }
}

} // namespace Korvane
