#pragma once

#include <optional>
#include <string>

namespace Korvane {

// The descriptor of this process that a path reaches through the system's links to open
// descriptors (/dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N and their like, also
// behind further links), when it reaches one that is open. Opening such a path would open
// the file anew, without the descriptor's O_APPEND, and renaming over it would replace the
// file; writing through the descriptor does neither.
std::optional<int> descriptorReachedBy(const std::string& path);

} // namespace Korvane
