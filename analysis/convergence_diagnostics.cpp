/*
 * Measures how well several Markov chains of one parameter agree and how many independent draws
 * they are worth. convergenceDiagnostics pools and sorts the draws, turns them into normal scores
 * or 0/1 indicators in one flat vector, cuts that vector back into chains, halves each chain and
 * passes the halves to effectiveSampleSize or potentialScaleReduction. Both rest on chainMoments,
 * whose refusal reaches the caller as NaN, not as an exception. The spans made on the way are
 * views, so the flat vector must outlive them, and the cutting needs chains of equal length.
 */
#include "analysis/convergence_diagnostics.h"

#include <boost/math/distributions/normal.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <optional>

namespace Korvane {

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// (1 / N) sum of d[i] d[i + lag]: four partial sums, so that the loop vectorises without
// reassociation by the compiler.
double autocovariance(std::span<const double> d, std::size_t lag) noexcept
{
    // lag must not exceed d.size(), or the unsigned difference wraps around; effectiveSampleSize
    // goes no further than lag n - 3.
    const std::size_t count = d.size() - lag;
    double acc[4] = {0.0, 0.0, 0.0, 0.0};
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        for (std::size_t k = 0; k < 4; ++k)
            acc[k] += d[i + k] * d[i + k + lag];
    }
    for (; i < count; ++i)
        acc[0] += d[i] * d[i + lag];
    // The divisor is N at every lag, not the N - lag terms summed, which damps the noisy estimates
    // at long lags.
    return ((acc[0] + acc[1]) + (acc[2] + acc[3])) / static_cast<double>(d.size());
}

// The chains centred on their own means, with the within-chain variance W and the
// pooled estimate var+ of the posterior variance.
struct ChainMoments {
    std::vector<std::vector<double>> centred;
    double meanVar = 0.0;
    double varPlus = 0.0;
};

// Gives nothing when there is no chain, when chains have fewer than 4 draws or differ in length,
// or when even one of them is constant or not finite, because the callers divide by these
// variances.
std::optional<ChainMoments> chainMoments(ChainSet chains)
{
    if (chains.empty() || chains[0].size() < 4)
        return std::nullopt;
    const std::size_t n = chains[0].size();
    const double dn = static_cast<double>(n);
    ChainMoments moments;
    std::vector<double> chainMeans;
    double sumVar = 0.0;
    for (std::span<const double> chain : chains) {
        if (chain.size() != n)
            return std::nullopt;
        double sum = 0.0;
        for (double v : chain)
            sum += v;
        const double mean = sum / dn;
        std::vector<double> d(chain.begin(), chain.end());
        for (double& v : d)
            v -= mean;
        // autocovariance divides by n, so this restores the divisor n - 1: deviations -1.5, -0.5,
        // 0.5, 1.5 give 5 / 4 = 1.25, then 1.25 * 4 / 3 = 1.67.
        const double var = autocovariance(d, 0) * dn / (dn - 1.0);
        if (!std::isfinite(var) || !(var > 0.0))
            return std::nullopt;
        chainMeans.push_back(mean);
        sumVar += var;
        moments.centred.push_back(std::move(d));
    }
    const double m = static_cast<double>(chains.size());
    moments.meanVar = sumVar / m;
    moments.varPlus = moments.meanVar * (dn - 1.0) / dn;
    if (chains.size() > 1) {
        double sum = 0.0;
        for (double v : chainMeans)
            sum += v;
        const double grand = sum / m;
        double squares = 0.0;
        for (double v : chainMeans)
            squares += (v - grand) * (v - grand);
        // The variance of the chain means is already the between-chain variance over n, so it is
        // added as it stands. A single chain has no such term, which leaves var+ a little below W.
        moments.varPlus += squares / (m - 1.0);
    }
    return moments;
}

// The pooled draws, the chains one after another, and the order that sorts them.
struct Pooled {
    std::vector<double> values;
    std::vector<std::uint32_t> order;
};

