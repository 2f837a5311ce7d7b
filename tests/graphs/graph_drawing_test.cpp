/*
 * Covers the way from samples to drawn graph: the default kernel width as text, computeGraph
 * turning samples and that text into a GraphPlot, and paintGraph drawing the plot. Painting goes
 * to a RecordingPicture that keeps the calls in order, so positions, pens and texts can be
 * compared exactly. A hand-made triangular plot keeps the painting tests independent of the
 * density computation, and the remaining tests look at the computed numbers and the refusals.
 */
#include "graphs/graph_drawing.h"

#include "analysis/number_format.h"
#include "recording_picture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Korvane {
namespace {

using test::Call;
using test::RecordingPicture;
using ::testing::HasSubstr;

const RegionalSymbols& symbols() { return RegionalSymbols::invariant(); }

// The pointers lead into picture.calls, so the picture must outlive them and record nothing more
// meanwhile. The order of the calls is kept.
std::vector<const Call*> callsOf(const RecordingPicture& picture, Call::Kind kind)
{
    std::vector<const Call*> found;
    for (const Call& call : picture.calls)
        if (call.kind == kind)
            found.push_back(&call);
    return found;
}

// A triangle over [0, 1] peaking at 0.5, with the interval at 0.25 and 0.75.
GraphPlot trianglePlot()
{
    GraphPlot plot;
    plot.a = 0.0;
    plot.b = 1.0;
    plot.kernelWidth = 0.1;
    // The peak of 500 at grid point 500 assumes 1000 intervals. The scale then is 550, which
    // leaves a tenth of the peak free above the curve.
    for (int i = 0; i <= gridIntervals; ++i)
        plot.density.push_back(i <= 500 ? i : 1000 - i);
    plot.scale = 500 * 1.1;
    plot.mode = 0.5;
    plot.lower = 0.25;
    plot.upper = 0.75;
    return plot;
}

TEST(GraphGeometry, FrameOfA1000By600Picture)
{
    // The frame takes 10% to 90% of the width and 10% to 85% of the height, so x = 100 + 800 u and
    // y = 510 - 450 v for values from 0 to 1.
    const GraphGeometry geo(1000, 600);
    EXPECT_EQ(geo.xpos(0.0), 100);
    EXPECT_EQ(geo.xpos(1.0), 900);
    EXPECT_EQ(geo.ypos(1.0), 60);
    EXPECT_EQ(geo.ypos(0.0), 510);
    // 450 * 1.1 rounds up past 495, so the title row truncates to 14, not 15.
    EXPECT_EQ(geo.ypos(1.1), 14);
}

TEST(PaintGraph, DrawsTheFrameCurveTitleAndMarksOfA1000By600Picture)
{
    RecordingPicture picture(1000, 600);
    paintGraph(picture, graphMu, trianglePlot(), symbols());

    ASSERT_FALSE(picture.calls.empty());
    // The fill must be the first call, as it would cover anything drawn before it.
    const Call& background = picture.calls.front();
    EXPECT_EQ(background.kind, Call::fill);
    EXPECT_EQ(background.color, white);
    EXPECT_EQ((std::vector{background.x, background.y, background.w, background.h}),
              (std::vector{0, 0, 1000, 600}));

    const Pen framePen{black, 3};
    const auto rects = callsOf(picture, Call::rect);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0]->pen, framePen);
    EXPECT_EQ((std::vector{rects[0]->x, rects[0]->y, rects[0]->w, rects[0]->h}),
              (std::vector{100, 60, 800, 450}));

    const auto curves = callsOf(picture, Call::lines);
    ASSERT_EQ(curves.size(), 1u);
    const std::vector<PointI>& curve = curves[0]->points;
    EXPECT_EQ(curves[0]->pen, (Pen{black, 5}));
    ASSERT_EQ(curve.size(), 1001u);
    EXPECT_EQ(curve.front(), (PointI{100, 510}));
    EXPECT_EQ(curve.back(), (PointI{900, 510}));
    // Rows count downwards, so the highest point has the smallest y. The peak is 500 / 550 of the
    // frame's 450 rows, 409.09, and 510 - 409.09 = 100.91 truncates to 100.
    const auto highest = std::min_element(curve.begin(), curve.end(),
                                          [](PointI p, PointI q) { return p.y < q.y; });
    EXPECT_EQ(*highest, (PointI{500, 100}));

    const auto texts = callsOf(picture, Call::label);
    ASSERT_EQ(texts.size(), 4u);
    const Call& title = *texts[0];
    EXPECT_EQ(title.text, "Mod(mu) = 0.500   95%CI = [0.250, 0.750]");
    EXPECT_EQ(title.font, (FontSpec{"ＭＳ ゴシック", 23}));
    EXPECT_EQ(title.color, black);
    // tx is the left edge of the text, so adding half the measured width gives its centre, here
    // the middle of the picture.
    EXPECT_DOUBLE_EQ(title.tx + title.measuredWidth * 0.5, 500.0);
    // The row is ypos(1.1), with the rounding shown in the geometry test.
    EXPECT_EQ(title.ty, 14.0f);

    // Ticks and labels for the lower end, the upper end and the mode, in that order.
    const auto ticks = callsOf(picture, Call::line);
    ASSERT_EQ(ticks.size(), 3u);
    // These are xpos(0.25), xpos(0.75) and xpos(0.5), for example 100 + 800 * 0.25 = 300.
    const int tickX[] = {300, 700, 500};
    const char* labels[] = {"0.25", "0.75", "0.50"};
    for (int j = 0; j < 3; ++j) {
        SCOPED_TRACE(labels[j]);
        EXPECT_EQ(ticks[j]->pen, framePen);
        // Each tick starts on the frame's lower edge and runs 9 rows down, 0.02 of the frame's
        // height.
        EXPECT_EQ(ticks[j]->points, (std::vector<PointI>{{tickX[j], 510}, {tickX[j], 519}}));
        // texts[0] is the title, so the label of tick j is at j + 1.
        const Call& label = *texts[j + 1];
        EXPECT_EQ(label.text, labels[j]);
        EXPECT_EQ(label.font, title.font);
        EXPECT_DOUBLE_EQ(label.tx + label.measuredWidth * 0.5, tickX[j]);
        EXPECT_EQ(label.ty, 523.0f);
    }
}

