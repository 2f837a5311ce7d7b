#pragma once

#include <string>

namespace Korvane {

// The path that writing to `path` reaches: while the last component is a symbolic link,
// its target, a relative one taken from the link's folder. A link that points nowhere
// gives the path it points to; a loop gives up after 40 links, as the system does.
std::string symlinkTarget(const std::string& path);

} // namespace Korvane
