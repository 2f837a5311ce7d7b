#pragma once

#include "batch/batch_run.h"
#include "graphs/graph_drawing.h"

#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Korvane::batch {

// What drawing one graph came to; its messages and report lines are given in order later.
struct GraphOutcome {
    std::optional<GraphPlot> plot;
    std::string refusal; // why there is no graph
};

// One graph drawn while the analysis still sorts the sample store: a copy of the main run's
// draws is sorted on threads of its own and smoothed, and its picture saved as soon as the
// report, graph blocks and all, is published. Not before: a failure there (Qt's painting
// crashes when memory runs out) must never cost the analysis, and no picture comes without
// its report.
class GraphBeside {
public:
    // The picture is saved only for a path that is not empty, and only once reportPublished
    // is ready with a value; a broken promise means never.
    GraphBeside(const GraphKind& kind, std::string picturePath, int width, int height,
                const PictureSaver& save, std::shared_future<void> reportPublished);
    GraphBeside(const GraphBeside&) = delete; // the drawing refers to this object
    GraphBeside& operator=(const GraphBeside&) = delete;
    // Starts from the draws in iteration order, which stay as they are; returns at once.
    void start(std::shared_ptr<const std::vector<double>> draws);
    // The outcome for the sorted sample store: the drawing made beside when its sorted copy
    // is the store bit for bit, as it is unless +0.0 and -0.0 are both drawn; otherwise,
    // or when nothing was started, drawn from the store now. The picture of a graph is
    // then saved beside, once the report is published.
    GraphOutcome finish(const std::vector<double>& sortedStore);
    // Waits for the picture after finish(): why it was not saved, empty when it was, when
    // none was asked for, and when the report was never published (then none is made).
    std::string pictureSaved();

private:
    struct Drawing {
        std::vector<double> sorted;
        GraphOutcome outcome;
    };

    GraphOutcome draw(const std::vector<double>& sorted, unsigned threads) const;
    std::string savePicture(const GraphPlot& plot) const;

    const GraphKind& kind_;
    std::string picturePath_;
    int width_;
    int height_;
    const PictureSaver& save_;
    std::shared_future<void> reportPublished_;
    std::future<Drawing> drawing_; // waited for before what it reads goes
    std::future<std::string> saving_;
};

} // namespace Korvane::batch