TEST(PaintGraph, TitleOfSgmHasItsOwnPrefix)
{
    RecordingPicture picture(1000, 600);
    paintGraph(picture, graphSgm, trianglePlot(), symbols());
    const auto texts = callsOf(picture, Call::label);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0]->text, "Mod(sgm) = 0.500   95%CI = [0.250, 0.750]");
}

TEST(DefaultKernelWidth, IsRangeOver50InThreeDecimalsOrGeneralWhenThatShowsZero)
{
    struct Case {
        double range;
        std::string text;       // in the text box
        double width;           // as the drawing reads it back
        std::string reportText; // in the graph block of the report
    };
    // 1.234 / 50 = 0.02468 shows as 0.025, and 0.025 is then the width used, not the unrounded
    // quotient. 0.02 / 50 = 0.0004 would show as 0.000, a width that is refused, so it is written
    // in general format.
    const Case cases[] = {
        {1.234, "0.025", 0.025, "0.025"},
        {50.0, "1.000", 1.0, "1"},
        {0.02, "0.0004", 0.0004, "0.0004"},
        {1.234e-8, "2.468E-10", 2.468e-10, "2.468E-10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<double> samples = {0.0, c.range / 2.0, c.range};
        const std::string text = defaultKernelWidthText(samples, symbols());
        EXPECT_EQ(text, c.text);
        const GraphPlot plot = computeGraph(samples, text, symbols());
        // Exact equality holds because the width is parsed from the text and not computed again.
        EXPECT_EQ(plot.kernelWidth, c.width);
        EXPECT_EQ(formatGeneral(plot.kernelWidth, symbols()), c.reportText);
    }
}

TEST(ComputeGraph, ModeOfEqualMaximaIsTheLowestGridPoint)
{
    // Grid points 300 and 700 each sit on two samples, farther than the cut-off from all others.
    const std::vector<double> samples = {0.0, 0.3, 0.3, 0.7, 0.7, 1.0};
    const GraphPlot plot = computeGraph(samples, "0.001", symbols());
    // The tie has to be real to the last bit, or the mode would not show which maximum wins. The
    // next check rules out a flat density.
    ASSERT_EQ(plot.density[300], plot.density[700]);
    ASSERT_GT(plot.density[300], plot.density[0]);
    // 300 * 1.0 / 1000 gives 0.3; a search that accepts equal maxima would end at 0.7.
    EXPECT_EQ(plot.mode, 0.3);
    EXPECT_EQ(plot.scale, plot.density[300] * 1.1);
    EXPECT_EQ(std::max_element(plot.density.begin(), plot.density.end()) - plot.density.begin(),
              300);
}

TEST(ComputeGraph, IntervalTakesElements2500And97500Of100000)
{
    // Each sample equals its own index, so the limits show directly which elements were taken:
    // index 2500 counted from 0 is 2.5% of 100000.
    std::vector<double> samples(100000);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<double>(i);
    const GraphPlot plot = computeGraph(samples, "100", symbols());
    EXPECT_EQ(plot.a, 0.0);
    EXPECT_EQ(plot.b, 99999.0);
    EXPECT_EQ(plot.lower, 2500.0);
    EXPECT_EQ(plot.upper, 97500.0);
    EXPECT_EQ(plot.density.size(), 1001u);
}

TEST(ComputeGraph, RefusesWhatGivesNoUsablePicture)
{
    struct Case {
        std::vector<double> samples;
        std::string text;
        std::string reason;
    };
    const std::vector<double> unit = {0.0, 0.5, 1.0};
    // Three stages can refuse: reading the text, checking that the width is finite and positive,
    // and the density itself. With three samples, 3 * 1e308 overflows to infinity and gives
    // densities of 0, while dividing by about 3e-310 overflows the density.
    const Case cases[] = {
        {unit, "abc", "\"abc\" is not a number"},
        {unit, "", "\"\" is not a number"},
        {unit, "0.1.2", "is not a number"},
        {unit, "0", "must be greater than 0"},
        {unit, "-0.5", "must be greater than 0"},
        {unit, "Infinity", "is not a finite number"},
        {unit, "NaN", "is not a finite number"},
        {unit, "1e999", "is not a finite number"},
        // The divisor N * h overflows, so every density is 0.
        {unit, "1e308", "every density is 0"},
        // The divisor is so small that the density on a sample overflows.
        {unit, "1e-310", "not finite"},
        {{5.0, 5.0, 5.0}, "1", "All sample values are equal"},
        {{}, "1", "no sample values"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // ADD_FAILURE does not leave the test, so the other cases still run. An exception of
        // another type is not caught here and fails the test.
        try {
            (void)computeGraph(c.samples, c.text, symbols());
            ADD_FAILURE() << "not refused";
        } catch (const DrawingRefused& refused) {
            EXPECT_THAT(refused.what(), HasSubstr(c.reason));
        }
    }
}

} // namespace
} // namespace Korvane
