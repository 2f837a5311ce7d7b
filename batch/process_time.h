#pragma once

#include <sys/types.h>

namespace Korvane::batch {

// The processor time that the process `pid` has used so far, all of its threads in user and
// system mode, in clock ticks; -1 when the system does not tell (no /proc, or no such process).
long long processorTicks(pid_t pid);

} // namespace Korvane::batch
