#pragma once

#include <stdexcept>
#include <string>

namespace Korvane {

// A data file that cannot be read or lies outside the format. The message names the
// file, and where it applies the line number and the offending text.
class DataFileError : public std::runtime_error {
public:
    // `line` is 1-based; 0 when the failure concerns no single line.
    DataFileError(std::string path, int line, const std::string& problem);

    const std::string& path() const noexcept { return path_; }
    int line() const noexcept { return line_; }
    // The problem alone, without the file and line.
    const std::string& problem() const noexcept { return problem_; }

private:
    std::string path_;
    int line_;
    std::string problem_;
};

} // namespace Korvane
