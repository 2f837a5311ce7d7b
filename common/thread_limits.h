#pragma once

namespace Korvane {

// The CPUs this process may run on (its affinity mask), at least 1.
unsigned cpusAvailable() noexcept;

// The worker threads beside the calling one that the process's limits leave room for: the
// address space (each worker's stack and memory arena), the user's processes and the control
// groups' tasks, each kept to half the room left; ~0u where nothing limits them. A worker
// that cannot be started ends the program inside the scheduling library, so the budget keeps
// within these.
unsigned workersTheLimitsAllow() noexcept;

} // namespace Korvane
