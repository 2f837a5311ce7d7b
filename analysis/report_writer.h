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

// The open report file: one line at a time, Shift-JIS without byte-order mark, CR LF
// after every line; characters that Shift-JIS cannot hold are written as "?".
class ReportWriter {
public:
    // Creates the file, or empties an existing one. Throws ReportWriteError.
    explicit ReportWriter(std::string path,
                          const RegionalSymbols& symbols = RegionalSymbols::user());
    // Closes a writer that was not closed, ignoring errors; call close() to learn of them.
    ~ReportWriter();
    ReportWriter(const ReportWriter&) = delete;
    ReportWriter& operator=(const ReportWriter&) = delete;

    // Writes a UTF-8 text followed by CR LF. Throws ReportWriteError on a failed write.
    void writeLine(std::string_view text);
    void writeEmptyLine();
    // Flushes and closes; throws ReportWriteError when anything was not written.
    void close();

    bool isOpen() const noexcept;
    const std::string& path() const noexcept;
    // The symbols that every number of this report is written with.
    const RegionalSymbols& symbols() const noexcept;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace Korvane
