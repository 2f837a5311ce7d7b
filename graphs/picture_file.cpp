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

void renderInto(QFileDevice& file, const std::string& path,
                const std::function<bool(QIODevice&)>& render)
{
    errno = 0;
    if (!render(file) || file.error() != QFileDevice::NoError) {
        const std::string reason = reasonOf(file, errno);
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
        if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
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
    if (!file.open(QIODevice::WriteOnly))
        fail(path, reasonOf(file, errno));
    renderInto(file, path, render);
    errno = 0;
    if (!file.commit())
        fail(path, reasonOf(file, errno));
}

} // namespace Korvane
