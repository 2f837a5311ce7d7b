/*
 * Writes a text through to standard output and turns the stream's state into an exit status.
 */
#include "common/standard_output.h"

#include "common/message_text.h"

#include <cerrno>
#include <cstring>
#include <iostream>

namespace Korvane {

int printOnStandardOutput(std::string_view program, const std::string& text)
{
    // Without the flush, a failed write could surface only after the check below.
    std::cout << text << std::flush;
    if (std::cout)
        return 0;
    std::cerr << fillMessage(translate("%1: cannot write to standard output: %2"), {program, std::strerror(errno)})
              << '\n';
    return 1;
}

} // namespace Korvane
