#pragma once

#include "analysis/regional_symbols.h"
#include "graphs/picture.h"

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Korvane {

// What differs between the graph of mu and the graph of sgm.
struct GraphKind {
    std::string_view parameter;   // "mu" / "sgm", as in the report's graph blocks
    std::string_view windowTitle; // "GraphMu" / "GraphSgm"
    std::string_view titlePrefix; // "Mod(mu) = " / "Mod(sgm) = "
};
inline constexpr GraphKind graphMu{"mu", "GraphMu", "Mod(mu) = "};
inline constexpr GraphKind graphSgm{"sgm", "GraphSgm", "Mod(sgm) = "};

// A kernel width or sample that gives no usable picture; the message says why.
class DrawingRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr int gridIntervals = 1000; // 1001 grid points

// The plot frame of a picture of pw x ph pixels and the mapping of frame fractions to pixels.
struct GraphGeometry {
    int pw = 0, ph = 0;
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;

    GraphGeometry(int pictureWidth, int pictureHeight) noexcept;
    int xpos(double t) const noexcept;
    int ypos(double u) const noexcept;
};

// Everything a drawing computes before it touches the picture.
struct GraphPlot {
    double a = 0, b = 0;      // smallest and largest sample
    double kernelWidth = 0;   // h as read from the text
    std::vector<double> density; // D[0..1000]
    double scale = 0;         // Y = M * 1.1
    double mode = 0;          // m
    double lower = 0, upper = 0; // 95% interval from the sample
};

// The default kernel width text: range / 50 with "F3", or in the general format when
// "F3" would show zero.
std::string defaultKernelWidthText(std::span<const double> sortedSamples,
                                   const RegionalSymbols& symbols = RegionalSymbols::user());

// Reads the kernel width and computes the densities, mode and interval of a sorted
// sample. Throws DrawingRefused for a width that is no positive number, a width so small
// that every density is 0, or a sample whose values are all equal. The densities are
// shared among at most `threads` threads (0: the run's budget); they are the same for every
// thread count.
GraphPlot computeGraph(std::span<const double> sortedSamples, std::string_view kernelWidthText,
                       const RegionalSymbols& symbols = RegionalSymbols::user(),
                       unsigned threads = 0);

// Paints a computed graph: white background, frame, curve, title, ticks and labels.
void paintGraph(Picture& picture, const GraphKind& kind, const GraphPlot& plot,
                const RegionalSymbols& symbols = RegionalSymbols::user());

} // namespace Korvane
