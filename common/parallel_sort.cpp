#include "common/parallel_sort.h"

#include "common/qsort.h"
#include "common/scheduler.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace Korvane {

namespace {

// Below this many values per thread a thread costs more than it saves.
constexpr std::size_t valuesPerThread = 4096;
// Buckets per thread: the middle of a posterior holds more values than its tails.
constexpr std::size_t bucketsPerThread = 8;

} // namespace

std::vector<double> parallelSorted(std::span<const double> values, unsigned threads)
{
    std::vector<double> sorted(values.begin(), values.end());
    const std::size_t n = values.size();
    const std::size_t workers =
        std::clamp<std::size_t>(n / valuesPerThread, 1, threads == 0 ? threadBudget() : threads);
    const auto [smallest, largest] = std::minmax_element(values.begin(), values.end());
    const double range = n == 0 ? 0.0 : *largest - *smallest;
    const std::size_t buckets = workers * bucketsPerThread;
    const double perUnit = static_cast<double>(buckets) / range;
    // One thread, all values equal, or a spread that buckets cannot divide.
    if (workers == 1 || !(range > 0.0) || !std::isfinite(range) || !std::isfinite(perUnit)) {
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }

    // The bucket of v never decreases as v grows: a subtraction, a division and a product
    // of non-negative doubles are monotonic, and so is truncation. The sorted buckets one
    // after the other are therefore the sorted values.
    const double low = *smallest;
    const auto bucketOf = [&](double v) {
        return std::min(buckets - 1, static_cast<std::size_t>((v - low) * perUnit));
    };
    std::vector<std::size_t> start(buckets + 1, 0);
    for (const double v : values)
        ++start[bucketOf(v) + 1];
    for (std::size_t b = 1; b <= buckets; ++b)
        start[b] += start[b - 1];
    std::vector<std::size_t> next(start.begin(), start.end() - 1);
    for (const double v : values)
        sorted[next[bucketOf(v)]++] = v;

    // A worker that is done takes the next bucket.
    parallelFor(buckets, [&](std::size_t b) {
        std::sort(sorted.begin() + static_cast<std::ptrdiff_t>(start[b]),
                  sorted.begin() + static_cast<std::ptrdiff_t>(start[b + 1]));
    });
    return sorted;
}

void sortDraws(std::vector<double>& draws)
{
    bool negativeZero = false;
    bool positiveZero = false;
    for (const double v : draws) {
        if (v == 0.0)
            (std::signbit(v) ? negativeZero : positiveZero) = true;
    }
    if (negativeZero && positiveZero)
        cmmn::qSort(draws, 0, static_cast<int>(draws.size()) - 1);
    else
        draws = parallelSorted(draws);
}

} // namespace Korvane
