#pragma once

#include <sys/types.h>

#include <string_view>

namespace Korvane {

// Every signal whose default action ends the program (SIGINT, SIGTERM, SIGHUP, SIGQUIT,
// SIGUSR1, SIGALRM, SIGXCPU, the real-time signals …) and every crash (SIGSEGV, SIGBUS,
// SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS, a stack overflow) removes every unfinished
// temporary file (the report's, a picture's, the summary's), says on stderr what became of
// the report, and ends the program as the signal's default action does (128 + its number
// to a shell). Any thread may take them; they run on an alternate signal stack where one
// was set up. SIGPIPE and SIGXFSZ are ignored, so that a FIFO whose reader has gone or a
// file over the size limit is a failed write with a reason, not a silent death.
// `program` begins the message; a new line comes first when `progressOnTerminal`, so that
// the message does not join a progress line.
void installFatalSignalHandlers(const char* program, bool progressOnTerminal);

// The report the message names, shown as safe text; may be called again for a later one.
void nameReportForSignals(std::string_view path);

// A child process that the handlers kill (SIGKILL, which reaches a stopped one too) and wait
// for before the program ends, so that it never outlives the program: one at a time.
void endChildOnFatalSignals(pid_t child);
// Takes the child back; false when a handler has already taken it to kill, and will end the
// program.
bool forgetChildOnFatalSignals(pid_t child);

} // namespace Korvane
