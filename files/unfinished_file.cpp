#include "files/unfinished_file.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace Korvane::unfinished {

namespace {

// A word of state with the thread that moves it on, read by a handler in one load: the
// handler waits for steps that another thread is taking, never for its own.
enum Step : std::uint64_t { none = 0, claimed = 1, creating = 2, active = 3 };
constexpr int stepBits = 2;
constexpr std::uint64_t stepMask = (1u << stepBits) - 1;

std::uint64_t word(Step step) noexcept
{
    return (static_cast<std::uint64_t>(::gettid()) << stepBits) | step;
}

Step stepOf(std::uint64_t w) noexcept
{
    return static_cast<Step>(w & stepMask);
}

bool ownedHere(std::uint64_t w) noexcept
{
    return static_cast<pid_t>(w >> stepBits) == ::gettid();
}

enum ReportState : std::uint64_t { reportUnchanged = 0, reportRenaming = 1, reportReplaced = 2, reportDirect = 3 };

// The report, two pictures, the summary, the draws and folding probes, with room to spare.
constexpr int slotCount = 16;

struct Slot {
    std::atomic<std::uint64_t> state{none};
    int folder = -1;
    char name[NAME_MAX + 1];
};

Slot slots[slotCount];
std::atomic<std::uint64_t> report{reportUnchanged};
std::atomic<bool> handlerBegun{false};
// The signals the report's renaming thread held back, to be let through again.
thread_local sigset_t maskBeforeRenaming;

static_assert(std::atomic<std::uint64_t>::is_always_lock_free, "the handler needs lock-free atomics");

// Waits while `busy` holds, for about `seconds` at most: a thread that never comes back
// (stopped, or itself in a handler) must not keep the program from ending.
template <typename Busy>
void waitWhile(Busy busy, int seconds) noexcept
{
    const timespec pause{0, 1'000'000};
    for (int i = 0; i < seconds * 1000 && busy(); ++i)
        ::nanosleep(&pause, nullptr);
}

} // namespace

int begin(int folder, const char* name) noexcept
{
    const std::size_t length = std::strlen(name);
    if (length >= sizeof slots[0].name || handlerBegun.load())
        return -1;
    for (int i = 0; i < slotCount; ++i) {
        std::uint64_t expected = none;
        if (!slots[i].state.compare_exchange_strong(expected, word(claimed)))
            continue;
        slots[i].folder = folder;
        std::memcpy(slots[i].name, name, length + 1);
        slots[i].state.store(word(creating));
        // A handler that began before the store above has not seen this slot.
        if (handlerBegun.load()) {
            slots[i].state.store(none);
            return -1;
        }
        return i;
    }
    return -1;
}

bool created(int slot) noexcept
{
    if (slot < 0 || slot >= slotCount)
        return !handlerBegun.load();
    slots[slot].state.store(word(active));
    return !handlerBegun.load();
}

void end(int slot) noexcept
{
    if (slot >= 0 && slot < slotCount)
        slots[slot].state.store(none);
}

bool stopping() noexcept
{
    return handlerBegun.load();
}

void awaitTheEnd() noexcept
{
    // A rename of the report by this thread failed: the old file stays at its path.
    std::uint64_t w = report.load();
    if ((w & stepMask) == reportRenaming && ownedHere(w))
        report.compare_exchange_strong(w, reportUnchanged);
    for (;;)
        ::pause();
}

void reportPublishing() noexcept
{
    sigset_t asynchronous;
    sigfillset(&asynchronous);
    for (const int fault : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGABRT, SIGSYS})
        sigdelset(&asynchronous, fault);
    ::pthread_sigmask(SIG_BLOCK, &asynchronous, &maskBeforeRenaming);
    std::uint64_t expected = reportUnchanged;
    report.compare_exchange_strong(expected, (static_cast<std::uint64_t>(::gettid()) << stepBits) | reportRenaming);
}

void reportPublished() noexcept
{
    if ((report.load() & stepMask) != reportDirect)
        report.store(reportReplaced);
    ::pthread_sigmask(SIG_SETMASK, &maskBeforeRenaming, nullptr);
}

void reportNotPublished() noexcept
{
    if ((report.load() & stepMask) == reportRenaming)
        report.store(reportUnchanged);
    ::pthread_sigmask(SIG_SETMASK, &maskBeforeRenaming, nullptr);
}

void reportWrittenInPlace() noexcept
{
    report.store(reportDirect);
}

void settleThisThread() noexcept
{
    for (Slot& slot : slots) {
        std::uint64_t w = slot.state.load();
        if (!ownedHere(w))
            continue;
        // A path half copied names no file yet; a file being made may exist.
        if (stepOf(w) == claimed)
            slot.state.compare_exchange_strong(w, none);
        else if (stepOf(w) == creating)
            slot.state.compare_exchange_strong(w, word(active));
    }
}

Outcome removeFromSignalHandler() noexcept
{
    const int savedErrno = errno;
    handlerBegun.store(true);
    settleThisThread();
    bool removed = false;
    for (Slot& slot : slots) {
        waitWhile([&] {
            const Step step = stepOf(slot.state.load());
            return step == claimed || step == creating;
        }, 5);
        // Fails only when the rename has just happened. A file without a name goes with
        // the process.
        const Step step = stepOf(slot.state.load());
        if ((step == active || step == creating) &&
            (slot.name[0] == '\0' || ::unlinkat(slot.folder, slot.name, 0) == 0))
            removed = true;
    }
    waitWhile([] {
        const std::uint64_t w = report.load();
        return (w & stepMask) == reportRenaming && !ownedHere(w);
    }, 10);
    errno = savedErrno;
    switch (report.load() & stepMask) {
    case reportReplaced:
        return Outcome::published;
    case reportDirect:
        return Outcome::inPlace;
    case reportRenaming:
        return Outcome::undecided;
    default:
        return removed ? Outcome::removed : Outcome::nothingStarted;
    }
}

} // namespace Korvane::unfinished
