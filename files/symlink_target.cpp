#include "files/symlink_target.h"

#include "files/path_parts.h"

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace Korvane {

namespace {

constexpr int maxLinks = 40;

} // namespace

std::string symlinkTarget(const std::string& path)
{
    std::string current = path;
    for (int i = 0; i < maxLinks; ++i) {
        struct stat status {};
        if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return current;
        std::vector<char> target(PATH_MAX + 1);
        const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length < 0 || static_cast<std::size_t>(length) >= target.size())
            return current;
        const std::string next(target.data(), static_cast<std::size_t>(length));
        current = next.starts_with('/') ? next : folderOf(current) + next;
    }
    return current;
}

} // namespace Korvane
