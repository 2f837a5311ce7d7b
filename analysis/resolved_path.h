#pragma once

#include <string>

namespace Korvane {

// The absolute name of the existing file that opening `path` reaches, with ".", ".." and
// symbolic links resolved as the system resolves them: after a link to a folder, ".."
// leads to the parent of the link's target, never back over the link. Where the file
// cannot be resolved (it vanished, a folder on the way is unreadable), `path` made
// absolute as it stands, which still names that file to the system.
std::string resolvedPath(const std::string& path);

} // namespace Korvane