Pooled pooled(ChainSet chains)
{
    Pooled p;
    for (std::span<const double> chain : chains)
        p.values.insert(p.values.end(), chain.begin(), chain.end());
    p.order.resize(p.values.size());
    std::iota(p.order.begin(), p.order.end(), 0u);
    std::sort(p.order.begin(), p.order.end(),
              [&v = p.values](std::uint32_t a, std::uint32_t b) { return v[a] < v[b]; });
    return p;
}

// A draw of rank r among S gets the normal quantile of (r - 0.375) / (S + 0.25), stored at its
// original position. The offsets keep the probability strictly between 0 and 1, so the extremes
// stay finite. For 1, 2, 2, 5 the twos share rank 2.5 and get 2.125 / 4.25 = 0.5, score 0; the
// ends get about -1.05 and 1.05.
std::vector<double> normalScores(const std::vector<double>& values,
                                 const std::vector<std::uint32_t>& order)
{
    const boost::math::normal_distribution<double> normal;
    const std::size_t s = values.size();
    const double denominator = static_cast<double>(s) + 0.25;
    std::vector<double> z(s);
    for (std::size_t i = 0; i < s;) {
        std::size_t j = i + 1;
        while (j < s && values[order[j]] == values[order[i]])
            ++j;
        // Ranks i + 1 to j share their average.
        const double rank = (static_cast<double>(i + 1) + static_cast<double>(j)) / 2.0;
        const double score = boost::math::quantile(normal, (rank - 0.375) / denominator);
        for (std::size_t k = i; k < j; ++k)
            z[order[k]] = score;
        i = j;
    }
    return z;
}

double sortedQuantile(const Pooled& p, double q)
{
    std::vector<double> sorted(p.order.size());
    for (std::size_t i = 0; i < sorted.size(); ++i)
        sorted[i] = p.values[p.order[i]];
    return interpolatedQuantile(sorted, q);
}

double splitEss(std::span<const double> flat, std::size_t chainCount)
{
    const auto chains = chainsOf(flat, chainCount);
    return effectiveSampleSize(splitInHalves(chains));
}

double splitRhat(std::span<const double> flat, std::size_t chainCount)
{
    const auto chains = chainsOf(flat, chainCount);
    // Halving makes a drift within one chain show up as a difference between two.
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
        for (const std::vector<double>& d : moments->centred)
            sum += autocovariance(d, lag);
        const double meanAcov = sum / static_cast<double>(chains.size());
        return 1.0 - (moments->meanVar - meanAcov) / moments->varPlus;
    };

    // Autocorrelations in pairs up to the first pair whose sum is not positive.
    std::vector<double> rho(n + 1, 0.0);
    // Set to 1 by definition: rhoAt(0) would fall slightly short, since autocovariance divides by
    // n and W by n - 1.
    rho[0] = 1.0;
    rho[1] = rhoAt(1);
    double even = rho[0];
    double odd = rho[1];
    std::size_t t = 0;
    // The bound keeps the next pair, lags t + 2 and t + 3, inside the series. With n of 4 or 5 the
    // loop does not run and tau falls to its floor.
    while (t + 5 < n && even + odd > 0.0) {
        t += 2;
        even = rhoAt(t);
        odd = rhoAt(t + 1);
        if (even + odd >= 0.0) {
            rho[t] = even;
            rho[t + 1] = odd;
        }
    }
    // A pair with a negative sum was not stored, so its entries are still 0 here.
    const std::size_t maxT = t;
    // The last even lag, counted once, improves the estimate for antithetic chains.
    if (even > 0.0)
        rho[maxT] = even;
    // Geyer's initial monotone sequence: no pair sum above the one before it.
    for (std::size_t s = 2; s + 2 <= maxT; s += 2) {
        if (rho[s] + rho[s + 1] > rho[s - 2] + rho[s - 1]) {
            // Both lags take half the earlier pair's sum, so pair sums 1.5, 0.3, 0.5 become 1.5,
            // 0.3, 0.3. The pair at maxT is left as it is.
            rho[s] = (rho[s - 2] + rho[s - 1]) / 2.0;
            rho[s + 1] = rho[s];
        }
    }
    double sum = 0.0;
    for (std::size_t lag = 0; lag < maxT; ++lag)
        sum += rho[lag];
    const double draws = static_cast<double>(chains.size() * n);
    // Autocorrelations 1, 0.5, 0.2, 0.1 followed by a negative pair give tau = -1 + 2 * 1.8 = 2.6.
    // The floor keeps negative autocorrelation from driving tau to 0 or below and caps the result
    // at draws * log10(draws), 3000 for 1000 draws.
    const double tau = std::max(-1.0 + 2.0 * sum + rho[maxT], 1.0 / std::log10(draws));
    return draws / tau;
}

