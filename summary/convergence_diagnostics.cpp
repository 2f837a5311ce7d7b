#include "summary/convergence_diagnostics.h"

#include "common/scheduler.h"
#include "summary/centred_moments.h"

#include <boost/math/distributions/normal.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace Korvane {

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// (1 / N) sum of d[i] d[i + lag] for the deviations d of x from its centre, in the centre's
// scaled units, centred as it goes rather than on a copy, which would double the memory of
// many long chains: four partial sums, so that the loop vectorises without reassociation by
// the compiler.
template <typename Deviation>
double autocovariance(std::span<const double> x, std::size_t lag, Deviation deviation) noexcept
{
    const std::size_t count = x.size() - lag;
    double acc[4] = {0.0, 0.0, 0.0, 0.0};
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        for (std::size_t k = 0; k < 4; ++k)
            acc[k] += deviation(x[i + k]) * deviation(x[i + k + lag]);
    }
    for (; i < count; ++i)
        acc[0] += deviation(x[i]) * deviation(x[i + lag]);
    return ((acc[0] + acc[1]) + (acc[2] + acc[3])) / static_cast<double>(x.size());
}

double autocovariance(std::span<const double> x, const Centre& centre, std::size_t lag) noexcept
{
    // Scaling by a power of 2 is exact: where neither the deviations nor their products can
    // overflow or underflow unscaled, the scale comes off the sum once, to the same bits.
    if (centre.pre == 1.0 && centre.post >= 0x1p-400 && centre.post <= 0x1p400) {
        const double hi = centre.hi, lo = centre.lo;
        return autocovariance(x, lag, [hi, lo](double v) { return (v - hi) - lo; }) * centre.post * centre.post;
    }
    return autocovariance(x, lag, [&centre](double v) { return centre.deviation(v); });
}

// The chains' own centres, the within-chain variance W and the pooled estimate var+ of the
// posterior variance, all in the centres' common scaled units.
struct ChainMoments {
    std::vector<Centre> centres;
    double meanVar = 0.0;
    double varPlus = 0.0;
};

std::optional<ChainMoments> chainMoments(ChainSet chains)
{
    if (chains.empty() || chains[0].size() < 4)
        return std::nullopt;
    const std::size_t n = chains[0].size();
    const double dn = static_cast<double>(n);
    ChainMoments moments;
    // Centred exactly and scaled alike: draws far from 0 compared with their spread would
    // lose the spread's digits about a mean rounded to a double, and every autocovariance
    // with them; spreads from 1e154 up would overflow in their squares, and tiny ones
    // underflow.
    double pre = 1.0;
    for (std::span<const double> chain : chains) {
        if (chain.size() != n)
            return std::nullopt;
        pre = std::min(pre, preScaleFor(chain));
    }
    double largest = 0.0;
    for (std::span<const double> chain : chains) {
        moments.centres.push_back(centreOf(chain, pre));
        largest = std::max(largest, moments.centres.back().largest);
    }
    // The largest deviation of all chains to [1, 2), the mean of a chain's deviations within.
    const double post = std::isfinite(largest) && largest > 0.0 ? std::ldexp(1.0, -std::ilogb(largest)) : 1.0;
    double sumVar = 0.0;
    for (std::size_t c = 0; c < chains.size(); ++c) {
        moments.centres[c] = withPostScale(moments.centres[c], post);
        const double var = autocovariance(chains[c], moments.centres[c], 0) * dn / (dn - 1.0);
        if (!std::isfinite(var) || !(var > 0.0))
            return std::nullopt;
        sumVar += var;
    }
    const double m = static_cast<double>(chains.size());
    moments.meanVar = sumVar / m;
    moments.varPlus = moments.meanVar * (dn - 1.0) / dn;
    if (chains.size() > 1) {
        // The chain means relative to the first chain's, from their double-doubles: they
        // differ by less than the draws' own rounding far from 0.
        const Centre& origin = moments.centres[0];
        std::vector<double> offsets;
        for (const Centre& c : moments.centres)
            offsets.push_back(((c.hi - origin.hi) + (c.lo - origin.lo)) * post);
        double sum = 0.0;
        for (double v : offsets)
            sum += v;
        const double grand = sum / m;
        double squares = 0.0;
        for (double v : offsets)
            squares += (v - grand) * (v - grand);
        moments.varPlus += squares / (m - 1.0);
    }
    return moments;
}

// Consecutive equal draws of one chain, which a Metropolis chain has wherever it rejected:
// the value, where the run starts in the pooled draws (the chains laid one after another)
// and how long it is. Sorting runs instead of draws sorts less than half as many items.
struct Run {
    double value;
    std::uint32_t first;
    std::uint32_t count;
};

bool byValue(const Run& a, const Run& b) noexcept
{
    return a.value < b.value;
}

