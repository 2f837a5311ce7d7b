#include "files/mirrored_folder.h"

#include "files/probe_file.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>

namespace Korvane {

namespace {

// Whether a file made in `folder` shows in `other`; nothing when none can be made.
std::optional<bool> shows(int folder, int other)
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        const ProbeFile probe(folder, ".probe-" + probeDigits());
        if (!probe.made()) {
            if (probe.error() == EEXIST)
                continue;
            return std::nullopt;
        }
        struct stat found {};
        return ::fstatat(other, probe.name().c_str(), &found, AT_SYMLINK_NOFOLLOW) == 0;
    }
    return std::nullopt;
}

} // namespace

bool foldersShowOneAnother(int a, int b)
{
    std::optional<bool> seen = shows(a, b);
    if (!seen)
        seen = shows(b, a);
    return seen.value_or(false);
}

} // namespace Korvane
