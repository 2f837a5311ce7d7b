#include "summary/limits_block.h"

#include "common/beside.h"
#include "summary/monte_carlo_error.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <vector>

namespace Korvane {

namespace {

// Phi(x) from erfc, which keeps the digits of the far lower tail.
double normalBelow(double x)
{
    return 0.5 * std::erfc(-x / std::sqrt(2.0));
}

} // namespace

LimitsSummary limitsSummary(std::span<const double> mu, std::span<const double> sgm,
                            const SpecificationLimits& limits)
{
    LimitsSummary s;
    s.limits = limits;
    const std::size_t n = mu.size();
    std::vector<double> outside(n);
    std::vector<double> cpk(n);
    std::vector<double> cp(limits.lower && limits.upper ? n : 0);
    const auto compute = [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            double fraction = 0.0;
            double index = INFINITY;
            if (limits.lower) {
                fraction += normalBelow((*limits.lower - mu[i]) / sgm[i]);
                index = (mu[i] - *limits.lower) / (3.0 * sgm[i]);
            }
            if (limits.upper) {
                fraction += normalBelow((mu[i] - *limits.upper) / sgm[i]);
                index = std::min(index, (*limits.upper - mu[i]) / (3.0 * sgm[i]));
            }
            outside[i] = fraction;
            cpk[i] = index;
            if (!cp.empty())
                cp[i] = (*limits.upper - *limits.lower) / (6.0 * sgm[i]);
        }
    };
    // The normal tails take most of the time: the draws in parts, each on a thread of its
    // own, every value computed as it would be alone.
    constexpr std::size_t parts = 4;
    std::vector<std::future<void>> beside;
    for (std::size_t k = 1; k < parts; ++k)
        beside.push_back(startBeside([&compute, k, n] { compute(k * n / parts, (k + 1) * n / parts); }));
    compute(0, n / parts);
    for (std::future<void>& part : beside)
        part.get();

    // Then three independent parts of about equal size, each with its errors.
    auto cpkSummary = startBeside([&cpk] { return summariseWithErrors(cpk); });
    auto cpSummary = startBeside([&cp] { return cp.empty() ? DerivedWithErrors{} : summariseWithErrors(cp); });
    const DerivedWithErrors fraction = summariseWithErrors(outside);
    s.fractionOutside = fraction.summary;
    s.fractionOutsideErrors = fraction.errors;
    s.mcseFractionOutside = fraction.errors.mean;
    const DerivedWithErrors c = cpkSummary.get();
    s.cpk = c.summary;
    s.cpkErrors = c.errors;
    const DerivedWithErrors p = cpSummary.get();
    if (!cp.empty()) {
        s.cp = p.summary;
        s.cpErrors = p.errors;
    }
    return s;
}

void addExactLimits(LimitsSummary& s, const ExactPosterior& exact)
{
    s.exactOutside = (s.limits.lower ? exact.predictiveBelow(*s.limits.lower) : 0.0) +
                     (s.limits.upper ? exact.predictiveAbove(*s.limits.upper) : 0.0);
}

} // namespace Korvane
