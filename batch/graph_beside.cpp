/*
 * Draws one graph and later saves its picture, as two tasks that are started and collected by
 * separate calls. A refused drawing or a failed save comes back as text in the result. The plot
 * that finish() yields is what the caller hands to startSaving().
 */
#include "batch/graph_beside.h"

#include "common/message_text.h"
#include "common/safe_text.h"

#include <exception>
#include <new>
#include <utility>

namespace Korvane::batch {

// `kind` and `save` are kept by reference, so both must outlive this object.
GraphBeside::GraphBeside(const GraphKind& kind, std::string picturePath, int width, int height,
                         const PictureSaver& save)
    : kind_(kind), picturePath_(std::move(picturePath)), width_(width), height_(height),
      save_(save)
{
}

void GraphBeside::start(std::span<const double> sortedStore)
{
    drawing_ = startBeside([this, sortedStore] { return draw(sortedStore); });
}

GraphOutcome GraphBeside::finish(std::span<const double> sortedStore)
{
    if (drawing_.valid())
        return drawing_.get();
    return draw(sortedStore);
}

void GraphBeside::startSaving(const GraphPlot& plot)
{
    // The task holds its own copy of `plot`, so the caller's may go.
    if (!picturePath_.empty())
        saving_ = startBeside([this, plot] { return savePicture(plot); });
}

std::string GraphBeside::pictureSaved()
{
    return saving_.valid() ? saving_.get() : std::string();
}

GraphOutcome GraphBeside::draw(std::span<const double> sorted) const
{
    GraphOutcome outcome;
    try {
        // A refusal throws before the assignment, leaving `plot` empty; other exceptions leave
        // draw().
        outcome.plot = computeGraph(sorted, defaultKernelWidthText(sorted), RegionalSymbols::user());
    } catch (const DrawingRefused& e) {
        outcome.refusal = e.what();
    }
    return outcome;
}

std::string GraphBeside::savePicture(const GraphPlot& plot) const
{
    try {
        // bad_alloc must be caught before its base std::exception, or this message would never be
        // used.
        save_(kind_, plot, picturePath_, width_, height_);
    } catch (const std::bad_alloc&) {
        return fillMessage(translate("not enough memory to write the picture %1"), {safeText(picturePath_)});
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

} // namespace Korvane::batch
