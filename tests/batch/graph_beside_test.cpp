#include "batch/graph_beside.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace Korvane::batch {
namespace {

std::vector<double> sortedDraws()
{
    std::mt19937_64 engine(1);
    std::normal_distribution<double> normal(5.0, 1.0);
    std::vector<double> d(20000);
    for (double& v : d)
        v = normal(engine);
    std::sort(d.begin(), d.end());
    return d;
}

// Drawn on the scheduler or on the spot, the graph is the store's; its picture is saved
// only when asked to after the drawing, for a path alone, a failure to save it is told, and
// a refused graph saves nothing.
TEST(GraphBeside, DrawsTheStoreAndSavesThePictureAskedFor)
{
    const std::vector<double> store = sortedDraws();
    const std::vector<double> flat(100, 2.5);
    const GraphPlot want = computeGraph(store, defaultKernelWidthText(store));
    const struct {
        const std::vector<double>& store;
        std::string path;
        bool saveFails;
        bool started;
        int saves;
        bool refused;
        std::string saveFailure;
    } cases[] = {
        {store, "", false, true, 0, false, ""},
        {store, "mu.bmp", false, true, 1, false, ""},
        {store, "mu.bmp", false, false, 1, false, ""},
        {store, "mu.bmp", true, true, 1, false, "disk full"},
        {flat, "mu.bmp", false, true, 0, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + (c.started ? " started" : " not started"));
        int saves = 0;
        const PictureSaver save = [&](const GraphKind& kind, const GraphPlot&,
                                      const std::string& path, int width, int height) {
            ++saves;
            EXPECT_EQ(&kind, &graphMu);
            EXPECT_EQ(path, c.path);
            EXPECT_EQ(width, 100);
            EXPECT_EQ(height, 80);
            if (c.saveFails)
                throw std::runtime_error("disk full");
        };
        GraphBeside graph(graphMu, c.path, 100, 80, save);
        if (c.started)
            graph.start(c.store);
        const GraphOutcome outcome = graph.finish(c.store);
        // Nothing is saved before the caller has published the report.
        EXPECT_EQ(saves, 0);
        if (c.refused) {
            EXPECT_FALSE(outcome.plot);
            EXPECT_FALSE(outcome.refusal.empty());
            continue;
        }
        ASSERT_TRUE(outcome.plot);
        EXPECT_EQ(outcome.plot->density, want.density);
        EXPECT_EQ(outcome.plot->mode, want.mode);
        graph.startSaving(*outcome.plot);
        EXPECT_EQ(graph.pictureSaved(), c.saveFailure);
        EXPECT_EQ(saves, c.saves);
    }
}

} // namespace
} // namespace Korvane::batch
