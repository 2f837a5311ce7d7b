#include "common/parallel_sort.h"

#include <algorithm>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace Korvane {

namespace {

// Below this many values a piece is sorted sooner than a thread is started for it.
constexpr std::size_t smallestPiece = 4096;

// work(0) .. work(count - 1), each on a thread of its own but the first, which runs here.
template <typename Work>
void runEach(std::size_t count, const Work& work)
{
    std::vector<std::jthread> helpers;
    helpers.reserve(count);
    std::size_t started = 1;
    try {
        for (; started < count; ++started)
            helpers.emplace_back(work, started);
    } catch (const std::system_error&) {
        // No more threads: the rest is done here.
    }
    work(std::size_t{0});
    for (std::size_t i = started; i < count; ++i)
        work(i);
}

} // namespace

void parallelSort(std::span<double> values, unsigned threads)
{
    const std::size_t n = values.size();
    const std::size_t pieces = std::clamp<std::size_t>(n / smallestPiece, 1, std::max(threads, 1u));
    if (pieces == 1) {
        std::sort(values.begin(), values.end());
        return;
    }
    // Run i is values[bounds[i]] up to values[bounds[i + 1]].
    std::vector<std::size_t> bounds(pieces + 1);
    for (std::size_t i = 0; i <= pieces; ++i)
        bounds[i] = n * i / pieces;
    runEach(pieces, [&](std::size_t i) {
        std::sort(values.begin() + static_cast<std::ptrdiff_t>(bounds[i]),
                  values.begin() + static_cast<std::ptrdiff_t>(bounds[i + 1]));
    });

    std::vector<double> buffer(n);
    double* from = values.data();
    double* to = buffer.data();
    while (bounds.size() > 2) {
        const std::size_t runs = bounds.size() - 1;
        runEach((runs + 1) / 2, [&](std::size_t pair) {
            const std::size_t first = bounds[2 * pair];
            const std::size_t middle = bounds[std::min(2 * pair + 1, runs)];
            const std::size_t last = bounds[std::min(2 * pair + 2, runs)];
            std::merge(from + first, from + middle, from + middle, from + last, to + first);
        });
        std::vector<std::size_t> merged;
        for (std::size_t i = 0; i < bounds.size(); i += 2)
            merged.push_back(bounds[i]);
        if (merged.back() != n)
            merged.push_back(n);
        bounds = std::move(merged);
        std::swap(from, to);
    }
    if (from != values.data())
        std::copy(from, from + n, values.data());
}

} // namespace Korvane
