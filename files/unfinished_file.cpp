#include "files/unfinished_file.h"

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace Korvane::unfinished {

namespace {

// A slot is claimed, filled, then marked active; the handler reads only active ones.
enum SlotState : int { freeSlot, claimed, active };
enum ReportState : int { reportUnchanged, reportReplaced, reportDirect };

// The report, two pictures, the summary and the draws, with room to spare.
constexpr int slotCount = 16;

struct Slot {
    std::atomic<int> state{freeSlot};
    int folder = -1;
    char name[NAME_MAX + 1];
};

Slot slots[slotCount];
std::atomic<int> report{reportUnchanged};
std::atomic<bool> signalTaken{false};

static_assert(std::atomic<int>::is_always_lock_free, "the handler needs lock-free atomics");
static_assert(std::atomic<bool>::is_always_lock_free, "the handler needs lock-free atomics");

} // namespace

int begin(int folder, const char* name) noexcept
{
    const std::size_t length = std::strlen(name);
    if (length >= sizeof slots[0].name)
        return -1;
    for (int i = 0; i < slotCount; ++i) {
        int expected = freeSlot;
        if (!slots[i].state.compare_exchange_strong(expected, claimed))
            continue;
        slots[i].folder = folder;
        std::memcpy(slots[i].name, name, length + 1);
        slots[i].state.store(active);
        return i;
    }
    return -1;
}

void afterCreating(int slot) noexcept
{
    // The slot was active before the file was made; a handler that began before this load
    // may have looked at it too early, so the file is removed here as well.
    if (!signalTaken.load())
        return;
    if (slot >= 0 && slot < slotCount)
        ::unlinkat(slots[slot].folder, slots[slot].name, 0);
    for (;;)
        ::pause();
}

void end(int slot) noexcept
{
    if (slot >= 0 && slot < slotCount)
        slots[slot].state.store(freeSlot);
}

void reportPublished() noexcept
{
    report.store(reportReplaced);
}

void reportWrittenInPlace() noexcept
{
    report.store(reportDirect);
}

Outcome removeFromSignalHandler() noexcept
{
    signalTaken.store(true);
    bool removed = false;
    for (Slot& slot : slots) {
        // Fails when the file is not made yet or has just been renamed.
        if (slot.state.load() == active && ::unlinkat(slot.folder, slot.name, 0) == 0)
            removed = true;
    }
    switch (report.load()) {
    case reportReplaced:
        return Outcome::published;
    case reportDirect:
        return Outcome::inPlace;
    default:
        return removed ? Outcome::removed : Outcome::nothingStarted;
    }
}

void resumeAfterSignal() noexcept
{
    signalTaken.store(false);
}

} // namespace Korvane::unfinished
