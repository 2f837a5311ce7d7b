#include "files/fatal_signals.h"

#include "common/alternate_signal_stack.h"
#include "common/message_text.h"
#include "common/safe_text.h"
#include "files/unfinished_file.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <mutex>
#include <sys/wait.h>
#include <unistd.h>

namespace Korvane {

namespace {

// Sent by someone (a user, a shell, a scheduler, a timer): the program was stopped.
constexpr int stops[] = {SIGINT,    SIGTERM, SIGHUP,  SIGQUIT,   SIGUSR1, SIGUSR2,
                         SIGALRM,   SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,   SIGPWR,
                         SIGSTKFLT};
// Raised by the program's own failure: a fault, abort(), GLib's breakpoint on a fatal error.
constexpr int crashes[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS};

constexpr struct {
    int signo;
    const char* name;
} names[] = {
    {SIGINT, "SIGINT"},       {SIGTERM, "SIGTERM"},   {SIGHUP, "SIGHUP"},
    {SIGQUIT, "SIGQUIT"},     {SIGUSR1, "SIGUSR1"},   {SIGUSR2, "SIGUSR2"},
    {SIGALRM, "SIGALRM"},     {SIGVTALRM, "SIGVTALRM"}, {SIGPROF, "SIGPROF"},
    {SIGXCPU, "SIGXCPU"},     {SIGIO, "SIGIO"},       {SIGPWR, "SIGPWR"},
    {SIGSTKFLT, "SIGSTKFLT"}, {SIGSEGV, "SIGSEGV"},   {SIGBUS, "SIGBUS"},
    {SIGILL, "SIGILL"},       {SIGFPE, "SIGFPE"},     {SIGABRT, "SIGABRT"},
    {SIGTRAP, "SIGTRAP"},     {SIGSYS, "SIGSYS"},
};

// What the message says, by what became of the report; each is translated once, before any
// signal can come, since a handler may only write what exists.
enum Text { unchanged, published, inPlace, undecided, noReport, textCount };
constexpr const char* stopTexts[textCount] = {
    KORVANE_NOOP_TRANSLATE("%1: stopped by %2; the report %3 was not changed"),
    KORVANE_NOOP_TRANSLATE("%1: stopped by %2; the report %3 holds the complete analysis, but graph blocks or pictures may be missing"),
    KORVANE_NOOP_TRANSLATE("%1: stopped by %2; the report %3 was written in place and may be incomplete"),
    KORVANE_NOOP_TRANSLATE("%1: stopped by %2; the report %3 may hold the earlier file or the new analysis"),
    KORVANE_NOOP_TRANSLATE("%1: stopped by %2"),
};
constexpr const char* crashTexts[textCount] = {
    KORVANE_NOOP_TRANSLATE("%1: failed with %2; the report %3 was not changed"),
    KORVANE_NOOP_TRANSLATE("%1: failed with %2; the report %3 holds the complete analysis, but graph blocks or pictures may be missing"),
    KORVANE_NOOP_TRANSLATE("%1: failed with %2; the report %3 was written in place and may be incomplete"),
    KORVANE_NOOP_TRANSLATE("%1: failed with %2; the report %3 may hold the earlier file or the new analysis"),
    KORVANE_NOOP_TRANSLATE("%1: failed with %2"),
};
const char* stopMessages[textCount];
const char* crashMessages[textCount];

const char* programName = "";
bool newLineFirst = false;
pid_t ownProcess = 0;
int firstRealTime = 0;

// The report's name, written into the buffer not in use and then switched to, so that a
// handler reads a complete one.
char reportNames[2][PATH_MAX * 4 + 1];
std::atomic<int> currentName{-1};
std::mutex naming;

std::atomic<pid_t> childToEnd{0};

// Kills the child, stopped or not, and waits until it is gone.
void endChild() noexcept
{
    const pid_t child = childToEnd.exchange(0);
    if (child <= 0)
        return;
    ::kill(child, SIGKILL);
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
}

void say(const char* text, std::size_t length) noexcept
{
    while (length > 0) {
        const ssize_t n = ::write(STDERR_FILENO, text, length);
        if (n <= 0)
            return;
        text += n;
        length -= static_cast<std::size_t>(n);
    }
}

void say(const char* text) noexcept
{
    say(text, std::strlen(text));
}

void saySignal(int signo) noexcept
{
    for (const auto& entry : names)
        if (entry.signo == signo)
            return say(entry.name);
    // SIGRTMIN+3, as kill -l names it
    char text[24] = "SIGRTMIN+";
    int offset = signo - firstRealTime;
    char digits[8];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + offset % 10);
        offset /= 10;
    } while (offset > 0 && count < 7);
    std::size_t length = std::strlen(text);
    while (count > 0)
        text[length++] = digits[--count];
    say(text, length);
}

