#include "summary/derived_draws.h"

#include "summary/centred_moments.h"
#include "summary/monte_carlo_error.h"

#include <algorithm>
#include <array>
#include <limits>

namespace Korvane {

DerivedSummary summariseDerived(std::vector<double>& values)
{
    if (values.empty()) {
        constexpr double nan = std::numeric_limits<double>::quiet_NaN();
        return {nan, nan, nan, nan, {nan, nan}};
    }
    DerivedSummary s;
    s.mean = centredMoments(values).mean;
    // Ascending positions: each selection leaves what lies above its position above it, so
    // the next one looks only there.
    constexpr std::array<double, 5> probabilities{0.025, 0.25, 0.5, 0.75, 0.975};
    std::array<double, 5> at{};
    auto from = values.begin();
    for (std::size_t k = 0; k < probabilities.size(); ++k) {
        const auto index = static_cast<std::size_t>(static_cast<double>(values.size()) * probabilities[k]);
        const auto position = values.begin() + static_cast<std::ptrdiff_t>(index);
        if (position >= from) {
            std::nth_element(from, position, values.end());
            from = position + 1;
        }
        at[k] = *position;
    }
    s.ci95 = {at[0], at[4]};
    s.q1 = at[1];
    s.median = at[2];
    s.q3 = at[3];
    return s;
}

double mcseOfIndicator(const std::vector<double>& indicator)
{
    return mcseMean(indicator);
}

} // namespace Korvane
