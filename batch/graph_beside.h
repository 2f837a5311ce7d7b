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
    std::string refusal; // why there is no graph
};

// One graph drawn from the sorted sample store on the run's scheduler, beside the other graph
// and the summary, and its picture saved once the report, graph blocks and all, is
// published. Not before: a failure there (Qt's painting crashes when memory runs out) must
// never cost the analysis, and no picture comes without its report.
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
    // Starts saving the picture of the graph that finish() gave, once the report is
    // published; returns at once, and does nothing without a picture path.
    void startSaving(const GraphPlot& plot);
    // Waits for the picture after startSaving(): why it was not saved, empty when it was or
    // when none was asked for.
    std::string pictureSaved();

private:
    GraphOutcome draw(std::span<const double> sorted) const;
    std::string savePicture(const GraphPlot& plot) const;

    const GraphKind& kind_;
    std::string picturePath_;
    int width_;
    int height_;
    const PictureSaver& save_;
    // Last: waited for before what they read goes.
    Beside<GraphOutcome> drawing_;
    Beside<std::string> saving_;
};

} // namespace Korvane::batch
