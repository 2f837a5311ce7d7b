#pragma once

namespace Korvane {

// Whether the folders open on `a` and `b` are one folder seen through two mounts that
// give it two device numbers (an overlay's merged folder and its upper folder, a FUSE
// mirror such as bindfs): a hidden file made in one is looked for in the other, then
// removed. False when neither folder takes such a file, as nothing else tells; folders
// that are plainly one (the same device and inode) are not asked.
bool foldersShowOneAnother(int a, int b);

} // namespace Korvane