// `pattern` with %1 the program, %2 the signal and %3 the report.
void sayFilled(const char* pattern, int signo, const char* report) noexcept
{
    const char* run = pattern;
    for (const char* p = pattern; *p != '\0'; ++p) {
        if (p[0] != '%' || p[1] < '1' || p[1] > '3')
            continue;
        say(run, static_cast<std::size_t>(p - run));
        if (p[1] == '1')
            say(programName);
        else if (p[1] == '2')
            saySignal(signo);
        else
            say(report);
        run = p + 2;
        ++p;
    }
    say(run);
    say("\n");
}

bool isCrash(int signo) noexcept
{
    for (const int crash : crashes)
        if (crash == signo)
            return true;
    return false;
}

// The signal's own end: its default action, at once.
[[noreturn]] void endWith(int signo) noexcept
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    ::sigaction(signo, &action, nullptr);
    ::raise(signo);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signo);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::_exit(128 + signo); // not reached: the default action ends the program
}

void onFatalSignal(int signo)
{
    // A child made by fork() owns none of the files.
    if (::getpid() != ownProcess)
        endWith(signo);
    // Another thread is handling another signal: that one ends the program.
    static std::atomic<bool> handling{false};
    if (handling.exchange(true)) {
        unfinished::settleThisThread();
        for (;;)
            ::pause();
    }
    const unfinished::Outcome outcome = unfinished::removeFromSignalHandler();
    endChild();
    if (newLineFirst)
        say("\n");
    const char* const* texts = isCrash(signo) ? crashMessages : stopMessages;
    const int name = currentName.load();
    Text text = noReport;
    if (name >= 0) {
        switch (outcome) {
        case unfinished::Outcome::nothingStarted:
        case unfinished::Outcome::removed:
            text = unchanged;
            break;
        case unfinished::Outcome::published:
            text = published;
            break;
        case unfinished::Outcome::inPlace:
            text = inPlace;
            break;
        case unfinished::Outcome::undecided:
            text = undecided;
            break;
        }
    }
    sayFilled(texts[text], signo, name >= 0 ? reportNames[name] : "");
    endWith(signo);
}

} // namespace

void nameReportForSignals(std::string_view path)
{
    const std::string shown = safeText(path);
    const std::lock_guard<std::mutex> lock(naming);
    const int next = currentName.load() == 0 ? 1 : 0;
    const std::size_t length = std::min(shown.size(), sizeof reportNames[next] - 1);
    std::memcpy(reportNames[next], shown.data(), length);
    reportNames[next][length] = '\0';
    currentName.store(next);
}

void endChildOnFatalSignals(pid_t child)
{
    childToEnd.store(child);
}

bool forgetChildOnFatalSignals(pid_t child)
{
    pid_t expected = child;
    return childToEnd.compare_exchange_strong(expected, 0);
}

void installFatalSignalHandlers(const char* program, bool progressOnTerminal)
{
    programName = program;
    newLineFirst = progressOnTerminal;
    ownProcess = ::getpid();
    firstRealTime = SIGRTMIN;
    for (int i = 0; i < textCount; ++i) {
        stopMessages[i] = translate(stopTexts[i]);
        crashMessages[i] = translate(crashTexts[i]);
    }
    useAlternateSignalStack();

    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    action.sa_flags = SA_ONSTACK;
    // Every other fatal signal waits while one is handled, so that one message is written.
    sigemptyset(&action.sa_mask);
    for (const int signo : stops)
        sigaddset(&action.sa_mask, signo);
    for (const int signo : crashes)
        sigaddset(&action.sa_mask, signo);
    for (int signo = SIGRTMIN; signo <= SIGRTMAX; ++signo)
        sigaddset(&action.sa_mask, signo);

    for (const int signo : stops)
        ::sigaction(signo, &action, nullptr);
    for (int signo = SIGRTMIN; signo <= SIGRTMAX; ++signo)
        ::sigaction(signo, &action, nullptr);
#ifndef __SANITIZE_ADDRESS__ // the sanitizer reports a crash itself
    for (const int signo : crashes)
        ::sigaction(signo, &action, nullptr);
#endif
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
}

} // namespace Korvane
