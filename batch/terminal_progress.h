#pragma once

#include "sampler/progress_display.h"

#include <cstdio>

namespace Korvane::batch {

// Shows a sampler's progress on one terminal line, rewritten in place.
class TerminalProgress : public ProgressDisplay {
public:
    explicit TerminalProgress(std::FILE* stream) : stream_(stream) {}
    void show() override {}
    void update(const std::string& line1, const std::string& line2, int done, int total) override;
    void close() override;

private:
    std::FILE* stream_;
};

} // namespace Korvane::batch
