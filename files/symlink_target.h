#pragma once

#include <optional>
#include <string>

namespace Korvane {

// The path that writing to `path` reaches: while the last component is a symbolic link,
// its target, a relative one taken from the link's folder. A link that points nowhere
// gives the path it points to; a loop gives up after 40 links, as the system does.
std::string symlinkTarget(const std::string& path);

// One step of that: where the link at `path` points, a relative target taken from the
// link's folder; nothing when `path` is no symbolic link.
std::optional<std::string> linkTarget(const std::string& path);

// The most links followed one after another, as the system allows.
inline constexpr int maxLinks = 40;

} // namespace Korvane
