#pragma once

namespace Korvane::unfinished {

// The temporary files of this process that are being written to replace files (the
// report, a picture, the summary), kept where a signal handler can remove them, and what
// has become of the report, for the handler's message. Safe to call from any thread.
//
// A file is recorded before it is created and forgotten only after it has been renamed or
// removed, so that there is no moment in which it exists unrecorded. What a handler may
// rely on: every recorded entry names a file by the descriptor of its folder, which stays
// open while the entry is recorded, and a name in it; removing an entry that was not yet
// created, or was renamed just now, fails harmlessly. A file created on another thread
// after the handler has begun is removed by that thread, which then waits for the process
// to end (see afterCreating).

// Records the file `name` in the folder open on `folder`, before it is created, and returns
// its slot; -1 when the name is too long or every slot is taken, and then the file is not
// recorded.
int begin(int folder, const char* name) noexcept;
// To call once the file of `slot` has been created: when a signal handler has begun
// meanwhile, removes the file and never returns, as the handler is ending the process.
void afterCreating(int slot) noexcept;
// The file of `slot` has been renamed into place or removed, or was never created.
void end(int slot) noexcept;

// The report has replaced the file at its path.
void reportPublished() noexcept;
// The report goes straight to a device, a FIFO or an open descriptor, or overwrites the
// file at its path.
void reportWrittenInPlace() noexcept;

enum class Outcome {
    nothingStarted, // no temporary file: the report was not changed
    removed,        // temporary files were removed: the report was not changed
    published,      // the new report is in place
    inPlace,        // a device or FIFO has been written to
};
// For a signal handler (async-signal-safe): removes every temporary file recorded and
// says what became of the report. From then on every file that is created is removed
// again at once (see afterCreating).
Outcome removeFromSignalHandler() noexcept;
// For a handler after which the process goes on (and for tests): files may be created again.
void resumeAfterSignal() noexcept;

} // namespace Korvane::unfinished
