#include "graphs/picture_file.h"

#include "files/output_file_error.h"
#include "files/output_target.h"
#include "graphs/qt_file_name.h"

#include <QFile>
#include <QSaveFile>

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

// Qt's text when it has one; a failed write whose text Qt did not fill in gets the
// system's.
std::string reasonOf(const QFileDevice& file, int error)
{
    if (file.error() != QFileDevice::NoError && !file.errorString().isEmpty() &&
        file.errorString() != QLatin1String("Unknown error"))
        return file.errorString().toStdString();
    return error != 0 ? std::strerror(error) : "the picture could not be encoded";
}

// Hands every write on to a file whole: the picture writers ignore what a write returns,
// so a short write (a full disk) is followed by one for the rest, which makes the file say
// why it fails, and the failure is kept.
class WholeWrites final : public QIODevice {
public:
    explicit WholeWrites(QFileDevice& file) : file_(file) { open(QIODevice::WriteOnly); }
    bool failed() const noexcept { return failed_; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override
    {
        for (qint64 done = 0; done < length;) {
            const qint64 written = file_.write(data + done, length - done);
            if (written <= 0) {
                failed_ = true;
                return -1;
            }
            done += written;
        }
        return length;
    }

private:
    QFileDevice& file_;
    bool failed_ = false;
};


// The render's own reason (an image too large to make, say) when the file has none.
void renderInto(QFileDevice& file, const std::string& path,
                const std::function<bool(QIODevice&)>& render)
{
    WholeWrites device(file);
    errno = 0;
    std::string renderError;
    bool rendered = false;
    try {
        rendered = render(device);
    } catch (const std::runtime_error& e) {
        renderError = e.what();
    }
    if (!rendered || device.failed() || file.error() != QFileDevice::NoError) {
        const int error = errno;
        const bool fileFailed = device.failed() || file.error() != QFileDevice::NoError;
        const std::string reason =
            fileFailed || renderError.empty() ? reasonOf(file, error) : renderError;
        if (auto* saveFile = qobject_cast<QSaveFile*>(&file))
            saveFile->cancelWriting();
        fail(path, reason);
    }
}

} // namespace

void writePictureFile(const std::string& path, const std::function<bool(QIODevice&)>& render)
{
    OutputTarget target;
    try {
        target = findOutputTarget(path);
    } catch (const OutputFileError& e) {
        fail(path, e.what());
    }
    if (target.kind == OutputTarget::Kind::special) {
        int fd = -1;
        try {
            fd = openInPlace(target);
        } catch (const OutputFileError& e) {
            fail(path, e.what());
        }
        QFile file;
        if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered,
                       QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            fail(path, reasonOf(file, errno));
        }
        renderInto(file, path, render);
        errno = 0;
        if (!file.flush())
            fail(path, reasonOf(file, errno));
        return;
    }
    QString name;
    try {
        name = qtFileName(path);
    } catch (const std::runtime_error& e) {
        fail(path, e.what());
    }
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        fail(path, reasonOf(file, errno));
    renderInto(file, path, render);
    errno = 0;
    if (!file.commit())
        fail(path, reasonOf(file, errno));
}

} // namespace Korvane
