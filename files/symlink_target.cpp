/*
 * Follows symbolic links by hand, one step at a time, so that a chain ending at a path where
 * nothing exists yet still gives that path.
 */
#include "files/symlink_target.h"

#include "files/path_parts.h"

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace Korvane {

std::optional<std::string> linkTarget(const std::string& path)
{
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
        return std::nullopt;
    std::vector<char> target(PATH_MAX + 1);
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    // readlink cuts a long target silently and adds no terminator, so a completely filled buffer
    // is treated as no link.
    if (length < 0 || static_cast<std::size_t>(length) >= target.size())
        return std::nullopt;
    const std::string next(target.data(), static_cast<std::size_t>(length));
    // A link a/b that points to c gives a/c.
    return next.starts_with('/') ? next : folderOf(path) + next;
}

std::string symlinkTarget(const std::string& path)
{
    std::string current = path;
    for (int i = 0; i < maxLinks; ++i) {
        auto next = linkTarget(current);
        if (!next)
            return current;
        current = std::move(*next);
    }
    return current;
}

} // namespace Korvane
