#include "batch/interrupt_handlers.h"

#include "files/unfinished_file.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace Korvane::batch {

namespace {

constexpr int interrupts[] = {SIGINT, SIGTERM, SIGHUP};
// A library that fails where it cannot say so (Qt's painting when memory runs out) must not
// leave hidden temporary files behind either.
constexpr int crashes[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// Made before any signal can come: a handler may only write what exists.
std::string reportName;
bool newLineFirst = false; // a progress line may be on the terminal

const char* signalName(int signo) noexcept
{
    switch (signo) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGILL:
        return "SIGILL";
    case SIGFPE:
        return "SIGFPE";
    default:
        return "SIGABRT";
    }
}

void say(const char* text) noexcept
{
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = ::write(STDERR_FILENO, text, left);
        if (n <= 0)
            return;
        text += n;
        left -= static_cast<std::size_t>(n);
    }
}

void onInterrupt(int signo)
{
    // Another thread may be handling another signal: that one ends the program.
    static std::atomic<bool> handling{false};
    if (handling.exchange(true))
        for (;;)
            ::pause();
    const unfinished::Outcome outcome = unfinished::removeFromSignalHandler();
    if (newLineFirst)
        say("\n");
    const bool interrupted = signo == SIGINT || signo == SIGTERM || signo == SIGHUP;
    say(interrupted ? "korvane-batch: stopped by " : "korvane-batch: failed with ");
    say(signalName(signo));
    say("; the report ");
    say(reportName.c_str());
    switch (outcome) {
    case unfinished::Outcome::nothingStarted:
    case unfinished::Outcome::removed:
        say(" was not changed\n");
        break;
    case unfinished::Outcome::published:
        say(" holds the complete analysis, but graph blocks or pictures may be missing\n");
        break;
    case unfinished::Outcome::inPlace:
        say(" was written in place and may be incomplete\n");
        break;
    }
    // The status a shell expects of this signal: the default action, once unblocked; a fault
    // comes again when its instruction runs again.
    std::signal(signo, SIG_DFL);
    ::raise(signo);
}

sigset_t interruptSet() noexcept
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signo : interrupts)
        sigaddset(&set, signo);
    for (const int signo : crashes)
        sigaddset(&set, signo);
    return set;
}

} // namespace

void installInterruptHandlers(const std::string& reportPath)
{
    reportName = reportPath;
    newLineFirst = ::isatty(STDERR_FILENO) != 0;
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    // Every interrupt waits while one is handled, so that one message is written.
    action.sa_mask = interruptSet();
    for (const int signo : interrupts)
        ::sigaction(signo, &action, nullptr);
#ifndef __SANITIZE_ADDRESS__ // the sanitizer reports a crash itself
    for (const int signo : crashes)
        ::sigaction(signo, &action, nullptr);
#endif
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
}

} // namespace Korvane::batch
