#include "batch/graph_beside.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <future>
#include <memory>
#include <random>
#include <vector>

namespace Korvane::batch {
namespace {

std::vector<double> draws(unsigned seed)
{
    std::mt19937_64 engine(seed);
    std::normal_distribution<double> normal(5.0, 1.0);
    std::vector<double> d(20000);
    for (double& v : d)
        v = normal(engine);
    return d;
}

std::shared_future<void> published()
{
    std::promise<void> report;
    report.set_value();
    return report.get_future().share();
}

std::vector<double> sorted(std::vector<double> d)
{
    std::sort(d.begin(), d.end());
    return d;
}

// The graph drawn beside is the graph of the store, bit for bit, whichever way the store
// was sorted; where the copy is not the store bit for bit, the store is drawn instead.
TEST(GraphBeside, GivesTheGraphOfTheSortedStore)
{
    const PictureSaver noPictures;
    const std::vector<double> chain = draws(1);
    const std::vector<double> store = sorted(chain);
    // The draws are positive: the two zeros come first, and the store's first is +0.0.
    // The store's own draws; other draws; draws whose zeros of either sign the store
    // holds in another order.
    std::vector<double> zeros = chain;
    zeros[10] = -0.0;
    zeros[20] = 0.0;
    std::vector<double> zerosStore = sorted(zeros);
    const auto zero = std::find(zerosStore.begin(), zerosStore.end(), 0.0);
    ASSERT_TRUE(std::signbit(*zero));
    std::swap(*zero, *(zero + 1)); // +0.0 before -0.0: sorted still, but other bits
    const struct {
        std::vector<double> started;
        std::vector<double> store;
    } cases[] = {{chain, store}, {draws(2), store}, {zeros, zerosStore}};
    for (const auto& c : cases) {
        const GraphPlot want = computeGraph(c.store, defaultKernelWidthText(c.store));
        GraphBeside graph(graphMu, "", 1000, 600, noPictures, published());
        graph.start(std::make_shared<const std::vector<double>>(c.started));
        const GraphOutcome outcome = graph.finish(c.store);
        ASSERT_TRUE(outcome.plot);
        EXPECT_EQ(outcome.plot->density, want.density);
        EXPECT_EQ(outcome.plot->mode, want.mode);
        EXPECT_EQ(outcome.plot->a, want.a);
        EXPECT_EQ(std::signbit(outcome.plot->a), std::signbit(want.a));
    }
}

TEST(GraphBeside, DrawsTheStoreWhenNothingWasStartedAndSaysWhyThereIsNoGraph)
{
    const PictureSaver noPictures;
    GraphBeside graph(graphSgm, "", 1000, 600, noPictures, published());
    const GraphOutcome outcome = graph.finish(std::vector<double>(100, 2.5));
    EXPECT_FALSE(outcome.plot);
    EXPECT_FALSE(outcome.refusal.empty());
}

// A picture is saved once the report is published, and never for a report that was not.
TEST(GraphBeside, SavesThePictureOnlyForAPublishedReport)
{
    int saved = 0;
    const PictureSaver save = [&](const GraphKind&, const GraphPlot&, const std::string&, int,
                                  int) { ++saved; };
    const std::vector<double> chain = draws(4);
    const std::vector<double> store = sorted(chain);
    for (const bool publish : {true, false}) {
        std::promise<void> report;
        GraphBeside graph(graphMu, "mu.bmp", 100, 80, save, report.get_future().share());
        graph.start(std::make_shared<const std::vector<double>>(chain));
        if (publish)
            report.set_value();
        else
            std::promise<void>(std::move(report)); // the run failed before it was published
        const GraphOutcome outcome = graph.finish(store);
        ASSERT_TRUE(outcome.plot);
        EXPECT_EQ(graph.pictureSaved(), "");
        EXPECT_EQ(saved, 1);
    }
}

} // namespace
} // namespace Korvane::batch
