#include "batch/batch_run.h"

#include "analysis/analysis_run.h"
#include "analysis/data_file_error.h"
#include "analysis/data_loader.h"
#include "analysis/report_sections.h"
#include "analysis/report_writer.h"
#include "analysis/text_line_reader.h"
#include "common/posterior_store.h"

#include <array>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <system_error>
#include <ostream>
#include <vector>

namespace Korvane::batch {

namespace {

constexpr const char* program = "korvane-batch: ";

struct Graph {
    const GraphKind& kind;
    const std::vector<double>& samples;
    const std::string& picturePath;
};

// What drawing one graph came to; its messages and report lines are given in order later.
struct GraphOutcome {
    std::optional<GraphPlot> plot;
    std::string refusal;     // why there is no graph
    std::string saveFailure; // why the picture was not saved
};

GraphOutcome drawGraph(const Graph& graph, const BatchOptions& options,
                       const PictureSaver& savePicture)
{
    GraphOutcome outcome;
    try {
        outcome.plot = computeGraph(graph.samples, defaultKernelWidthText(graph.samples));
    } catch (const DrawingRefused& e) {
        outcome.refusal = e.what();
        return outcome;
    }
    if (!graph.picturePath.empty()) {
        try {
            savePicture(graph.kind, *outcome.plot, graph.picturePath, options.pictureWidth,
                        options.pictureHeight);
        } catch (const std::exception& e) {
            outcome.saveFailure = e.what();
        }
    }
    return outcome;
}

// Both graphs at the same time: they share nothing but the read-only sample store.
std::array<GraphOutcome, 2> drawBothGraphs(const std::array<Graph, 2>& graphs,
                                           const BatchOptions& options,
                                           const PictureSaver& savePicture)
{
    std::future<GraphOutcome> second;
    try {
        second = std::async(std::launch::async, drawGraph, std::cref(graphs[1]), std::cref(options),
                            std::cref(savePicture));
    } catch (const std::system_error&) {
        second = std::async(std::launch::deferred, drawGraph, std::cref(graphs[1]),
                            std::cref(options), std::cref(savePicture));
    }
    GraphOutcome first = drawGraph(graphs[0], options, savePicture);
    return {std::move(first), second.get()};
}

} // namespace

std::string dialogPath(const std::string& path)
{
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return (ec ? std::filesystem::path(path) : absolute).lexically_normal().string();
}

int runBatch(const BatchOptions& options, std::ostream& out, std::ostream& err,
             const PictureSaver& savePicture, const ProgressDisplayFactory& progress)
{
    if ((!options.muPicture.empty() || !options.sgmPicture.empty()) && !savePicture) {
        err << program << "this build cannot write pictures (it was built without Qt)\n";
        return 2;
    }

    // Everything about the data is settled before the report file is created, so that a
    // refused file leaves an existing report untouched and creates none.
    const std::string dataPath = dialogPath(options.dataFile);
    std::vector<double> observations;
    try {
        TextLineReader reader(dataPath);
        observations = loadObservations(reader);
        checkObservations(observations);
    } catch (const DataFileError& e) {
        err << program << e.what() << '\n';
        return 1;
    } catch (const DataRefused& e) {
        err << program << dataPath << ": the data cannot be analysed: " << e.what() << '\n';
        return 1;
    }

    int status = 0;
    try {
        ReportWriter report(options.reportFile);
        try {
            runAnalysis(dataPath, observations, report, progress);
        } catch (const TuningNotConverged& e) {
            report.close();
            err << program << dataPath << ": " << e.what() << "; the report " << options.reportFile
                << " holds the tuning stages that were run\n";
            return 1;
        }

        const std::array<Graph, 2> graphs{Graph{graphMu, cmmn::smpl_mu, options.muPicture},
                                          Graph{graphSgm, cmmn::smpl_sgm, options.sgmPicture}};
        const std::array<GraphOutcome, 2> outcomes = drawBothGraphs(graphs, options, savePicture);
        for (std::size_t g = 0; g < graphs.size(); ++g) {
            const Graph& graph = graphs[g];
            const GraphOutcome& outcome = outcomes[g];
            if (!outcome.plot) {
                err << program << "no graph of " << graph.kind.parameter << ": " << outcome.refusal << '\n';
                status = 1;
                continue;
            }
            report::writeGraphBlock(report, graph.kind.parameter, outcome.plot->kernelWidth,
                                    outcome.plot->mode);
            if (graph.picturePath.empty())
                continue;
            if (outcome.saveFailure.empty()) {
                out << graph.picturePath << " was saved.\n";
            } else {
                err << program << outcome.saveFailure << '\n';
                status = 1;
            }
        }
        report.close();
    } catch (const ReportWriteError& e) {
        err << program << e.what() << '\n';
        return 1;
    }
    out << options.reportFile << " was saved.\n";
    return status;
}

} // namespace Korvane::batch
