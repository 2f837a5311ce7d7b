#pragma once

#include "files/output_target.h"

#include <string>

namespace Korvane {

// A file being written for a path, so that nothing at the path is lost until the new file
// is complete. A regular file, or a path where none exists, is written as a new temporary
// file in the same folder, which publish() renames over the path in one step; until then
// an existing file is untouched, and a file that is never published is removed. The new
// file keeps the permission bits of the file it replaces; a new one gets 0666 less the
// umask. A device or a FIFO is written in place and never replaced.
class OutputFile {
public:
    // Throws OutputFileError with the reason.
    explicit OutputFile(const std::string& path);
    // Closes; removes the temporary file when it was not published.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Where the bytes go; -1 once closed.
    int descriptor() const noexcept { return fd_; }
    // True once publish() has put the bytes in place.
    bool isPublished() const noexcept { return published_; }
    // A device or FIFO: every byte is at the path as soon as it is written.
    bool isInPlace() const noexcept { return target_.kind == OutputTarget::Kind::special; }

    // Puts the bytes written so far in place: flushed to the disk, then renamed over the
    // path. The file stays open for more. Throws OutputFileError.
    void publish();
    // Closes; throws OutputFileError when the system reports a failed write.
    void close();
    // Closes and removes the temporary file when it was not published; ignores errors.
    void discard() noexcept;

private:
    void createTemporary();

    OutputTarget target_;
    std::string temporary_; // empty when written in place or published
    int slot_ = -1;         // where a signal handler finds the temporary file
    int fd_ = -1;
    bool published_ = false;
};

} // namespace Korvane
