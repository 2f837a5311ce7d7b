/*
 * Finds out whether a path leads to one of this process's own open descriptors. It follows the
 * path one link at a time and tests each step, because resolving everything at once would end at
 * the opened file and lose the descriptor's number.
 */
#include "files/descriptor_path.h"

#include "files/path_parts.h"
#include "files/symlink_target.h"

#include <charconv>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string_view>
#include <unistd.h>

namespace Korvane {

namespace {

bool parseNumber(std::string_view digits, int& value)
{
    const char* end = digits.data() + digits.size();
    const auto [ptr, ec] = std::from_chars(digits.data(), end, value);
    // The whole text must be a number: "1x" stops before the end and is refused.
    return ec == std::errc() && ptr == end && !digits.empty() && value >= 0;
}

// True for this process's folder of descriptors: /proc/PID/fd or /proc/PID/task/TID/fd.
bool isOwnDescriptorFolder(std::string_view real)
{
    const std::string own = "/proc/" + std::to_string(::getpid()) + "/";
    if (!real.starts_with(own))
        return false;
    real.remove_prefix(own.size());
    if (real == "fd")
        return true;
    if (!real.starts_with("task/") || !real.ends_with("/fd"))
        return false;
    int thread = 0;
    // The 8 is "task/" plus "/fd": "task/12/fd" leaves "12". For "task/fd" the subtraction wraps,
    // substr yields "fd", and the parse refuses it.
    return parseNumber(real.substr(5, real.size() - 8), thread);
}

std::optional<int> descriptorEntry(const std::string& path)
{
    const std::string name = baseOf(path);
    int fd = 0;
    if (!parseNumber(name, fd))
        return std::nullopt;
    const std::string folder = folderOf(path);
    const std::unique_ptr<char, decltype(&std::free)> real(
        ::realpath(folder.empty() ? "." : folder.c_str(), nullptr), &std::free);
    // F_GETFL fails on a closed descriptor, so a number alone is not enough.
    if (!real || !isOwnDescriptorFolder(real.get()) || ::fcntl(fd, F_GETFL) < 0)
        return std::nullopt;
    return fd;
}

} // namespace

std::optional<int> descriptorReachedBy(const std::string& path)
{
    std::string current = path;
    // The bound ends a circle of links.
    for (int i = 0; i < maxLinks; ++i) {
        if (const auto fd = descriptorEntry(current))
            return fd;
        auto next = linkTarget(current);
        if (!next)
            return std::nullopt;
        current = std::move(*next);
    }
    return std::nullopt;
}

} // namespace Korvane
