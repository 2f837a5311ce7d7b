#pragma once

#include <cstdio>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Korvane::batch {

// A file besides the report could not be created or written; the message names it.
class OutputFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One of the runner's further output files (the summary, the draws), or the given
// standard output for the name "-". Every such file is opened here.
class OutputFile {
public:
    // Creates or empties the file; `what` names it in messages ("summary"). Throws
    // OutputFileError.
    OutputFile(std::string path, std::string what, std::ostream& standardOutput);
    // A regular file that was not closed is removed, so that no half-written file is left.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void write(std::string_view text);
    // Flushes and closes; throws OutputFileError when anything did not reach the file.
    void close();

    const std::string& path() const noexcept { return path_; }

private:
    [[noreturn]] void fail(const char* verb, int error);

    std::string path_;
    std::string what_;
    std::ostream* standardOutput_ = nullptr; // for "-"
    std::FILE* file_ = nullptr;
    bool regular_ = false;
};

} // namespace Korvane::batch
