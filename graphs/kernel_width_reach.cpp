#include "graphs/kernel_width_reach.h"

#include "graphs/graph_drawing.h"

#include <limits>

namespace Korvane {

KernelWidthReach kernelWidthReach(double width, double range, std::size_t count) noexcept
{
    // The kernel is cut off four widths either side of its sample.
    if (8.0 * width < range / gridIntervals)
        return KernelWidthReach::betweenGridPoints;
    // A kernel falls from 1 by about (d / width)^2 / 2 at a distance d, at most the range
    // away; a sum of `count` terms is rounded by up to count * epsilon of itself.
    const double ratio = range / width;
    if (ratio * ratio / 2.0 <= static_cast<double>(count) * std::numeric_limits<double>::epsilon())
        return KernelWidthReach::flat;
    return KernelWidthReach::shows;
}

} // namespace Korvane
