#pragma once

#include <string>
#include <string_view>

namespace Korvane {

// Prints `text` (a help, a version) on standard output. Text that cannot be written, as on a
// full disk, is a failure with a message after "PROGRAM: " on standard error, not a quiet
// success; returns the exit status, 0 or 1.
int printOnStandardOutput(std::string_view program, const std::string& text);

} // namespace Korvane
