#include "summary/reference_block.h"

#include "common/parallel_sort.h"
#include "summary/derived_draws.h"

#include <vector>

namespace Korvane {

namespace {

// A few threads beside the summary's other work, which has threads of its own.
constexpr unsigned sortThreads = 4;

} // namespace

ReferenceSummary referenceSummary(std::span<const double> mu, std::span<const double> sgm,
                                  double reference)
{
    ReferenceSummary s;
    s.value = reference;
    const auto isBelow = [reference](double v) { return v < reference; };
    s.pBelow = shareOf(mu, isBelow);
    s.pAbove = shareOf(mu, [reference](double v) { return v > reference; });
    s.mcseP = mcseOfShare(mu, isBelow);

    std::vector<double> delta(mu.size());
    for (std::size_t i = 0; i < mu.size(); ++i)
        delta[i] = (mu[i] - reference) / sgm[i];
    EffectSize& e = s.effectSize;
    e.pPositive = shareOf(delta, [](double v) { return v > 0.0; });
    const std::vector<double> sorted = parallelSorted(delta, sortThreads);
    e.hdi95 = highestDensityInterval95(sorted);
    const DerivedSummary d = summariseSorted(sorted);
    e.mean = d.mean;
    e.median = d.median;
    e.ci95 = d.ci95;
    return s;
}

void addExactReference(ReferenceSummary& s, const ExactPosterior& exact)
{
    s.exactBelow = exact.muBelow(s.value);
    s.exactAbove = exact.muAbove(s.value);
}

} // namespace Korvane
