#pragma once

#include <optional>

namespace Korvane {

// A region of practical equivalence [low, high], low < high.
struct RopeRange {
    double low = 0.0;
    double high = 0.0;
};

// Specification limits; either side may be missing, not both.
struct SpecificationLimits {
    std::optional<double> lower;
    std::optional<double> upper;
};

// What a user asks of the posterior beyond the parameters themselves; each adds a block
// to the summary.
struct PosteriorQuestions {
    std::optional<double> reference;
    std::optional<RopeRange> rope;
    std::optional<SpecificationLimits> limits;
};

} // namespace Korvane
