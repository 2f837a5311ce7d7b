#include "batch/terminal_progress.h"

namespace Korvane::batch {

void TerminalProgress::update(const std::string& line1, const std::string&, int, int)
{
    // Carriage return and erase-to-end-of-line rewrite the one line.
    std::fprintf(stream_, "\r%s\x1b[K", line1.c_str());
    std::fflush(stream_);
}

void TerminalProgress::close()
{
    std::fputs("\r\x1b[K", stream_);
    std::fflush(stream_);
}

} // namespace Korvane::batch
