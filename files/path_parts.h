#pragma once

#include <string>

namespace Korvane {

// The folder part of a path with its trailing slash ("a/b/" of "a/b/c"); empty for a bare
// name, which lives in the current folder.
inline std::string folderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The last component of a path ("c" of "a/b/c").
inline std::string baseOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace Korvane
