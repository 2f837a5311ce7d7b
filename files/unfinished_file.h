#pragma once

namespace Korvane::unfinished {

// The one temporary file of this process that is being written to replace a file, kept
// where a signal handler can remove it.

// Records the temporary file's path; a path too long for the record is not recorded.
void begin(const char* path) noexcept;
// No temporary file: the bytes go straight to a device or FIFO.
void writingInPlace() noexcept;
// The temporary file has been renamed into place.
void published() noexcept;
// The temporary file has been removed.
void end() noexcept;

enum class Outcome {
    nothingStarted, // no temporary file: the target was not changed
    removed,        // the temporary file was removed: the target was not changed
    published,      // the new file is in place
    inPlace,        // a device or FIFO has been written to
};
// For a signal handler (async-signal-safe): removes the temporary file if there is one.
Outcome removeFromSignalHandler() noexcept;

} // namespace Korvane::unfinished
