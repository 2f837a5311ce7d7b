#include "files/held_output.h"

#include "files/descriptor_path.h"
#include "files/output_file_error.h"
#include "files/path_parts.h"
#include "files/symlink_target.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <variant>
#include <vector>

namespace Korvane {

namespace {

using Held = std::variant<HeldTarget, std::string>; // the target, or why it has none

std::mutex heldMutex;
std::map<std::string, Held> held;
std::vector<int> heldFolders; // each folder once, however many outputs it holds

int openFolder(const std::string& folder)
{
    const char* name = folder.empty() ? "." : folder.c_str();
    int fd = ::open(name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that may be searched but not listed still takes files by name.
    if (fd < 0 && errno == EACCES)
        fd = ::open(name, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw OutputFileError(std::strerror(errno));
    return fd;
}

// The folder already held that `fd` is open on, taking its place; else `fd`, now held.
int shareFolder(int fd)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return fd;
    for (const int other : heldFolders) {
        struct stat seen {};
        if (::fstat(other, &seen) == 0 && seen.st_dev == status.st_dev && seen.st_ino == status.st_ino &&
            (::fcntl(other, F_GETFL) & O_PATH) == (::fcntl(fd, F_GETFL) & O_PATH)) {
            ::close(fd);
            return other;
        }
    }
    heldFolders.push_back(fd);
    return fd;
}

} // namespace

HeldTarget holdTarget(const std::string& path)
{
    HeldTarget held;
    if (descriptorReachedBy(path)) {
        held.target = findOutputTarget(path);
        return held;
    }
    // The links are followed now, once: a link stays a link and its target is replaced.
    const std::string resolved = symlinkTarget(path);
    const std::string name = baseOf(resolved);
    if (name.empty() || name == "." || name == "..") {
        // "r.txt/" names a folder: there is none, or it is something else.
        struct stat status {};
        const int error = ::stat(resolved.c_str(), &status) != 0 ? errno
                          : S_ISDIR(status.st_mode)               ? EISDIR
                                                                  : ENOTDIR;
        throw OutputFileError(std::strerror(error));
    }
    held.folder = openFolder(folderOf(resolved));
    held.name = name;
    held.target.path = resolved;
    try {
        struct stat& status = held.target.status;
        if (::fstatat(held.folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                throw OutputFileError(std::strerror(errno));
            held.target.kind = OutputTarget::Kind::absent;
            status = {};
            return held;
        }
        if (S_ISLNK(status.st_mode))
            throw OutputFileError(std::strerror(ELOOP)); // more links than the system follows
        if (S_ISDIR(status.st_mode))
            throw OutputFileError(std::strerror(EISDIR));
        if (!S_ISREG(status.st_mode)) {
            held.target.kind = OutputTarget::Kind::special;
            return held;
        }
        // A name the links do not lead back to (an open descriptor's file under /proc,
        // say, since renamed or deleted) can only be written where the path reaches.
        struct stat viaPath {};
        if (::stat(path.c_str(), &viaPath) == 0 &&
            (viaPath.st_dev != status.st_dev || viaPath.st_ino != status.st_ino)) {
            if (S_ISDIR(viaPath.st_mode))
                throw OutputFileError(std::strerror(EISDIR));
            ::close(held.folder);
            held.folder = -1;
            held.name.clear();
            held.target.path = path;
            held.target.status = viaPath;
            held.target.kind = OutputTarget::Kind::special;
            return held;
        }
        // Renaming would replace a file that its permissions protect from writing.
        if (::faccessat(held.folder, name.c_str(), W_OK, 0) != 0)
            throw OutputFileError(std::strerror(errno));
        held.target.kind = OutputTarget::Kind::regular;
        return held;
    } catch (...) {
        if (held.folder >= 0)
            ::close(held.folder);
        throw;
    }
}

HeldOutputs::HeldOutputs(std::span<const std::string> paths)
{
    const std::lock_guard lock(heldMutex);
    for (const std::string& path : paths) {
        if (path.empty() || held.contains(path))
            continue;
        try {
            HeldTarget target = holdTarget(path);
            if (target.folder >= 0)
                target.folder = shareFolder(target.folder);
            held.emplace(path, std::move(target));
        } catch (const OutputFileError& e) {
            held.emplace(path, std::string(e.what()));
        }
    }
}

HeldOutputs::~HeldOutputs()
{
    const std::lock_guard lock(heldMutex);
    held.clear();
    for (const int fd : heldFolders)
        ::close(fd);
    heldFolders.clear();
}

const HeldTarget* heldTarget(const std::string& path)
{
    const std::lock_guard lock(heldMutex);
    const auto found = held.find(path);
    if (found == held.end())
        return nullptr;
    if (const auto* reason = std::get_if<std::string>(&found->second))
        throw OutputFileError(*reason);
    // Entries stay put until the HeldOutputs goes, which outlives every output of its run.
    return &std::get<HeldTarget>(found->second);
}

} // namespace Korvane
