#include "summary/reference_block.h"

#include "analysis/analysis_run.h"
#include "common/scheduler.h"
#include "summary/centred_moments.h"
#include "summary/derived_draws.h"

#include <algorithm>
#include <vector>

namespace Korvane {

namespace {

// Puts in order what the effect size reports: the lowest and the highest N - k values, among
// which the hdi95 [x(i), x(i + k)] begins and ends (k = hdiSpan(N)) and which hold the
// ends of ci95, and the median between them. That costs a fraction of a sort.
void orderTails(std::vector<double>& x)
{
    const std::size_t n = x.size();
    const std::size_t k = hdiSpan(n);
    const std::size_t m = n - k;
    if (2 * m + 1 >= n) {
        std::sort(x.begin(), x.end());
        return;
    }
    const auto low = x.begin() + static_cast<std::ptrdiff_t>(m);
    const auto high = x.end() - static_cast<std::ptrdiff_t>(m);
    std::nth_element(x.begin(), low, x.end());
    std::sort(x.begin(), low);
    std::nth_element(low, high, x.end());
    std::sort(high, x.end());
    std::nth_element(low, x.begin() + static_cast<std::ptrdiff_t>(n / 2), high);
}

} // namespace

ReferenceSummary referenceSummary(std::span<const double> mu, std::span<const double> sgm,
                                  double reference)
{
    ReferenceSummary s;
    s.value = reference;
    const auto isBelow = [reference](double v) { return v < reference; };
    s.pBelow = shareOf(mu, isBelow);
    s.pAbove = shareOf(mu, [reference](double v) { return v > reference; });

    std::vector<double> delta(mu.size());
    for (std::size_t i = 0; i < mu.size(); ++i)
        delta[i] = (mu[i] - reference) / sgm[i];
    EffectSize& e = s.effectSize;
    e.pPositive = shareOf(delta, [](double v) { return v > 0.0; });
    e.mean = centredMean(delta);
    // Three independent parts of about equal size; the ordering works on a copy, as the
    // errors need the draws in iteration order.
    parallelInvoke([&] { s.mcseP = mcseOfShare(mu, isBelow); },
                   [&] { e.errors = summariseWithErrors(delta).errors; },
                   [&] {
                       std::vector<double> ordered = delta;
                       orderTails(ordered);
                       e.hdi95 = highestDensityInterval95(ordered);
                       e.median = ordered[ordered.size() / 2];
                       e.ci95 = {reportQuantile(ordered, 0.025), reportQuantile(ordered, 0.975)};
                   });
    return s;
}

void addExactReference(ReferenceSummary& s, const ExactPosterior& exact)
{
    s.exactBelow = exact.muBelow(s.value);
    s.exactAbove = exact.muAbove(s.value);
}

} // namespace Korvane
