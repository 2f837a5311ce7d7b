#include "files/unfinished_file.h"

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace Korvane::unfinished {

namespace {

// A slot is claimed, filled, then marked active; the handler reads only active ones.
enum SlotState : int { freeSlot, claimed, active };
enum ReportState : int { reportUnchanged, reportReplaced, reportDirect };

constexpr int slotCount = 8;

struct Slot {
    std::atomic<int> state{freeSlot};
    char path[PATH_MAX + 1];
};

Slot slots[slotCount];
std::atomic<int> report{reportUnchanged};

static_assert(std::atomic<int>::is_always_lock_free, "the handler needs lock-free atomics");

} // namespace

int begin(const char* path) noexcept
{
    const std::size_t length = std::strlen(path);
    if (length >= sizeof slots[0].path)
        return -1;
    for (int i = 0; i < slotCount; ++i) {
        int expected = freeSlot;
        if (!slots[i].state.compare_exchange_strong(expected, claimed))
            continue;
        std::memcpy(slots[i].path, path, length + 1);
        slots[i].state.store(active);
        return i;
    }
    return -1;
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
    bool removed = false;
    for (Slot& slot : slots) {
        // Fails only when the rename has just happened.
        if (slot.state.load() == active && ::unlink(slot.path) == 0)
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

} // namespace Korvane::unfinished
