#pragma once

#include <cstddef>

namespace Korvane {

// Whether a kernel width can show the density of a sample on the graph's grid of 1001 points
// across the sample's range.
enum class KernelWidthReach {
    shows,
    // Each kernel reaches less than a grid spacing across (8 widths), so that the samples
    // fall between the grid points and the curve is a few spikes.
    betweenGridPoints,
    // Across the whole range the kernels change by less than the rounding of a sum of the
    // sample's size, so that the curve is flat within rounding.
    flat,
};

// `range` is the largest sample less the smallest, `count` the sample's size; the width and
// the range are positive and finite.
KernelWidthReach kernelWidthReach(double width, double range, std::size_t count) noexcept;

} // namespace Korvane
