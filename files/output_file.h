#pragma once

#include "files/output_target.h"

#include <functional>
#include <string>

namespace Korvane {

// A file being written for a path, so that nothing at the path is lost until the new file
// is complete. A regular file, or a path where none exists, is written as a new temporary
// file in the same folder, which publish() renames over the path in one step; until then
// an existing file is untouched, and a file that is never published is removed. Where the
// folder's file system can, the temporary file has no name (O_TMPFILE) until publish()
// links it to its hidden name just before the rename, so that a process killed by SIGKILL
// leaves nothing; elsewhere it has the hidden name from the start. The
// temporary file is made, renamed and removed through a descriptor of the folder, so a
// folder renamed meanwhile keeps nothing behind. The new file keeps the permission bits of
// the file it replaces; a new one gets 0666 less the umask. An existing file that may be
// written but not replaced (its folder takes no new file, its file system has no inode
// left, or a sticky folder lets only the file's owner replace it) is kept in memory
// instead and written over the file by publish(). A device or a FIFO is written in place and never replaced, and a
// path that reaches an open descriptor of this process (/dev/stdout) is written through it.
// A path held by HeldOutputs is written where it was found then, whatever has become of it.
class OutputFile {
public:
    // For tests: called by publish() with the target's name in its folder just before a
    // complete file is renamed there, the moment a planted link would do harm.
    static std::function<void(const std::string&)> beforePublishing;

    // Throws OutputFileError with the reason.
    explicit OutputFile(const std::string& path);
    // Closes; removes the temporary file when it was not published.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Where the bytes go; -1 once closed. The number stays the same when publish() moves
    // bytes held in memory to the file.
    int descriptor() const noexcept { return fd_; }
    // True once publish() has put the bytes in place.
    bool isPublished() const noexcept { return published_; }
    // Every byte is at the path as soon as it is written: a device, a FIFO, an open
    // descriptor, or a file being written over in place since publish() began.
    bool isInPlace() const noexcept;
    // An existing file that is written over rather than replaced, its folder taking no new
    // file: it is kept as it was until publish() begins, and may be incomplete after a
    // failure from then on.
    bool overwritesInPlace() const noexcept { return overwriting_; }

    // Puts the bytes written so far in place: flushed to the disk, then renamed over the
    // path (or written over the file). The file stays open for more. Throws OutputFileError;
    // a failure once the file is in place is kept for close().
    void publish();
    // Closes; throws OutputFileError when the system reports a failed write, SavedFileError
    // when that happened after the file was complete and in place.
    void close();
    // Closes and removes the temporary file when it was not published; ignores errors.
    void discard() noexcept;

private:
    void openFolder();
    int createTemporary();
    bool createNameless();
    int nameHidden(const std::function<int(const char*)>& make);
    void linkHidden();
    void keepInMemory();
    void copyPermissions();
    void publishInPlace();

    OutputTarget target_;
    int folder_ = -1;       // the target's folder, while a file is made or renamed there
    bool ownsFolder_ = true; // false for a held folder, which HeldOutputs closes
    std::string name_;      // the target's name in its folder
    std::string temporary_; // in the folder; empty when nameless, written in place or published
    bool nameless_ = false; // the temporary file has no name yet
    int slot_ = -1;         // where a signal handler finds the temporary file
    int fd_ = -1;
    int overwritten_ = -1;  // the file that publish() writes the bytes held in memory over
    bool overwriting_ = false;
    bool writingOver_ = false; // publish() has begun to write over the file
    bool published_ = false;
    std::string afterSaving_; // what the system reported once the file was in place
};

} // namespace Korvane
