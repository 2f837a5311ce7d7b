#pragma once

#include <csignal>
#include <string>

namespace Korvane::batch {

// SIGINT, SIGTERM and SIGHUP remove the unfinished report and end the program with the
// signal's own status, after saying on stderr whether the report at reportPath was
// changed. SIGXFSZ and SIGPIPE are ignored, so that a file over the size limit or a FIFO
// whose reader has gone is a failed write with a reason, not a silent death.
void installInterruptHandlers(const std::string& reportPath);

// Holds those signals back while it lives, for work whose temporary files the handlers
// do not know of (a picture being saved); a signal that came meanwhile acts afterwards.
class DeferredInterrupts {
public:
    DeferredInterrupts() noexcept;
    ~DeferredInterrupts();
    DeferredInterrupts(const DeferredInterrupts&) = delete;
    DeferredInterrupts& operator=(const DeferredInterrupts&) = delete;

private:
    sigset_t previous_;
};

// Lets those signals reach this thread while it lives. With pictures, the main thread
// holds them back for good and only the thread that runs the analysis takes them, so that
// none arrives on a thread in the middle of saving a picture.
class AcceptedInterrupts {
public:
    AcceptedInterrupts() noexcept;
    ~AcceptedInterrupts();
    AcceptedInterrupts(const AcceptedInterrupts&) = delete;
    AcceptedInterrupts& operator=(const AcceptedInterrupts&) = delete;

private:
    sigset_t previous_;
};

} // namespace Korvane::batch
