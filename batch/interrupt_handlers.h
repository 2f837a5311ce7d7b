#pragma once

#include <string>

namespace Korvane::batch {

// SIGINT, SIGTERM and SIGHUP remove every unfinished temporary file (the report's, a
// picture's, the summary's) and end the program with the signal's own status, after
// saying on stderr whether the report at reportPath was changed; any thread may take
// them. A crash (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT) removes them too, says so, and
// ends the program as the crash would have. SIGXFSZ and SIGPIPE are ignored, so that a file over the size limit or a FIFO
// whose reader has gone is a failed write with a reason, not a silent death.
void installInterruptHandlers(const std::string& reportPath);

} // namespace Korvane::batch
