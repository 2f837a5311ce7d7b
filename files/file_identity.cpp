#include "files/file_identity.h"

#include "common/safe_text.h"
#include "files/symlink_target.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <variant>
#include <vector>

namespace Korvane {

namespace {

struct Inode {
    dev_t device;
    ino_t inode;
    bool characterDevice;
    friend bool operator==(const Inode& a, const Inode& b) noexcept
    {
        return a.device == b.device && a.inode == b.inode;
    }
};

// For a file that does not exist: its folder's real path and its name.
using Location = std::string;

using Identity = std::variant<Inode, Location>;

Location locationOf(const std::string& path)
{
    const std::string target = symlinkTarget(path);
    const auto slash = target.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(folder.c_str(), nullptr),
                                                           &std::free);
    if (real)
        return std::string(real.get()) + "/" + name;
    // A folder that does not exist either: nothing can be written there, so spelling is
    // as good as anything.
    std::error_code ignored;
    return std::filesystem::absolute(target, ignored).lexically_normal().string();
}

Identity identify(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0)
        return Inode{status.st_dev, status.st_ino, S_ISCHR(status.st_mode)};
    return locationOf(path);
}

bool sharableDevice(const Identity& identity)
{
    const auto* inode = std::get_if<Inode>(&identity);
    return inode && inode->characterDevice;
}

std::string clash(const NamedPath& output, const NamedPath& other)
{
    return std::string(output.role) + " " + safeText(output.path) + " is the same file as " +
           std::string(other.role) + " " + safeText(other.path);
}

} // namespace

std::optional<std::string> findOutputClash(std::span<const NamedPath> inputs,
                                           std::span<const NamedPath> outputs)
{
    struct Seen {
        const NamedPath& file;
        Identity identity;
        bool input;
    };
    std::vector<Seen> seen;
    for (const NamedPath& input : inputs)
        if (!input.path.empty())
            seen.push_back({input, identify(input.path), true});
    for (const NamedPath& output : outputs) {
        if (output.path.empty())
            continue;
        Identity identity = identify(output.path);
        for (const Seen& other : seen)
            if (other.identity == identity && (other.input || !sharableDevice(identity)))
                return clash(output, other.file);
        seen.push_back({output, std::move(identity), false});
    }
    return std::nullopt;
}

} // namespace Korvane
