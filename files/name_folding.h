#pragma once

#include <string>

namespace Korvane {

// Whether two different names might be one file on a file system that ignores case or
// the form of accented letters (vfat, exFAT, ext4 casefold, SMB, a FUSE file system):
// equal under Unicode's compatibility case folding.
bool mayFoldToOne(const std::string& a, const std::string& b);

// Whether the folder takes the names `a` and `b` for one, asked of the folder itself: a
// hidden file named after `a` is made there and looked for under the same name after `b`,
// then removed (recorded for a signal handler meanwhile). True as well when no such file
// fits or can be made there, as nothing else tells.
bool folderTakesForOne(const std::string& folder, const std::string& a, const std::string& b);

} // namespace Korvane
