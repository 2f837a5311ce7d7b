#include "batch/graph_beside.h"

#include "common/beside.h"
#include "common/message_text.h"
#include "common/parallel_sort.h"
#include "common/safe_text.h"
#include "graphs/density_grid.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <future>
#include <memory>
#include <system_error>
#include <type_traits>
#include <new>
#include <utility>

namespace Korvane::batch {

namespace {

// Starts work that mostly waits (for the report, then for the painting process) on a thread
// of its own, or where none can be had, on the thread that asks for its result. Unlike
// startBeside it gives the thread no alternate signal stack: that is a thread_local object,
// and glibc aborts the program when it has no memory to register its destructor.
template <typename Work>
std::future<std::invoke_result_t<Work&>> startWaiting(Work work)
{
    auto held = std::make_shared<Work>(std::move(work));
    const auto run = [held] { return (*held)(); };
    try {
        return std::async(std::launch::async, run);
    } catch (const std::system_error&) {
        return std::async(std::launch::deferred, run);
    }
}

// The two graphs are drawn at the same time while the analysis sorts on a core of its own.
unsigned threadsForEachGraph() noexcept
{
    return std::max(1u, (defaultGridThreads() - 1) / 2);
}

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
        const unsigned threads = threadsForEachGraph();
        std::vector<double> sorted = parallelSorted(*draws, threads);
        GraphOutcome outcome = draw(sorted, threads);
        return Drawing{std::move(sorted), std::move(outcome)};
    });
}

GraphOutcome GraphBeside::finish(const std::vector<double>& sortedStore)
{
    GraphOutcome outcome;
    bool drawn = false;
    if (drawing_.valid()) {
        Drawing drawing = drawing_.get();
        if (sameBits(drawing.sorted, sortedStore)) {
            outcome = std::move(drawing.outcome);
            drawn = true;
        }
    }
    if (!drawn)
        outcome = draw(sortedStore, 0);
    if (outcome.plot && !picturePath_.empty())
        saving_ = startWaiting([this, plot = *outcome.plot] { return savePicture(plot); });
    return outcome;
}

std::string GraphBeside::pictureSaved()
{
    return saving_.valid() ? saving_.get() : std::string();
}

std::string GraphBeside::savePicture(const GraphPlot& plot) const
{
    try {
        reportPublished_.get();
    } catch (const std::future_error&) {
        return {}; // no report, no picture
    }
    try {
        save_(kind_, plot, picturePath_, width_, height_);
    } catch (const std::bad_alloc&) {
        return fillMessage(translate("not enough memory to write the picture %1"), {safeText(picturePath_)});
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

GraphOutcome GraphBeside::draw(const std::vector<double>& sorted, unsigned threads) const
{
    GraphOutcome outcome;
    try {
        outcome.plot = computeGraph(sorted, defaultKernelWidthText(sorted),
                                    RegionalSymbols::user(), threads);
    } catch (const DrawingRefused& e) {
        outcome.refusal = e.what();
    }
    return outcome;
}

} // namespace Korvane::batch
