#pragma once

#include "batch/batch_run.h"
#include "common/scheduler.h"
#include "graphs/graph_drawing.h"

#include <optional>
#include <span>
#include <string>

namespace Korvane::batch {

// What drawing one graph came to; its messages and report lines are given in order later.
struct GraphOutcome {
    std::optional<GraphPlot> plot;
    std::string refusal;     // why there is no graph
    std::string saveFailure; // why the picture asked for was not saved
};

// One graph drawn from the sorted sample store on the run's scheduler, beside the other graph
// and the summary, and its picture saved. Started only once the report is published: a
// failure there (Qt's painting crashes when memory runs out) must never cost the analysis,
// and no picture comes without its report.
class GraphBeside {
public:
    // The picture is saved only for a path that is not empty.
    GraphBeside(const GraphKind& kind, std::string picturePath, int width, int height,
                const PictureSaver& save);
    GraphBeside(const GraphBeside&) = delete; // the drawing refers to this object
    GraphBeside& operator=(const GraphBeside&) = delete;
    // Starts from the sorted store, which must stay as it is until finish(); returns at once.
    void start(std::span<const double> sortedStore);
    // Waits for the outcome; drawn now when nothing was started.
    GraphOutcome finish(std::span<const double> sortedStore);

private:
    GraphOutcome draw(std::span<const double> sorted) const;

    const GraphKind& kind_;
    std::string picturePath_;
    int width_;
    int height_;
    const PictureSaver& save_;
    Beside<GraphOutcome> drawing_; // last: waited for before what it reads goes
};

} // namespace Korvane::batch
