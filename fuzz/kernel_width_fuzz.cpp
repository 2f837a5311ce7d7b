// Arbitrary bytes as the kernel width text of a graph window, over one of a few posterior
// samples chosen by the first byte. A drawing is either refused with DrawingRefused or gives
// finite densities that equal the literal smoother's, a mode inside the sample's range, and
// picture coordinates inside the picture.
#include "common/k_smoother.h"
#include "graphs/density_grid.h"
#include "graphs/graph_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

std::vector<double> sortedSample(double centre, double spread, int n, int repeats)
{
    std::vector<double> v;
    std::uint64_t state = 88172645463325252u;
    double value = centre;
    for (int i = 0; i < n; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        if (i % repeats == 0)
            value = centre + spread * (static_cast<double>(state >> 11) / 9007199254740992.0 - 0.5);
        v.push_back(value);
    }
    std::sort(v.begin(), v.end());
    return v;
}

const std::vector<std::vector<double>>& samples()
{
    static const std::vector<std::vector<double>> sets{
        sortedSample(52.0, 0.8, 3000, 3),   // a chain with repeated values
        sortedSample(1e-8, 1e-10, 500, 1),  // small units
        sortedSample(1.2e10, 4.0, 500, 2),  // a spread tiny against the mean
        sortedSample(0.0, 1e300, 200, 1),   // huge magnitudes
        {1.0, 1.0, 1.0},                    // all equal: always refused
    };
    return sets;
}

// Checks every coordinate a drawing hands to the picture.
class CheckingPicture : public Korvane::Picture {
public:
    int width() const override { return 640; }
    int height() const override { return 400; }
    void fillRect(int, int, int, int, Korvane::Rgb) override {}
    void drawRect(const Korvane::Pen&, int x, int y, int w, int h) override
    {
        inside(x, y);
        inside(x + w, y + h);
    }
    void drawLine(const Korvane::Pen&, Korvane::PointI from, Korvane::PointI to) override
    {
        inside(from.x, from.y);
        inside(to.x, to.y);
    }
    void drawLines(const Korvane::Pen&, std::span<const Korvane::PointI> points) override
    {
        for (const Korvane::PointI& p : points)
            inside(p.x, p.y);
    }
    double textWidth(std::string_view text, const Korvane::FontSpec& font) override
    {
        return static_cast<double>(text.size() * static_cast<std::size_t>(font.emPixels)) / 2.0;
    }
    void drawText(std::string_view, const Korvane::FontSpec&, Korvane::Rgb, float x, float y) override
    {
        if (!std::isfinite(x) || !std::isfinite(y))
            fail("text at a position that is not finite");
    }

private:
    void inside(int x, int y) const
    {
        if (x < 0 || x > width() || y < 0 || y > height())
            fail("a drawing coordinate lies outside the picture");
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::vector<double>& sample = samples()[data[0] % samples().size()];
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

    Korvane::GraphPlot plot;
    try {
        plot = Korvane::computeGraph(sample, text, Korvane::RegionalSymbols::invariant(), 1);
    } catch (const Korvane::DrawingRefused&) {
        return 0;
    }
    if (plot.density.size() != 1001)
        fail("the grid does not have 1001 points");
    const double w = plot.b - plot.a;
    const int n = static_cast<int>(sample.size());
    for (int i : {0, 1, 499, 500, 999, 1000}) {
        const double d = plot.density[static_cast<std::size_t>(i)];
        if (!std::isfinite(d) || d < 0)
            fail("a density is not a finite non-negative number");
        if (d != cmmn::k_smoother(Korvane::gridPoint(i, plot.a, w), sample, n, plot.kernelWidth))
            fail("the fast grid differs from the literal smoother");
    }
    if (!(plot.mode >= plot.a && plot.mode <= plot.b))
        fail("the mode lies outside the sample's range");
    CheckingPicture picture;
    Korvane::paintGraph(picture, Korvane::graphMu, plot, Korvane::RegionalSymbols::invariant());
    return 0;
}
