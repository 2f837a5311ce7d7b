#pragma once

namespace Korvane {

// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed (a program started
// with 2>&-, as some schedulers do), so that no file opened later takes the place of
// standard output or standard error and receives its messages. For the start of main,
// before any file is opened.
void openClosedStandardDescriptors() noexcept;

// Whether the standard descriptor `fd` was closed when openClosedStandardDescriptors() ran:
// what goes there now reaches no one.
bool wasClosedAtStart(int fd) noexcept;

} // namespace Korvane
