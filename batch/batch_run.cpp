#include "batch/batch_run.h"

#include "analysis/analysis_run.h"
#include "analysis/data_file_error.h"
#include "analysis/data_loader.h"
#include "analysis/report_sections.h"
#include "analysis/report_writer.h"
#include "analysis/resolved_path.h"
#include "analysis/text_line_reader.h"
#include "batch/extra_chains.h"
#include "batch/graph_beside.h"
#include "batch/summary_outputs.h"
#include "common/beside.h"
#include "common/posterior_store.h"
#include "files/file_identity.h"

#include <array>
#include <functional>
#include <memory>
#include <future>
#include <new>
#include <optional>
#include <ostream>
#include <vector>

namespace Korvane::batch {

namespace {

constexpr const char* program = "korvane-batch: ";

struct Graph {
    const GraphKind& kind;
    const std::vector<double>& store; // sorted once the analysis has returned
    const std::string& picturePath;
};

// What a report that failed leaves at its path, for the message.
std::string leftBehind(const std::optional<ReportWriter>& report, const std::string& path)
{
    if (!report || report->isInPlace())
        return {}; // nothing was there to keep
    if (report->isPublished())
        return "; the report holds the analysis but not all of its graph blocks";
    return "; " + path + " was left as it was";
}

// "-" stands for standard output, which no other output can be.
std::string fileName(const std::string& path)
{
    return path == "-" ? std::string() : path;
}

} // namespace

int runBatch(const BatchOptions& options, std::ostream& out, std::ostream& err,
             const PictureSaver& savePicture, const ProgressDisplayFactory& progress)
{
    if ((!options.muPicture.empty() || !options.sgmPicture.empty()) && !savePicture) {
        err << program << "this build cannot write pictures (it was built without Qt)\n";
        return 2;
    }

    // Everything about the data is settled before the report file is created, so that a
    // refused file leaves an existing report untouched and creates none.
    // The file is opened by the name as given; the report names it as the system found it.
    const std::string& dataFile = options.dataFile;
    std::string dataPath;
    std::vector<double> observations;
    try {
        TextLineReader reader(dataFile);
        dataPath = resolvedPath(dataFile);
        observations = loadObservations(reader);
        checkObservations(observations);
    } catch (const DataFileError& e) {
        err << program << e.what() << '\n';
        return 1;
    } catch (const DataRefused& e) {
        err << program << dataFile << ": the data cannot be analysed: " << e.what() << '\n';
        return 1;
    }

    // No output may write over the data or over another output, however it is spelt.
    const NamedPath inputs[] = {{"the data file", dataFile}};
    const NamedPath outputs[] = {{"the report file", options.reportFile},
                                 {"the mu picture", options.muPicture},
                                 {"the sgm picture", options.sgmPicture},
                                 {"the summary file", fileName(options.summaryFile)},
                                 {"the draws file", fileName(options.drawsFile)}};
    if (const auto clash = findOutputClash(inputs, outputs)) {
        err << program << *clash << "; nothing was written\n";
        return 1;
    }

    std::optional<ReportWriter> report;
    warnOfUnansweredQuestions(options, err);
    // With a file on standard output, that stream holds the file alone.
    std::ostream& messages =
        options.summaryFile == "-" || options.drawsFile == "-" || options.table ? err : out;
    // Only the summary, its table and the draws use the further chains.
    const bool summaryOutputs =
        !options.summaryFile.empty() || !options.drawsFile.empty() || options.table;
    ExtraChains extraChains;
    TunedCallback startExtraChains;
    if (summaryOutputs && options.chains > 1) {
        startExtraChains = [&](const AnalysisResult& tuned) {
            extraChains.start(tuned, observations, options.chains - 1);
        };
    }
    const std::array<Graph, 2> graphs{Graph{graphMu, cmmn::smpl_mu, options.muPicture},
                                      Graph{graphSgm, cmmn::smpl_sgm, options.sgmPicture}};
    // Both graphs are drawn from the main run's draws while the analysis sorts the store.
    std::promise<void> reportPublished;
    const std::shared_future<void> published = reportPublished.get_future().share();
    GraphBeside muGraph(graphMu, options.muPicture, options.pictureWidth, options.pictureHeight,
                        savePicture, published);
    GraphBeside sgmGraph(graphSgm, options.sgmPicture, options.pictureWidth,
                         options.pictureHeight, savePicture, published);
    // Drawn while the sampler runs.
    const std::shared_future<std::vector<double>> predictive = startPredictiveVariates(options);
    // Waited for before what it reads goes.
    std::future<SummaryDraws> summaryDraws;
    // Declared after the graphs and the summary, so that a run that ends before its report is
    // published lets them go on its way out: a promise that goes unkept tells them so.
    struct Release {
        std::promise<void>& promise;
        ~Release() { [[maybe_unused]] const std::promise<void> unkept(std::move(promise)); }
    } const release{reportPublished};
    const MainRunCallback afterMainRun = [&](const MainChain& chain) {
        // One copy, which the work beside only reads.
        const auto draws = std::make_shared<const MainChain>(chain);
        muGraph.start({draws, &draws->mu});
        sgmGraph.start({draws, &draws->sgm});
        if (summaryOutputs)
            summaryDraws = startSummaryDraws(options, draws, extraChains, published, predictive);
    };
    AnalysisResult analysis;
    Drawing drawings[2];
    int status = 0;
    try {
        report.emplace(options.reportFile);
        try {
            analysis = runAnalysis(dataPath, observations, *report, progress, maxTuningStages,
                                   startExtraChains, afterMainRun);
        } catch (const TuningNotConverged& e) {
            report->close();
            err << program << dataFile << ": " << e.what() << "; the report " << options.reportFile
                << " holds the tuning stages that were run\n";
            return 1;
        }
        reportPublished.set_value();

        const std::array<GraphOutcome, 2> outcomes{muGraph.finish(graphs[0].store),
                                                   sgmGraph.finish(graphs[1].store)};
        for (std::size_t g = 0; g < graphs.size(); ++g) {
            const Graph& graph = graphs[g];
            const GraphOutcome& outcome = outcomes[g];
            if (!outcome.plot) {
                err << program << "no graph of " << graph.kind.parameter << ": " << outcome.refusal << '\n';
                status = 1;
                continue;
            }
            report::writeGraphBlock(*report, graph.kind.parameter, outcome.plot->kernelWidth,
                                    outcome.plot->mode);
            drawings[g] = {outcome.plot->kernelWidth, outcome.plot->mode};
            if (graph.picturePath.empty())
                continue;
            if (outcome.saveFailure.empty()) {
                messages << graph.picturePath << " was saved.\n";
            } else {
                err << program << outcome.saveFailure << '\n';
                status = 1;
            }
        }
        report->close();
    } catch (const ReportWriteError& e) {
        err << program << e.what() << leftBehind(report, options.reportFile) << '\n';
        return 1;
    } catch (const std::bad_alloc&) {
        err << program << "not enough memory to run the analysis of " << dataFile
            << leftBehind(report, options.reportFile) << '\n';
        return 1;
    }
    messages << options.reportFile << " was saved.\n";

    if (summaryOutputs) {
        SummaryDraws draws;
        try {
            draws = summaryDraws.get();
        } catch (const std::bad_alloc&) {
            err << program << "not enough memory to make the summary and the draws\n";
            return 1;
        } catch (const std::exception& e) {
            err << program << "the summary and the draws could not be made: " << e.what() << '\n';
            return 1;
        }
        const FinishedRun run{dataPath, observations, analysis, draws, drawings[0], drawings[1]};
        if (!writeSummaryOutputs(options, run, out, messages, err))
            status = 1;
    }
    return status;
}

} // namespace Korvane::batch
