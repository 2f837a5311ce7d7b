#pragma once

#include "analysis/regional_symbols.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Korvane {

// The report could not be created or its text did not reach the disk.
class ReportWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The report is complete and in place, but the system reported a failure afterwards.
class ReportSavedError : public ReportWriteError {
public:
    using ReportWriteError::ReportWriteError;
};

// The open report file: one line at a time, Shift-JIS without byte-order mark, CR LF
// after every line; characters that Shift-JIS cannot hold are written as "?". An existing
// report stays as it is until publish(): the lines go to a new file beside it, which then
// replaces it whole (a device or FIFO is written in place; an existing report in a folder
// that takes no new file is held in memory and written over it).
class ReportWriter {
public:
    // Opens the new file. Throws ReportWriteError.
    explicit ReportWriter(std::string path,
                          const RegionalSymbols& symbols = RegionalSymbols::user());
    // Closes a writer that was not closed, ignoring errors; a report that was never
    // published is removed and the file it was to replace kept.
    ~ReportWriter();
    ReportWriter(const ReportWriter&) = delete;
    ReportWriter& operator=(const ReportWriter&) = delete;

    // Writes a UTF-8 text followed by CR LF. Throws ReportWriteError on a failed write.
    void writeLine(std::string_view text);
    void writeEmptyLine();
    // Hands the lines written so far to the file, so that a reader of it sees them.
    // Throws ReportWriteError.
    void flush();
    // Puts the lines written so far on the disk and the report in place of the file at
    // its path; later lines are appended to it. Throws ReportWriteError.
    void publish();
    // Publishes if that has not been done, flushes and closes; throws ReportWriteError
    // when anything was not written, ReportSavedError when the system reported a failure
    // once the report was in place.
    void close();
    // Closes, and removes the report when it was not published; ignores errors.
    void discard() noexcept;

    bool isPublished() const noexcept;
    // A device or FIFO, which has no earlier report to keep, or a report being written over
    // in place.
    bool isInPlace() const noexcept;
    // An existing report written over in place, its folder taking no new file.
    bool overwritesInPlace() const noexcept;
    const std::string& path() const noexcept;
    // The symbols that every number of this report is written with.
    const RegionalSymbols& symbols() const noexcept;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace Korvane
