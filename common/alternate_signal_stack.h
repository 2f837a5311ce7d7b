#pragma once

namespace Korvane {

// Gives the calling thread an alternate signal stack for as long as it runs, so that a
// stack overflow on it still cleans up. installFatalSignalHandlers() gives one to its own
// thread.
void useAlternateSignalStack();

} // namespace Korvane