double potentialScaleReduction(ChainSet chains)
{
    const std::optional<ChainMoments> moments = chainMoments(chains);
    if (!moments)
        return notANumber;
    // Chains with equal means give sqrt((n - 1) / n), just under 1; differing means raise it.
    return std::sqrt(moments->varPlus / moments->meanVar);
}

std::vector<std::span<const double>> splitInHalves(ChainSet chains)
{
    std::vector<std::span<const double>> halves;
    for (std::span<const double> chain : chains) {
        // An odd length loses its middle draw: 5 draws give the first 2 and the last 2.
        const std::size_t half = chain.size() / 2;
        halves.push_back(chain.first(half));
        halves.push_back(chain.last(half));
    }
    return halves;
}

std::vector<double> rankNormalised(ChainSet chains)
{
    const Pooled p = pooled(chains);
    return normalScores(p.values, p.order);
}

std::vector<double> indicatorAtMost(ChainSet chains, double threshold)
{
    std::vector<double> indicator;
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
    // The positions run from 0 to N - 1 as p runs from 0 to 1: 4 values at p = 0.5 give h = 1.5,
    // halfway between elements 1 and 2.
    const double h = (static_cast<double>(sorted.size()) - 1.0) * p;
    const auto below = static_cast<std::size_t>(std::floor(h));
    if (below + 1 >= sorted.size())
        return sorted.back();
    return sorted[below] + (h - static_cast<double>(below)) * (sorted[below + 1] - sorted[below]);
}

ConvergenceDiagnostics convergenceDiagnostics(ChainSet chains)
{
    const std::size_t k = chains.size();
    const Pooled p = pooled(chains);
    const std::vector<double> z = normalScores(p.values, p.order);

    const double median = sortedQuantile(p, 0.5);
    std::vector<double> folded(p.values.size());
    // Folding about the median turns a difference in spread into one of location, so that R-hat
    // also reacts to chains with the same centre but different widths.
    for (std::size_t i = 0; i < folded.size(); ++i)
        folded[i] = std::fabs(p.values[i] - median);
    // One chain is enough here because ranks are taken over the pool; splitRhat cuts the scores
    // into k chains again.
    const std::vector<double> zFolded = rankNormalised(chainsOf(folded, 1));

    ConvergenceDiagnostics d;
    d.essBulk = splitEss(z, k);
    // A half whose draws all lie on one side of the threshold gives a constant indicator, and the
    // tail size is then NaN.
    const double lowTail = splitEss(indicatorAtMost(chains, sortedQuantile(p, 0.05)), k);
    const double highTail = splitEss(indicatorAtMost(chains, sortedQuantile(p, 0.95)), k);
    // Tested explicitly because std::min and std::max may return the other operand when one is
    // NaN, hiding the failure.
    d.essTail = std::isnan(lowTail) || std::isnan(highTail) ? notANumber : std::min(lowTail, highTail);
    const double bulkRhat = splitRhat(z, k);
    const double foldedRhat = splitRhat(zFolded, k);
    d.rhat = std::isnan(bulkRhat) || std::isnan(foldedRhat) ? notANumber : std::max(bulkRhat, foldedRhat);
    return d;
}

} // namespace Korvane