// The runs of the pooled draws in ascending order of value. Each chain is sorted on a
// thread of its own and the sorted chains are merged.
std::vector<Run> sortedPool(ChainSet chains)
{
    std::vector<Run> pool;
    std::vector<std::size_t> bounds{0};
    std::uint32_t index = 0;
    for (std::span<const double> chain : chains) {
        for (std::size_t i = 0; i < chain.size(); ++index) {
            std::size_t j = i + 1;
            while (j < chain.size() && chain[j] == chain[i])
                ++j;
            pool.push_back({chain[i], index, static_cast<std::uint32_t>(j - i)});
            index += static_cast<std::uint32_t>(j - i - 1);
            i = j;
        }
        bounds.push_back(pool.size());
    }
    const auto at = [&](std::size_t c) {
        return pool.begin() + static_cast<std::ptrdiff_t>(bounds[std::min(c, chains.size())]);
    };

    parallelFor(chains.size(), [&](std::size_t c) { std::sort(at(c), at(c + 1), byValue); });
    for (std::size_t width = 1; width < chains.size(); width *= 2) {
        for (std::size_t c = 0; c + width < chains.size(); c += 2 * width)
            std::inplace_merge(at(c), at(c + width), at(c + 2 * width), byValue);
    }
    return pool;
}

// |x - centre| of the sorted runs, in ascending order: the two sides of the centre merged
// outwards instead of sorted again. Rounding keeps each side's distances monotone.
std::vector<Run> foldedPool(const std::vector<Run>& sorted, double centre)
{
    const auto above = std::upper_bound(sorted.begin(), sorted.end(), centre,
                                        [](double c, const Run& r) { return c < r.value; });
    auto low = std::make_reverse_iterator(above);
    auto high = above;
    std::vector<Run> folded;
    folded.reserve(sorted.size());
    while (low != sorted.rend() || high != sorted.end()) {
        const bool takeLow = high == sorted.end() ||
                             (low != sorted.rend() && centre - low->value <= high->value - centre);
        const Run& r = takeLow ? *low++ : *high++;
        folded.push_back({std::fabs(r.value - centre), r.first, r.count});
    }
    return folded;
}

// Without promotion to long double: the scores need no more than double precision, and
// the long double inverse error function would take most of the diagnostics' time.
using NormalDistribution = boost::math::normal_distribution<
    double, boost::math::policies::policy<boost::math::policies::promote_double<false>>>;

std::vector<double> normalScores(const std::vector<Run>& sorted, std::size_t draws)
{
    const NormalDistribution normal;
    const double denominator = static_cast<double>(draws) + 0.25;
    std::vector<double> z(draws);
    std::size_t below = 0; // draws of smaller value
    for (std::size_t i = 0; i < sorted.size();) {
        std::size_t j = i;
        std::size_t tied = 0;
        for (; j < sorted.size() && sorted[j].value == sorted[i].value; ++j)
            tied += sorted[j].count;
        // Ranks below + 1 to below + tied share their average.
        const double rank = static_cast<double>(below) + static_cast<double>(tied + 1) / 2.0;
        const double score = boost::math::quantile(normal, (rank - 0.375) / denominator);
        for (std::size_t k = i; k < j; ++k)
            std::fill_n(z.begin() + sorted[k].first, sorted[k].count, score);
        below += tied;
        i = j;
    }
    return z;
}

std::vector<double> valuesOf(const std::vector<Run>& pool, std::size_t draws)
{
    std::vector<double> values;
    values.reserve(draws);
    for (const Run& r : pool)
        values.insert(values.end(), r.count, r.value);
    return values;
}

std::size_t drawCount(ChainSet chains)
{
    std::size_t n = 0;
    for (std::span<const double> chain : chains)
        n += chain.size();
    return n;
}

double splitEss(std::span<const double> flat, std::size_t chainCount)
{
    const auto chains = chainsOf(flat, chainCount);
    return effectiveSampleSize(splitInHalves(chains));
}

double splitRhat(std::span<const double> flat, std::size_t chainCount)
{
    const auto chains = chainsOf(flat, chainCount);
    return potentialScaleReduction(splitInHalves(chains));
}

} // namespace

