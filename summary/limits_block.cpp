#include "summary/limits_block.h"

#include "common/scheduler.h"

#include <algorithm>
#include <cmath>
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
    // The normal tails take most of the time: the draws in parts on the scheduler, every
    // value computed as it would be alone.
    constexpr std::size_t partSize = 16384;
    parallelFor((n + partSize - 1) / partSize, [&](std::size_t part) {
        compute(part * partSize, std::min(n, (part + 1) * partSize));
    });

    // Then three independent parts of about equal size, each with its errors.
    DerivedWithErrors cpkPart, cpPart, fraction;
    parallelInvoke([&] { cpkPart = summariseWithErrors(cpk); },
                   [&] {
                       if (!cp.empty())
                           cpPart = summariseWithErrors(cp);
                   },
                   [&] { fraction = summariseWithErrors(outside); });
    s.fractionOutside = fraction.summary;
    s.fractionOutsideErrors = fraction.errors;
    s.mcseFractionOutside = fraction.errors.mean;
    s.cpk = cpkPart.summary;
    s.cpkErrors = cpkPart.errors;
    if (!cp.empty()) {
        s.cp = cpPart.summary;
        s.cpErrors = cpPart.errors;
    }
    return s;
}

void addExactLimits(LimitsSummary& s, const ExactPosterior& exact)
{
    s.exactOutside = (s.limits.lower ? exact.predictiveBelow(*s.limits.lower) : 0.0) +
                     (s.limits.upper ? exact.predictiveAbove(*s.limits.upper) : 0.0);
}

} // namespace Korvane
