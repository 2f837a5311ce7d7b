#pragma once

#include <string>
#include <sys/stat.h>

namespace Korvane {

// What is at an output path now, and how it must be written.
struct OutputTarget {
    enum class Kind {
        absent,  // a new file is made
        regular, // replaced by a complete new file
        special,    // a device or FIFO: written in place, never replaced
        descriptor, // an open descriptor of this process (/dev/stdout): written through it
    };
    // The file that is written: for a regular or new file the symbolic links are followed,
    // so that a link stays a link and its target is replaced.
    std::string path;
    Kind kind = Kind::absent;
    struct stat status {}; // of an existing file
    int descriptor = -1;   // for Kind::descriptor
};

// Throws OutputFileError for a folder, which no output may be, and for a path the system
// cannot look at.
OutputTarget findOutputTarget(const std::string& path);

// A descriptor of its own on the open descriptor of a Kind::descriptor target, which shares
// its offset and its O_APPEND. Throws OutputFileError when it is not open for writing.
int duplicateForWriting(const OutputTarget& target);

// Opens a device or FIFO for writing in place. A FIFO that no program reads from is
// refused at once, instead of waiting for a reader. Returns the descriptor; throws
// OutputFileError.
int openInPlace(const OutputTarget& target);

// Opens the device or FIFO found at `name` in the folder open on `folder`, checking that it
// is still the file `target` found there: a link or another file put at the name since is
// refused, never opened. Returns the descriptor; throws OutputFileError.
int openInPlaceAt(int folder, const std::string& name, const OutputTarget& target);

} // namespace Korvane
