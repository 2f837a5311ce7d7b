#pragma once

#include <functional>
#include <memory>
#include <string>

namespace Korvane {

// What a progress window does for one sampler run. The desktop program shows a window,
// the command-line runner a terminal line; without one the run shows nothing.
class ProgressDisplay {
public:
    virtual ~ProgressDisplay() = default;
    // Shows the display without waiting (modeless).
    virtual void show() = 0;
    // New label texts after `done` of `total` iterations; the desktop repaints and
    // processes waiting events here.
    virtual void update(const std::string& line1, const std::string& line2, int done,
                        int total) = 0;
    virtual void close() = 0;
};

// Makes the display of each new sampler; an empty factory means no display.
using ProgressDisplayFactory = std::function<std::unique_ptr<ProgressDisplay>()>;

} // namespace Korvane
