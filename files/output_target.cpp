#include "files/output_target.h"

#include "common/message_text.h"
#include "files/descriptor_path.h"
#include "files/output_file_error.h"
#include "files/symlink_target.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace Korvane {

namespace {

bool sameFile(const struct stat& a, const struct stat& b) noexcept
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

OutputTarget findOutputTarget(const std::string& path)
{
    OutputTarget target;
    target.path = path;
    if (const auto fd = descriptorReachedBy(path)) {
        if (::fstat(*fd, &target.status) != 0)
            throw OutputFileError(std::strerror(errno));
        if (S_ISDIR(target.status.st_mode))
            throw OutputFileError(std::strerror(EISDIR));
        target.kind = OutputTarget::Kind::descriptor;
        target.descriptor = *fd;
        return target;
    }
    if (::stat(path.c_str(), &target.status) != 0) {
        if (errno != ENOENT)
            throw OutputFileError(std::strerror(errno));
        // A link that points nowhere yet: the new file is made where it points.
        target.path = symlinkTarget(path);
        target.kind = OutputTarget::Kind::absent;
        return target;
    }
    if (S_ISDIR(target.status.st_mode))
        throw OutputFileError(std::strerror(EISDIR));
    target.kind = OutputTarget::Kind::special;
    if (!S_ISREG(target.status.st_mode))
        return target;
    // Replacing needs the file's real name. A name the links do not lead back to (an
    // open descriptor's file under /proc, say, that has since been renamed or deleted)
    // can only be written where it is.
    const std::string resolved = symlinkTarget(path);
    struct stat status {};
    if (::stat(resolved.c_str(), &status) == 0 && sameFile(status, target.status)) {
        target.path = resolved;
        target.kind = OutputTarget::Kind::regular;
    }
    return target;
}

int duplicateForWriting(const OutputTarget& target)
{
    const int flags = ::fcntl(target.descriptor, F_GETFL);
    if (flags < 0)
        throw OutputFileError(std::strerror(errno));
    if ((flags & O_ACCMODE) == O_RDONLY)
        throw OutputFileError(fillMessage(translate("its descriptor %1 is open for reading only"),
                                          {std::to_string(target.descriptor)}));
    const int fd = ::fcntl(target.descriptor, F_DUPFD_CLOEXEC, 3);
    if (fd < 0)
        throw OutputFileError(std::strerror(errno));
    return fd;
}

namespace {

int inPlaceOpened(int fd, const OutputTarget& target)
{
    if (fd < 0) {
        if (errno == ENXIO && S_ISFIFO(target.status.st_mode))
            throw OutputFileError(translate("it is a FIFO that no program is reading from"));
        throw OutputFileError(std::strerror(errno));
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        const int error = errno;
        ::close(fd);
        throw OutputFileError(std::strerror(error));
    }
    return fd;
}

} // namespace

int openInPlace(const OutputTarget& target)
{
    // Without O_NONBLOCK a FIFO without a reader would block this open until one comes.
    return inPlaceOpened(::open(target.path.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC | O_NONBLOCK),
                         target);
}

int openInPlaceAt(int folder, const std::string& name, const OutputTarget& target)
{
    // No O_TRUNC, which would act before the check: a device or FIFO has nothing to cut.
    const int fd = ::openat(folder, name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0 && errno == ELOOP)
        throw OutputFileError(translate("it was replaced by another file after it was checked"));
    struct stat now {};
    if (fd >= 0 && (::fstat(fd, &now) != 0 || !sameFile(now, target.status))) {
        ::close(fd);
        throw OutputFileError(translate("it was replaced by another file after it was checked"));
    }
    return inPlaceOpened(fd, target);
}

} // namespace Korvane
