#include "files/unfinished_file.h"

#include <climits>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace Korvane::unfinished {

namespace {

enum State : int { idle, writing, done, direct };

char recordedPath[PATH_MAX + 1];
volatile std::sig_atomic_t state = idle;

} // namespace

void begin(const char* path) noexcept
{
    // The handler reads the path only while the state says writing, so it is set last.
    state = idle;
    const std::size_t length = std::strlen(path);
    if (length >= sizeof recordedPath)
        return;
    std::memcpy(recordedPath, path, length + 1);
    state = writing;
}

void writingInPlace() noexcept
{
    state = direct;
}

void published() noexcept
{
    state = done;
}

void end() noexcept
{
    state = idle;
}

Outcome removeFromSignalHandler() noexcept
{
    switch (state) {
    case writing:
        // Fails only when the rename has just happened.
        return ::unlink(recordedPath) == 0 ? Outcome::removed : Outcome::published;
    case done:
        return Outcome::published;
    case direct:
        return Outcome::inPlace;
    default:
        return Outcome::nothingStarted;
    }
}

} // namespace Korvane::unfinished
