#pragma once

#include "files/output_file.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace Korvane::batch {

// One of the runner's further output files (the summary, the draws), or the given
// standard output for the name "-". A file replaces what was at its path only once it is
// complete; one that is not closed is removed.
class SummaryOutputFile {
public:
    // `what` names the file in messages ("summary"). Throws std::runtime_error.
    SummaryOutputFile(std::string path, std::string what, std::ostream& standardOutput);

    void write(std::string_view text);
    // Puts the complete file in place; throws std::runtime_error when anything did not
    // reach it.
    void close();

private:
    [[noreturn]] void fail(const char* verb, const std::string& reason);

    std::string path_;
    std::string what_;
    std::ostream* standardOutput_ = nullptr; // for "-"
    std::optional<OutputFile> file_;
};

} // namespace Korvane::batch
