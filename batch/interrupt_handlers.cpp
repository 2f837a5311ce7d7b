#include "batch/interrupt_handlers.h"

#include "common/message_text.h"
#include "files/unfinished_file.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <string>
#include <string_view>
#include <unistd.h>

namespace Korvane::batch {

namespace {

constexpr int interrupts[] = {SIGINT, SIGTERM, SIGHUP};
// A library that fails where it cannot say so (Qt's painting when memory runs out) must not
// leave hidden temporary files behind either.
constexpr int crashes[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// Made before any signal can come: a handler may only write what exists. Each message is
// translated and holds the report's name already; the signal's name goes between its halves.
struct Sentence {
    std::string before;
    std::string after;
};
// By [stopped (an interrupt) or failed (a crash)][what became of the report].
Sentence sentences[2][3];
bool newLineFirst = false; // a progress line may be on the terminal

Sentence prepare(const char* pattern, const std::string& reportPath)
{
    const std::string_view text = pattern;
    const auto at = text.find("%1");
    if (at == std::string_view::npos)
        return {fillMessage(text, {"", reportPath}), {}};
    return {fillMessage(text.substr(0, at), {"", reportPath}),
            fillMessage(text.substr(at + 2), {"", reportPath})};
}

int outcomeIndex(unfinished::Outcome outcome) noexcept
{
    switch (outcome) {
    case unfinished::Outcome::nothingStarted:
    case unfinished::Outcome::removed:
        return 0;
    case unfinished::Outcome::published:
        return 1;
    case unfinished::Outcome::inPlace:
        break;
    }
    return 2;
}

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
    const Sentence& sentence = sentences[interrupted ? 0 : 1][outcomeIndex(outcome)];
    say(sentence.before.c_str());
    say(signalName(signo));
    say(sentence.after.c_str());
    say("\n");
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
    const char* patterns[2][3] = {
        {translate("korvane-batch: stopped by %1; the report %2 was not changed"),
         translate("korvane-batch: stopped by %1; the report %2 holds the complete analysis, but "
                   "graph blocks or pictures may be missing"),
         translate("korvane-batch: stopped by %1; the report %2 was written in place and may be "
                   "incomplete")},
        {translate("korvane-batch: failed with %1; the report %2 was not changed"),
         translate("korvane-batch: failed with %1; the report %2 holds the complete analysis, but "
                   "graph blocks or pictures may be missing"),
         translate("korvane-batch: failed with %1; the report %2 was written in place and may be "
                   "incomplete")}};
    for (int kind = 0; kind < 2; ++kind)
        for (int left = 0; left < 3; ++left)
            sentences[kind][left] = prepare(patterns[kind][left], reportPath);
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
