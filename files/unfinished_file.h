#pragma once

namespace Korvane::unfinished {

// The temporary files of this process that are being written to replace files (the
// report, a picture, the summary), kept where a signal handler can remove them, and what
// has become of the report, for the handler's message. Safe to call from any thread.
//
// A temporary file is recorded before it is made: begin(), then create it, then created();
// end() once it is renamed into place, removed, or could not be made. Once a handler has
// begun, begin() refuses, and a handler waits for the files other threads are making at
// that moment, so that no temporary file made afterwards survives the signal. An entry
// names its file by the descriptor of its folder, which stays open while the entry is
// recorded, and a name in it, so that a folder renamed meanwhile keeps nothing behind.
// An empty name records a file that has no name yet (made with O_TMPFILE): there is nothing
// to remove, as it goes with the process, but it is an unfinished file all the same.

// Records the temporary file `name` in the folder open on `folder` and returns its slot;
// -1 when the name is too long or every slot is taken (then the file is not recorded), and
// -1 once stopping() is true (then no file may be made).
int begin(int folder, const char* name) noexcept;
// The file of `slot` now exists. False when a signal handler has begun meanwhile: the file
// is removed by the handler, and the caller makes nothing more.
bool created(int slot) noexcept;
// The temporary file of `slot` has been renamed into place or removed, or was never made.
void end(int slot) noexcept;
// True once a signal handler has begun removing the files.
bool stopping() noexcept;
// For a thread that finds stopping() true, or a rename that failed because of it: makes
// nothing more and says nothing more, while the handler ends the program.
[[noreturn]] void awaitTheEnd() noexcept;

// Around the rename of the report: the calling thread holds back asynchronous signals
// until reportPublished() or reportNotPublished(), and a handler on another thread waits
// for the outcome, so that its message is right.
void reportPublishing() noexcept;
// The report has replaced the file at its path.
void reportPublished() noexcept;
// The rename failed: the file at the report's path is the old one.
void reportNotPublished() noexcept;
// The report goes straight to a device, a FIFO or an open descriptor, or overwrites the
// file at its path.
void reportWrittenInPlace() noexcept;

enum class Outcome {
    nothingStarted, // no temporary file: the report was not changed
    removed,        // temporary files were removed: the report was not changed
    published,      // the new report is in place
    inPlace,        // a device or FIFO has been written to
    undecided,      // the report was being renamed into place when the signal came
};
// For a signal handler (async-signal-safe): removes every temporary file recorded and
// says what became of the report.
Outcome removeFromSignalHandler() noexcept;
// For a signal handler on a thread that will never go on: what it was recording is taken
// as done, so that the handler that removes the files does not wait for it.
void settleThisThread() noexcept;

} // namespace Korvane::unfinished
