#include "files/output_file.h"

#include "common/message_text.h"
#include "files/held_output.h"
#include "files/output_file_error.h"
#include "files/path_parts.h"
#include "files/random_text.h"
#include "files/unfinished_file.h"
#include "files/write_whole.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace Korvane {

namespace {

constexpr int attempts = 100;
// The temporary name's dots and random letters besides the target's name.
constexpr std::size_t addedLength = 10;

std::string randomSuffix()
{
    return randomText(addedLength - 2, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
}

// The first `keep` bytes of a name, never cut inside a UTF-8 sequence (a file system that
// stores names as Unicode would refuse half a character).
std::string namePrefix(const std::string& name, std::size_t keep)
{
    keep = std::min(keep, name.size());
    while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
        --keep;
    return name.substr(0, keep);
}

// The longest name the folder takes, as its file system says.
std::size_t nameLimit(int folder) noexcept
{
    const long limit = ::fpathconf(folder, _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : NAME_MAX;
}

// The name under which /proc shows the file open on `fd`.
std::string procName(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}

// Errors of a folder that takes no new file, where an existing file may still be written.
bool noNewFileAllowed(int error) noexcept
{
    return error == EACCES || error == EPERM;
}

// A file system out of inodes takes no new file, but an existing one may be written over
// with the blocks that are left.
bool noInodeLeft(int folder, int error) noexcept
{
    struct statvfs space {};
    return error == ENOSPC && ::fstatvfs(folder, &space) == 0 && space.f_files > 0 && space.f_favail == 0;
}

// A folder with the sticky bit (/tmp) lets only the owners of the file or the folder
// rename over a file, though others may write it.
bool renameRefused(int folder, const struct stat& file) noexcept
{
    struct stat status {};
    const uid_t user = ::geteuid();
    return user != 0 && ::fstat(folder, &status) == 0 && (status.st_mode & S_ISVTX) != 0 &&
           file.st_uid != user && status.st_uid != user;
}

} // namespace

std::function<void(const std::string&)> OutputFile::beforePublishing;

OutputFile::OutputFile(const std::string& path)
{
    const HeldTarget* held = heldTarget(path);
    target_ = held ? held->target : findOutputTarget(path);
    switch (target_.kind) {
    case OutputTarget::Kind::special:
        fd_ = held && held->folder >= 0 ? openInPlaceAt(held->folder, held->name, target_)
                                        : openInPlace(target_);
        return;
    case OutputTarget::Kind::descriptor:
        fd_ = duplicateForWriting(target_);
        return;
    case OutputTarget::Kind::regular:
        // Renaming would replace a file that its permissions protect from writing (a held
        // target was asked when it was held).
        if (!held && ::access(target_.path.c_str(), W_OK) != 0)
            throw OutputFileError(std::strerror(errno));
        break;
    case OutputTarget::Kind::absent:
        break;
    }
    if (held) {
        // Used, not copied: a run short of descriptors spends none more on it.
        name_ = held->name;
        folder_ = held->folder;
        ownsFolder_ = false;
    } else {
        name_ = baseOf(target_.path);
        openFolder();
    }
    // Said now rather than when the complete file is to be renamed.
    if (name_.size() > nameLimit(folder_)) {
        discard();
        throw OutputFileError(std::strerror(ENAMETOOLONG));
    }
    if (target_.kind == OutputTarget::Kind::regular && renameRefused(folder_, target_.status)) {
        keepInMemory();
        return;
    }
    const int error = createTemporary();
    if (error == 0) {
        if (target_.kind == OutputTarget::Kind::regular)
            copyPermissions();
        return;
    }
    if (target_.kind == OutputTarget::Kind::regular && (noNewFileAllowed(error) || noInodeLeft(folder_, error))) {
        keepInMemory();
        return;
    }
    discard();
    if (error == EEXIST)
        throw OutputFileError(translate("no unused name for a temporary file in its folder"));
    if (target_.kind == OutputTarget::Kind::absent)
        throw OutputFileError(std::strerror(error));
    throw OutputFileError(
        fillMessage(translate("no new file can be made in its folder to replace it: %1"), {std::strerror(error)}));
}

void OutputFile::openFolder()
{
    const std::string folder = folderOf(target_.path);
    const char* name = folder.empty() ? "." : folder.c_str();
    folder_ = ::open(name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that may be searched but not listed still takes files by name.
    if (folder_ < 0 && errno == EACCES)
        folder_ = ::open(name, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0)
        throw OutputFileError(std::strerror(errno));
}

// Returns 0, or the system's error for the last name tried (EEXIST when every name was taken).
int OutputFile::createTemporary()
{
    if (createNameless())
        return 0;
    return nameHidden([this](const char* name) {
        // O_EXCL: never a file that another program has made, nor a link planted there.
        fd_ = ::openat(folder_, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        return fd_ >= 0 ? 0 : errno;
    });
}

// A file without a name in the folder, which a SIGKILL cannot leave behind; false where the
// file system makes none, or where /proc, through which it is linked once complete, is
// missing.
bool OutputFile::createNameless()
{
    // Recorded all the same, so that a signal handler that has begun stops it.
    const int slot = unfinished::begin(folder_, "");
    if (slot < 0 && unfinished::stopping())
        unfinished::awaitTheEnd();
    const int fd = ::openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0 && ::access(procName(fd).c_str(), F_OK) == 0) {
        fd_ = fd;
        slot_ = slot;
        nameless_ = true;
        if (!unfinished::created(slot))
            unfinished::awaitTheEnd(); // the handler ends the program; the file goes with it
        return true;
    }
    if (fd >= 0)
        ::close(fd);
    unfinished::end(slot);
    return false;
}

// Gives the temporary file a hidden name beside the target's by `make` (0 or the system's
// error), recorded for a signal handler before the name exists. Returns 0, or the error for
// the last name tried (EEXIST when every name was taken).
int OutputFile::nameHidden(const std::function<int(const char*)>& make)
{
    // The hidden name fits wherever the target's name fits: it is shortened when the folder
    // would not take it whole.
    std::size_t keep = std::min(name_.size(), nameLimit(folder_) - std::min(nameLimit(folder_), addedLength));
    int error = EEXIST;
    for (int i = 0; i < attempts; ++i) {
        std::string name = ".";
        name.append(namePrefix(name_, keep)).append(".").append(randomSuffix());
        // Recorded first, so that a signal at any moment finds the file it interrupts.
        const int slot = unfinished::begin(folder_, name.c_str());
        if (slot < 0 && unfinished::stopping())
            unfinished::awaitTheEnd();
        error = make(name.c_str());
        if (error == 0) {
            temporary_ = name;
            slot_ = slot;
            if (!unfinished::created(slot)) {
                if (slot < 0)
                    ::unlinkat(folder_, name.c_str(), 0); // a file the handler does not know of
                unfinished::awaitTheEnd();                 // it removes the others
            }
            return 0;
        }
        unfinished::end(slot);
        if (error == EEXIST)
            continue;
        if (error == ENAMETOOLONG && keep > 0) {
            keep = keep > addedLength ? keep - addedLength : 0;
            continue;
        }
        return error;
    }
    return error;
}

// The complete nameless file gets its hidden name, for the rename that follows at once.
void OutputFile::linkHidden()
{
    unfinished::end(slot_);
    slot_ = -1;
    const std::string from = procName(fd_);
    const int error = nameHidden([&](const char* name) {
        return ::linkat(AT_FDCWD, from.c_str(), folder_, name, AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
    });
    if (error == EEXIST)
        throw OutputFileError(translate("no unused name for a temporary file in its folder"));
    if (error != 0)
        throw OutputFileError(std::strerror(error));
    nameless_ = false;
}

void OutputFile::copyPermissions()
{
    const struct stat& old = target_.status;
    // The owner can be kept only by root, the group by its members; otherwise the new file
    // is this user's, as a file written anew would be.
    [[maybe_unused]] const bool kept = ::fchown(fd_, old.st_uid, old.st_gid) == 0 ||
                                       ::fchown(fd_, static_cast<uid_t>(-1), old.st_gid) == 0;
    // The permission bits only: a set-user-ID bit must not pass to new contents.
    if (::fchmod(fd_, old.st_mode & 0777) != 0) {
        const int error = errno;
        discard();
        throw OutputFileError(std::strerror(error));
    }
}

// The bytes wait in memory, and the file stays as it is until publish().
void OutputFile::keepInMemory()
{
    // Never through a link put at the name since the file was found.
    overwritten_ = ::openat(folder_, name_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
    struct stat status {};
    if (overwritten_ < 0 || ::fstat(overwritten_, &status) != 0) {
        const int error = errno;
        discard();
        if (error == ELOOP)
            throw OutputFileError(translate("it was replaced by another file after it was checked"));
        throw OutputFileError(std::strerror(error));
    }
    if (status.st_dev != target_.status.st_dev || status.st_ino != target_.status.st_ino) {
        discard();
        throw OutputFileError(translate("it was replaced by another file while it was opened"));
    }
    fd_ = ::memfd_create("korvane-output", MFD_CLOEXEC);
    if (fd_ < 0) {
        const int error = errno;
        discard();
        throw OutputFileError(std::strerror(error));
    }
    overwriting_ = true;
}

OutputFile::~OutputFile()
{
    discard();
}

bool OutputFile::isInPlace() const noexcept
{
    return target_.kind == OutputTarget::Kind::special ||
           target_.kind == OutputTarget::Kind::descriptor || writingOver_;
}

void OutputFile::publish()
{
    if (published_)
        return;
    if (overwritten_ >= 0) {
        publishInPlace();
        return;
    }
    if (temporary_.empty() && !nameless_) {
        published_ = fd_ >= 0;
        return;
    }
    if (::fsync(fd_) != 0)
        throw OutputFileError(std::strerror(errno));
    if (nameless_)
        linkHidden();
    if (beforePublishing)
        beforePublishing(name_);
    // Into the folder and under the name found first: a link put at the name meanwhile is
    // replaced itself, as rename never follows one.
    if (::renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) != 0) {
        if (unfinished::stopping())
            unfinished::awaitTheEnd(); // the handler removed the file first
        throw OutputFileError(std::strerror(errno));
    }
    unfinished::end(slot_);
    slot_ = -1;
    temporary_.clear();
    published_ = true;
    // The folder entry of the rename reaches the disk too. Some file systems cannot sync a
    // folder, and a folder open only by path cannot be synced: neither is a failure.
    if (::fsync(folder_) != 0 && errno != EINVAL && errno != EBADF && errno != EROFS)
        afterSaving_ = std::strerror(errno);
}

void OutputFile::publishInPlace()
{
    struct stat held {};
    if (::fstat(fd_, &held) != 0)
        throw OutputFileError(std::strerror(errno));
    writingOver_ = true;
    std::vector<char> buffer(std::size_t{1} << 20);
    for (off_t at = 0; at < held.st_size;) {
        const ssize_t got = ::pread(fd_, buffer.data(), buffer.size(), at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            throw OutputFileError(std::strerror(got < 0 ? errno : EIO));
        if (const int error = writeWhole(overwritten_, {buffer.data(), static_cast<std::size_t>(got)}))
            throw OutputFileError(std::strerror(error));
        at += got;
    }
    if (::ftruncate(overwritten_, held.st_size) != 0 || ::fsync(overwritten_) != 0)
        throw OutputFileError(std::strerror(errno));
    // Later bytes go straight to the file, through the descriptor the caller already holds.
    if (::dup3(overwritten_, fd_, O_CLOEXEC) < 0)
        throw OutputFileError(std::strerror(errno));
    ::close(overwritten_);
    overwritten_ = -1;
    published_ = true;
}

void OutputFile::close()
{
    if (fd_ < 0)
        return;
    const int fd = fd_;
    fd_ = -1;
    // A renamed or written-over file was synced before it was put in place.
    const bool complete = published_ && target_.kind != OutputTarget::Kind::special &&
                          target_.kind != OutputTarget::Kind::descriptor;
    if (::close(fd) != 0) {
        const int error = errno;
        discard();
        if (complete)
            throw SavedFileError(std::strerror(error));
        throw OutputFileError(std::strerror(error));
    }
    discard();
    if (complete && !afterSaving_.empty())
        throw SavedFileError(afterSaving_);
}

void OutputFile::discard() noexcept
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (overwritten_ >= 0) {
        ::close(overwritten_);
        overwritten_ = -1;
    }
    if (!temporary_.empty()) {
        ::unlinkat(folder_, temporary_.c_str(), 0);
        temporary_.clear();
        unfinished::end(slot_);
        slot_ = -1;
    }
    if (nameless_) {
        // Closed above, the file is gone.
        nameless_ = false;
        unfinished::end(slot_);
        slot_ = -1;
    }
    if (folder_ >= 0) {
        if (ownsFolder_)
            ::close(folder_);
        folder_ = -1;
    }
}

} // namespace Korvane
