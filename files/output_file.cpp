#include "files/output_file.h"

#include "files/output_file_error.h"
#include "files/path_parts.h"
#include "files/unfinished_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace Korvane {

namespace {

constexpr int attempts = 100;
// Room in a file name (255 bytes) for the temporary file's dot and suffix.
constexpr std::size_t maxBaseLength = 200;

std::string randomSuffix()
{
    static constexpr char letters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Pictures and the report may be made on several threads at once.
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
    std::string suffix(8, ' ');
    for (char& c : suffix)
        c = letters[pick(generator)];
    return suffix;
}

// Best effort: the folder entry of the rename reaches the disk too.
void syncFolder(const std::string& folder) noexcept
{
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

OutputFile::OutputFile(const std::string& path) : target_(findOutputTarget(path))
{
    if (target_.kind == OutputTarget::Kind::special) {
        fd_ = openInPlace(target_);
        return;
    }
    // Renaming would replace a file that its permissions protect from writing.
    if (target_.kind == OutputTarget::Kind::regular && ::access(target_.path.c_str(), W_OK) != 0)
        throw OutputFileError(std::strerror(errno));
    createTemporary();
}

void OutputFile::createTemporary()
{
    const std::string prefix =
        folderOf(target_.path) + "." + baseOf(target_.path).substr(0, maxBaseLength) + ".";
    for (int i = 0; i < attempts; ++i) {
        std::string name = prefix + randomSuffix();
        // Recorded before it exists, so that a signal handler can always find it.
        slot_ = unfinished::begin(name.c_str());
        if (slot_ < 0 && unfinished::stopping())
            unfinished::awaitTheEnd();
        // O_EXCL: never a file that another program has made, nor a link planted there.
        fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            temporary_ = std::move(name);
            if (!unfinished::created(slot_)) {
                if (slot_ < 0)
                    ::unlink(temporary_.c_str()); // a file the handler does not know of
                unfinished::awaitTheEnd();         // it removes the others
            }
            break;
        }
        const int error = errno;
        unfinished::end(slot_);
        slot_ = -1;
        errno = error;
        if (errno == EEXIST)
            continue;
        if (target_.kind == OutputTarget::Kind::absent)
            throw OutputFileError(std::strerror(errno));
        throw OutputFileError(std::string("no new file can be made in its folder to replace it: ") +
                              std::strerror(errno));
    }
    if (fd_ < 0)
        throw OutputFileError("no unused name for a temporary file in its folder");

    if (target_.kind == OutputTarget::Kind::regular) {
        const struct stat& old = target_.status;
        // The owner can be kept only by root, the group by its members; otherwise the
        // new file is this user's, as a file written anew would be.
        [[maybe_unused]] const bool kept = ::fchown(fd_, old.st_uid, old.st_gid) == 0 ||
                                           ::fchown(fd_, static_cast<uid_t>(-1), old.st_gid) == 0;
        // The permission bits only: a set-user-ID bit must not pass to new contents.
        if (::fchmod(fd_, old.st_mode & 0777) != 0) {
            const int error = errno;
            discard();
            throw OutputFileError(std::strerror(error));
        }
    }
}

OutputFile::~OutputFile()
{
    discard();
}

void OutputFile::publish()
{
    if (temporary_.empty()) {
        published_ = fd_ >= 0;
        return;
    }
    if (::fsync(fd_) != 0)
        throw OutputFileError(std::strerror(errno));
    if (::rename(temporary_.c_str(), target_.path.c_str()) != 0) {
        if (unfinished::stopping())
            unfinished::awaitTheEnd(); // the handler removed the file first
        throw OutputFileError(std::strerror(errno));
    }
    unfinished::end(slot_);
    slot_ = -1;
    temporary_.clear();
    published_ = true;
    syncFolder(folderOf(target_.path));
}

void OutputFile::close()
{
    if (fd_ < 0)
        return;
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        const int error = errno;
        discard();
        throw OutputFileError(std::strerror(error));
    }
    discard();
}

void OutputFile::discard() noexcept
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
        unfinished::end(slot_);
        slot_ = -1;
    }
}

} // namespace Korvane
