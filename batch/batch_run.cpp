#include "batch/batch_run.h"

#include "analysis/analysis_run.h"
#include "analysis/data_file_error.h"
#include "analysis/data_loader.h"
#include "analysis/report_sections.h"
#include "analysis/report_writer.h"
#include "analysis/resolved_path.h"
#include "analysis/text_line_reader.h"
#include "common/posterior_store.h"
#include "files/file_identity.h"

#include <new>
#include <optional>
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

// What a report that failed leaves at its path, for the message.
std::string leftBehind(const std::optional<ReportWriter>& report, const std::string& path)
{
    if (!report || report->isInPlace())
        return {}; // nothing was there to keep
    if (report->isPublished())
        return "; the report holds the analysis but not all of its graph blocks";
    return "; " + path + " was left as it was";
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
                                 {"the sgm picture", options.sgmPicture}};
    if (const auto clash = findOutputClash(inputs, outputs)) {
        err << program << *clash << "; nothing was written\n";
        return 1;
    }

    std::optional<ReportWriter> report;
    int status = 0;
    try {
        report.emplace(options.reportFile);
        try {
            runAnalysis(dataPath, observations, *report, progress);
        } catch (const TuningNotConverged& e) {
            report->close();
            err << program << dataFile << ": " << e.what() << "; the report " << options.reportFile
                << " holds the tuning stages that were run\n";
            return 1;
        }

        for (const Graph& graph : {Graph{graphMu, cmmn::smpl_mu, options.muPicture},
                                   Graph{graphSgm, cmmn::smpl_sgm, options.sgmPicture}}) {
            std::optional<GraphPlot> plot;
            try {
                plot = computeGraph(graph.samples, defaultKernelWidthText(graph.samples));
            } catch (const DrawingRefused& e) {
                err << program << "no graph of " << graph.kind.parameter << ": " << e.what() << '\n';
                status = 1;
                continue;
            }
            report::writeGraphBlock(*report, graph.kind.parameter, plot->kernelWidth, plot->mode);
            if (graph.picturePath.empty())
                continue;
            try {
                savePicture(graph.kind, *plot, graph.picturePath, options.pictureWidth,
                            options.pictureHeight);
                out << graph.picturePath << " was saved.\n";
            } catch (const std::bad_alloc&) {
                err << program << "not enough memory to write the picture " << graph.picturePath
                    << '\n';
                status = 1;
            } catch (const std::exception& e) {
                err << program << e.what() << '\n';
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
    out << options.reportFile << " was saved.\n";
    return status;
}

} // namespace Korvane::batch
