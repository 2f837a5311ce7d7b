#include "graphs/picture_file.h"

#include "files/output_file.h"
#include "files/output_file_error.h"

#include <QIODevice>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <unistd.h>

namespace Korvane {

namespace {

[[noreturn]] void fail(const std::string& path, const std::string& reason)
{
    throw std::runtime_error("Cannot write the picture " + path + ": " + reason);
}

// Hands every write on to the file whole: the picture writers ignore what a write returns,
// so a short write (a full disk) is followed by one for the rest, which makes the system
// say why it fails, and the first failure is kept.
class DescriptorDevice final : public QIODevice {
public:
    explicit DescriptorDevice(int fd) : fd_(fd) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    // The system's reason for the first failed write; 0 when every write succeeded.
    int error() const noexcept { return error_; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override
    {
        if (error_ != 0)
            return -1;
        for (qint64 done = 0; done < length;) {
            const ssize_t written = ::write(fd_, data + done, static_cast<std::size_t>(length - done));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                error_ = written < 0 ? errno : ENOSPC;
                return -1;
            }
            done += written;
        }
        return length;
    }

private:
    int fd_;
    int error_ = 0;
};

} // namespace

void writePictureFile(const std::string& path, const std::function<bool(QIODevice&)>& render)
{
    try {
        // The name reaches the system as the bytes given; a temporary file beside it
        // replaces the old picture once complete, and a signal handler can remove it.
        OutputFile file(path);
        DescriptorDevice device(file.descriptor());
        std::string renderError = "the picture could not be encoded";
        bool rendered = false;
        try {
            rendered = render(device);
        } catch (const std::runtime_error& e) {
            renderError = e.what();
        }
        // The file's own reason, such as a full disk, says more than the encoder's.
        if (device.error() != 0)
            fail(path, std::strerror(device.error()));
        if (!rendered)
            fail(path, renderError);
        file.publish();
        file.close();
    } catch (const OutputFileError& e) {
        fail(path, e.what());
    }
}

} // namespace Korvane
