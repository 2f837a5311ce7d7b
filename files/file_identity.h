#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Korvane {

// A file given by its role, for messages: {"the report file", "r.txt"}. An empty path
// stands for no file and is skipped. With a descriptor, the file is the one open on it
// ({"the summary file", "-", 1} for standard output), whatever the path says.
struct NamedPath {
    std::string_view role;
    std::string path;
    int descriptor = -1;
};

// The first output that would write over one of the inputs or over an earlier output,
// as a sentence: "the report file ./d.txt is the same file as the data file /x/d.txt".
// Nothing when every output is a file of its own. Files are told apart by what they are,
// not by how they are spelt: the device and inode of a file that exists, else its folder's
// device and inode (one folder by any path or mount) plus its name (a link that points
// nowhere counts as the file it points to). Two new names that the folder's file system
// takes for one (R.TXT and r.txt where case does not count, "s.json." and "s.json" where
// the end's dots are dropped) are one file. One folder seen through two mounts with two
// device numbers (an overlay, a FUSE mirror) is found by a hidden file made in the
// output's folder, for names that could be one. An output held by HeldOutputs is judged
// where it will be written, and a regular file open on a descriptor also by the path it
// was opened by. Outputs may share
// a character device (/dev/null, a terminal): it is written in place and nothing in it is
// lost.
std::optional<std::string> findOutputClash(std::span<const NamedPath> inputs,
                                           std::span<const NamedPath> outputs);

// True when `path` is the file that standard output is open on, unless that is a character
// device (a terminal), where messages and the file's bytes may meet.
bool isStandardOutputFile(const std::string& path);

} // namespace Korvane
