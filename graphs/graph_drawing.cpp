/*
 * Turns an ascending sample and a kernel width typed as text into a density curve, and paints it.
 * computeGraph does the checking and the arithmetic and throws DrawingRefused before any picture
 * is involved, so a refusal leaves nothing half drawn. paintGraph only reads the finished
 * GraphPlot, so one plot can be painted into pictures of different sizes. Positions on the picture
 * go through GraphGeometry, which maps fractions of the plot frame to pixels. Callers must pass
 * the sample sorted, because its ends serve as minimum and maximum and the interval is picked by
 * index.
 */
#include "graphs/graph_drawing.h"

#include "analysis/number_format.h"
#include "analysis/number_parse.h"
#include "common/message_text.h"
#include "graphs/density_grid.h"

#include <cmath>
#include <cstddef>
#include <limits>

namespace Korvane {

namespace {

// Truncation toward zero, made total: out of range or NaN gives INT_MIN, as the processor's
// own conversion does, instead of undefined behaviour.
int truncToInt(double v) noexcept
{
    constexpr double lowest = static_cast<double>(std::numeric_limits<int>::min());
    constexpr double beyond = -lowest; // 2^31
    // The lower bound is one less than INT_MIN because truncation brings -2147483648.5 back into
    // range. NaN fails both comparisons, so the negated test catches it too.
    if (!(v > lowest - 1.0 && v < beyond))
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

// The quotes keep an empty entry visible in a message, as "".
std::string quoted(std::string_view text)
{
    std::string q = "\"";
    q += text;
    q += '"';
    return q;
}

// Malformed text gets its own message; any other failed status shares one with infinity and NaN.
// Zero is refused as well, since the densities are divided by the width.
double readKernelWidth(std::string_view text, const RegionalSymbols& symbols)
{
    const ParsedNumber parsed = parseNumber(text, symbols);
    if (parsed.status == ParseStatus::malformed)
        throw DrawingRefused(fillMessage(translate("The kernel width %1 is not a number."), {quoted(text)}));
    if (parsed.status != ParseStatus::ok || !std::isfinite(parsed.value))
        throw DrawingRefused(fillMessage(translate("The kernel width %1 is not a finite number."), {quoted(text)}));
    if (!(parsed.value > 0.0))
        throw DrawingRefused(fillMessage(translate("The kernel width %1 must be greater than 0."), {quoted(text)}));
    return parsed.value;
}

} // namespace

// Pixel rows grow downwards, so y0, the bottom of the frame, is larger than y1, the top. A picture
// of 1000 x 800 has its frame from 100 to 900 across and from 80 to 680 down.
GraphGeometry::GraphGeometry(int pictureWidth, int pictureHeight) noexcept
    : pw(pictureWidth), ph(pictureHeight),
      x0(static_cast<double>(pictureWidth) * 0.1), x1(static_cast<double>(pictureWidth) * 0.9),
      y0(static_cast<double>(pictureHeight) * 0.85), y1(static_cast<double>(pictureHeight) * 0.1)
{
}

int GraphGeometry::xpos(double t) const noexcept { return truncToInt((x1 - x0) * t + x0); }

// Fractions outside 0 to 1 are allowed: the title lies above the frame at 1.1, the ticks and
// labels below it at negative values.
int GraphGeometry::ypos(double u) const noexcept { return truncToInt(y0 - (y0 - y1) * u); }

std::string defaultKernelWidthText(std::span<const double> sortedSamples,
                                   const RegionalSymbols& symbols)
{
    if (sortedSamples.empty())
        return formatGeneral(0.0, symbols);
    const double width = (sortedSamples.back() - sortedSamples.front()) / 50.0;
    std::string text = formatFixed(width, 3, symbols);
    // Below a range of 0.025 three decimals show zero, which could not be drawn; data in
    // small units get a usable width in the general format instead.
    const ParsedNumber readBack = parseNumber(text, symbols);
    // A range of 0.02 gives the width 0.0004, which reads back as zero from "0.000" and is
    // therefore written again in the general format.
    if (readBack && readBack.value == 0.0)
        text = formatGeneral(width, symbols);
    return text;
}

GraphPlot computeGraph(std::span<const double> sortedSamples, std::string_view kernelWidthText,
                       const RegionalSymbols& symbols, unsigned threads)
{
    if (sortedSamples.empty())
        throw DrawingRefused(translate("There are no sample values to draw."));
    if (sortedSamples.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw DrawingRefused(translate("There are too many sample values to draw."));

    GraphPlot plot;
    // Read before the range is examined, so a bad width is reported first even when all sample
    // values are equal.
    plot.kernelWidth = readKernelWidth(kernelWidthText, symbols);
    plot.a = sortedSamples.front();
    plot.b = sortedSamples.back();
    const double a = plot.a;
    const double w = plot.b - plot.a;
    // paintGraph divides by this range, so zero must not get past here.
    if (w == 0.0)
        throw DrawingRefused(fillMessage(translate("All sample values are equal (%1), so there is no density to draw."),
                                         {formatGeneral(a, symbols)}));
    // Finite ends can still overflow: from -1e308 to 1e308 the difference is infinite.
    if (!std::isfinite(w))
        throw DrawingRefused(translate("The range of the sample values is not finite, so there is no "
                                       "density to draw."));

    plot.density = densityGrid(sortedSamples, plot.kernelWidth, threads);
    const std::vector<double>& D = plot.density;

    double M = D[0];
    for (std::size_t i = 1; i < D.size(); ++i)
        if (D[i] > M)
            M = D[i];
    // The extra tenth leaves headroom: the peak is drawn at 1 / 1.1, about 0.91 of the frame
    // height.
    plot.scale = M * 1.1;
    // The first grid point lies on a sample, so every density is 0 only when the divisor
    // N * h overflows.
    if (M == 0.0)
        throw DrawingRefused(fillMessage(translate("The kernel width %1 is so large that every density is 0; "
                                                   "choose a smaller width."),
                                         {quoted(kernelWidthText)}));
    // Testing the scale instead of M also catches a finite M that overflows when multiplied by
    // 1.1.
    if (!std::isfinite(plot.scale))
        throw DrawingRefused(fillMessage(translate("The kernel width %1 is so small that the densities are not "
                                                   "finite; choose a larger width."),
                                         {quoted(kernelWidthText)}));

    // The strict comparison keeps the first of several equal maxima, so a flat peak reports its
    // leftmost grid point.
    std::size_t k = 0;
    for (std::size_t i = 0; i < D.size(); ++i)
        if (D[i] > D[k])
            k = i;
    // Divided first, unlike the grid points: the mode is reported with these last bits.
    plot.mode = (static_cast<double>(k) / 1000.0) * w + a;

    const double n = static_cast<double>(sortedSamples.size());
    // The product is truncated to a zero-based index: 1000 values give indices 25 and 975. Both
    // factors are below 1, so the index stays inside the sample.
    plot.lower = sortedSamples[static_cast<std::size_t>(n * 0.025)];
    plot.upper = sortedSamples[static_cast<std::size_t>(n * 0.975)];
    return plot;
}

void paintGraph(Picture& picture, const GraphKind& kind, const GraphPlot& plot,
                const RegionalSymbols& symbols)
{
    const GraphGeometry geo(picture.width(), picture.height());
    const double a = plot.a;
    const double w = plot.b - plot.a;

    // Painted first, since it covers the whole picture.
    picture.fillRect(0, 0, geo.pw, geo.ph, white);

    const Pen framePen{black, 3};
    picture.drawRect(framePen, geo.xpos(0.0), geo.ypos(1.0), geo.xpos(1.0) - geo.xpos(0.0),
                     geo.ypos(0.0) - geo.ypos(1.0));

    std::vector<PointI> curve(plot.density.size());
    // The divisor 1000 matches gridIntervals, so the last of the 1001 points falls on the right
    // edge of the frame.
    for (std::size_t i = 0; i < curve.size(); ++i)
        curve[i] = {geo.xpos(static_cast<double>(i) / 1000.0),
                    geo.ypos(plot.density[i] / plot.scale)};
    picture.drawLines(Pen{black, 5}, curve);

    // The font height is 5% of the frame height, about 30 pixels in a picture 800 high, so texts
    // grow with the picture.
    const FontSpec font{"ＭＳ ゴシック", geo.ypos(0.0) - geo.ypos(0.05)};

    std::string title(kind.titlePrefix);
    title += formatFixed(plot.mode, 3, symbols);
    title += "   95%CI = [";
    title += formatFixed(plot.lower, 3, symbols);
    title += ", ";
    title += formatFixed(plot.upper, 3, symbols);
    title += "]";
    // Measured with the same font as it is drawn in, otherwise the title would not be centred on
    // the frame.
    const double titleWidth = picture.textWidth(title, font);
    picture.drawText(title, font, black,
                     static_cast<float>(geo.xpos(0.5) - titleWidth * 0.5),
                     static_cast<float>(geo.ypos(1.1)));

    for (const double v : {plot.lower, plot.upper, plot.mode}) {
        // The three values lie between a and b, so t stays within 0 to 1 and the ticks stay under
        // the frame.
        const double t = (v - a) / w;
        const int x = geo.xpos(t);
        picture.drawLine(framePen, {x, geo.ypos(0.0)}, {x, geo.ypos(-0.02)});
        const std::string label = formatFixed(v, 2, symbols);
        const double labelWidth = picture.textWidth(label, font);
        picture.drawText(label, font, black, static_cast<float>(x - labelWidth * 0.5),
                         static_cast<float>(geo.ypos(-0.03)));
    }
}

} // namespace Korvane
