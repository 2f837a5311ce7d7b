#pragma once

#include <string>

namespace Korvane {

// Whether two different names might be one file on a file system that ignores case or
// the form of accented letters, or drops dots and spaces at a name's end (vfat, exFAT,
// ext4 casefold, SMB, a FUSE file system): equal under Unicode's compatibility case
// folding once those ends are dropped.
bool mayFoldToOne(const std::string& a, const std::string& b);

// Whether the folder takes the names `a` and `b` for one, asked of the folder itself: a
// hidden file named after `a` is made there and looked for under the same name after `b`,
// then removed (recorded for a signal handler meanwhile). Where the hidden name would be
// too long, the file `a` itself is made for that moment, or looked at when it exists. True
// as well when no file can be made there, as nothing else tells.
bool folderTakesForOne(const std::string& folder, const std::string& a, const std::string& b);
// The same for the folder open on `folder`.
bool folderTakesForOneAt(int folder, const std::string& a, const std::string& b);

} // namespace Korvane
