#include "graphs/picture_file.h"

#include "files/output_file.h"
#include "files/output_file_error.h"

#include <QBuffer>
#include <QByteArray>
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

void writePictureFile(const std::string& path, const std::function<bool(QIODevice&)>& render)
{
    // Made in memory first: an encoder writes a line at a time, and the file gets it whole.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    std::string renderError = "the picture could not be encoded";
    bool rendered = false;
    try {
        rendered = render(buffer);
    } catch (const std::runtime_error& e) {
        renderError = e.what();
    }
    if (!rendered)
        fail(path, renderError);
    try {
        // The name reaches the system as the bytes given; a temporary file beside it
        // replaces the old picture once complete, and a signal handler can remove it.
        OutputFile file(path);
        const std::string failure = writeWhole(file.descriptor(), bytes);
        if (!failure.empty())
            fail(path, failure);
        file.publish();
        file.close();
    } catch (const OutputFileError& e) {
        fail(path, e.what());
    }
}

} // namespace Korvane