double effectiveSampleSize(ChainSet chains)
{
    const std::optional<ChainMoments> moments = chainMoments(chains);
    if (!moments)
        return notANumber;
    const std::size_t n = chains[0].size();
    const auto rhoAt = [&](std::size_t lag) {
        double sum = 0.0;
        for (std::size_t c = 0; c < chains.size(); ++c)
            sum += autocovariance(chains[c], moments->centres[c], lag);
        const double meanAcov = sum / static_cast<double>(chains.size());
        return 1.0 - (moments->meanVar - meanAcov) / moments->varPlus;
    };

    // Autocorrelations in pairs up to the first pair whose sum is not positive.
    std::vector<double> rho(n + 1, 0.0);
    rho[0] = 1.0;
    rho[1] = rhoAt(1);
    double even = rho[0];
    double odd = rho[1];
    std::size_t t = 0;
    while (t + 5 < n && even + odd > 0.0) {
        t += 2;
        even = rhoAt(t);
        odd = rhoAt(t + 1);
        if (even + odd >= 0.0) {
            rho[t] = even;
            rho[t + 1] = odd;
        }
    }
    const std::size_t maxT = t;
    // The last even lag, counted once, improves the estimate for antithetic chains.
    if (even > 0.0)
        rho[maxT] = even;
    // Geyer's initial monotone sequence: no pair sum above the one before it.
    for (std::size_t s = 2; s + 2 <= maxT; s += 2) {
        if (rho[s] + rho[s + 1] > rho[s - 2] + rho[s - 1]) {
            rho[s] = (rho[s - 2] + rho[s - 1]) / 2.0;
            rho[s + 1] = rho[s];
        }
    }
    double sum = 0.0;
    for (std::size_t lag = 0; lag < maxT; ++lag)
        sum += rho[lag];
    const double draws = static_cast<double>(chains.size() * n);
    const double tau = std::max(-1.0 + 2.0 * sum + rho[maxT], 1.0 / std::log10(draws));
    return draws / tau;
}

double potentialScaleReduction(ChainSet chains)
{
    const std::optional<ChainMoments> moments = chainMoments(chains);
    if (!moments)
        return notANumber;
    return std::sqrt(moments->varPlus / moments->meanVar);
}

std::vector<std::span<const double>> splitInHalves(ChainSet chains)
{
    std::vector<std::span<const double>> halves;
    for (std::span<const double> chain : chains) {
        const std::size_t half = chain.size() / 2;
        halves.push_back(chain.first(half));
        halves.push_back(chain.last(half));
    }
    return halves;
}

std::vector<double> rankNormalised(ChainSet chains)
{
    return normalScores(sortedPool(chains), drawCount(chains));
}

std::vector<double> indicatorAtMost(ChainSet chains, double threshold)
{
    std::vector<double> indicator;
    indicator.reserve(drawCount(chains));
    for (std::span<const double> chain : chains) {
        for (double v : chain)
            indicator.push_back(v <= threshold ? 1.0 : 0.0);
    }
    return indicator;
}

std::vector<std::span<const double>> chainsOf(std::span<const double> flat, std::size_t chainCount)
{
    std::vector<std::span<const double>> chains;
    const std::size_t length = chainCount == 0 ? 0 : flat.size() / chainCount;
    for (std::size_t c = 0; c < chainCount; ++c)
        chains.push_back(flat.subspan(c * length, length));
    return chains;
}

double interpolatedQuantile(std::span<const double> sorted, double p)
{
    if (sorted.empty())
        return notANumber;
    const double h = (static_cast<double>(sorted.size()) - 1.0) * p;
    const auto below = static_cast<std::size_t>(std::floor(h));
    if (below + 1 >= sorted.size())
        return sorted.back();
    return sorted[below] + (h - static_cast<double>(below)) * (sorted[below + 1] - sorted[below]);
}

ConvergenceDiagnostics convergenceDiagnostics(ChainSet chains)
{
    const std::size_t k = chains.size();
    const std::size_t draws = drawCount(chains);
    const std::vector<Run> pool = sortedPool(chains);
    const std::vector<double> sorted = valuesOf(pool, draws);

    // Three independent parts at the same time.
    struct Pair {
        double first;
        double second;
    };
    Pair bulkResult{};
    double foldedRhat = 0.0;
    double lowTail = 0.0;
    double highTail = 0.0;
    parallelInvoke(
        [&] {
            const std::vector<double> z = normalScores(pool, draws);
            bulkResult = Pair{splitEss(z, k), splitRhat(z, k)};
        },
        [&] {
            const double median = interpolatedQuantile(sorted, 0.5);
            foldedRhat = splitRhat(normalScores(foldedPool(pool, median), draws), k);
        },
        [&] {
            lowTail = splitEss(indicatorAtMost(chains, interpolatedQuantile(sorted, 0.05)), k);
            highTail = splitEss(indicatorAtMost(chains, interpolatedQuantile(sorted, 0.95)), k);
        });

    ConvergenceDiagnostics d;
    d.essBulk = bulkResult.first;
    d.essTail = std::isnan(lowTail) || std::isnan(highTail) ? notANumber : std::min(lowTail, highTail);
    const double bulkRhat = bulkResult.second;
    d.rhat = std::isnan(bulkRhat) || std::isnan(foldedRhat) ? notANumber : std::max(bulkRhat, foldedRhat);
    return d;
}

} // namespace Korvane
