#pragma once

namespace Korvane::unfinished {

// The temporary files of this process that are being written to replace files (the
// report, a picture, the summary), kept where a signal handler can remove them, and what
// has become of the report, for the handler's message. Safe to call from any thread.

// Records a temporary file's path and returns its slot; -1 when the path is too long or
// every slot is taken, and then the file is not recorded.
int begin(const char* path) noexcept;
// The temporary file of `slot` has been renamed into place or removed.
void end(int slot) noexcept;

// The report has replaced the file at its path.
void reportPublished() noexcept;
// The report goes straight to a device or FIFO.
void reportWrittenInPlace() noexcept;

enum class Outcome {
    nothingStarted, // no temporary file: the report was not changed
    removed,        // temporary files were removed: the report was not changed
    published,      // the new report is in place
    inPlace,        // a device or FIFO has been written to
};
// For a signal handler (async-signal-safe): removes every temporary file recorded and
// says what became of the report.
Outcome removeFromSignalHandler() noexcept;

} // namespace Korvane::unfinished
