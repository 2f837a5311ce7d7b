#include "batch/graph_beside.h"

#include "common/beside.h"
#include "common/message_text.h"
#include "common/parallel_sort.h"
#include "common/safe_text.h"
#include "graphs/density_grid.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>
#include <utility>

namespace Korvane::batch {

namespace {


bool sameBits(const std::vector<double>& a, const std::vector<double>& b) noexcept
{
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

} // namespace

GraphBeside::GraphBeside(const GraphKind& kind, std::string picturePath, int width, int height,
                         const PictureSaver& save, std::shared_future<void> reportPublished)
    : kind_(kind), picturePath_(std::move(picturePath)), width_(width), height_(height),
      save_(save), reportPublished_(std::move(reportPublished))
{
}

void GraphBeside::start(std::shared_ptr<const std::vector<double>> draws)
{
    drawing_ = startBeside([this, draws = std::move(draws)] {
        std::vector<double> sorted = parallelSorted(*draws, 0);
        GraphOutcome outcome = draw(sorted, 0);
        return Drawing{std::move(sorted), std::move(outcome)};
    });
}

GraphOutcome GraphBeside::finish(const std::vector<double>& sortedStore)
{
    if (drawing_.valid()) {
        
        Drawing drawing = drawing_.get();
        if (sameBits(drawing.sorted, sortedStore))
            return std::move(drawing.outcome);
    }
    return draw(sortedStore, 0);
}

GraphOutcome GraphBeside::draw(const std::vector<double>& sorted, unsigned threads) const
{
    GraphOutcome outcome;
    try {
        outcome.plot = computeGraph(sorted, defaultKernelWidthText(sorted),
                                    RegionalSymbols::user(), threads);
    } catch (const DrawingRefused& e) {
        outcome.refusal = e.what();
        return outcome;
    }
    if (picturePath_.empty())
        return outcome;
    try {
        reportPublished_.get();
    } catch (const std::future_error&) {
        return outcome; // no report, no picture
    }
    try {
        save_(kind_, *outcome.plot, picturePath_, width_, height_);
    } catch (const std::bad_alloc&) {
        outcome.saveFailure = fillMessage(translate("not enough memory to write the picture %1"), {safeText(picturePath_)});
    } catch (const std::exception& e) {
        outcome.saveFailure = e.what();
    }
    return outcome;
}

} // namespace Korvane::batch
