#include "graphs/picture_file.h"

#include "files/output_file_error.h"
#include "files/output_target.h"

#include <QBuffer>
#include <QIODevice>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <unistd.h>
#include <utility>

namespace Korvane {

namespace {

[[noreturn]] void fail(const std::string& path, const std::string& reason)
{
    throw std::runtime_error("Cannot write the picture " + path + ": " + reason);
}

// Writes bytes whole, retrying after a short write so that a full disk says why it fails;
// the system's reason when it cannot.
std::string writeWhole(int fd, const QByteArray& bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t written = ::write(fd, bytes.constData() + done,
                                        static_cast<std::size_t>(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return std::strerror(written < 0 ? errno : ENOSPC);
        done += written;
    }
    return {};
}

} // namespace

PendingPictureFile::PendingPictureFile(std::string path,
                                       const std::function<bool(QIODevice&)>& render)
    : path_(std::move(path))
{
    // Made in memory first: an encoder writes a line at a time, and the file gets it whole.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    try {
        if (!render(buffer))
            failure_ = "the picture could not be encoded";
    } catch (const std::runtime_error& e) {
        failure_ = e.what();
    }
    if (!failure_.empty())
        return;
    try {
        // Nothing reaches a device or a FIFO before it is time to publish.
        if (findOutputTarget(path_).kind == OutputTarget::Kind::special) {
            inPlaceBytes_ = std::move(bytes);
            return;
        }
        // The name reaches the system as the bytes given; a temporary file beside it
        // replaces the old picture once complete, and a signal handler can remove it.
        file_.emplace(path_);
        failure_ = writeWhole(file_->descriptor(), bytes);
        if (failure_.empty())
            file_->sync();
    } catch (const OutputFileError& e) {
        failure_ = e.what();
    }
    if (!failure_.empty())
        file_.reset();
}

void PendingPictureFile::publish()
{
    if (!failure_.empty())
        fail(path_, failure_);
    try {
        if (!file_) {
            OutputFile inPlace(path_);
            const std::string failure = writeWhole(inPlace.descriptor(), inPlaceBytes_);
            if (!failure.empty())
                fail(path_, failure);
            inPlace.close();
            return;
        }
        file_->publish();
        file_->close();
    } catch (const OutputFileError& e) {
        fail(path_, e.what());
    }
}

void writePictureFile(const std::string& path, const std::function<bool(QIODevice&)>& render)
{
    PendingPictureFile(path, render).publish();
}

} // namespace Korvane
