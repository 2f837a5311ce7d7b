#include "batch/batch_run.h"

#include "analysis/analysis_run.h"
#include "analysis/data_file_error.h"
#include "analysis/data_loader.h"
#include "analysis/report_sections.h"
#include "analysis/report_writer.h"
#include "batch/extra_chains.h"
#include "batch/graph_beside.h"
#include "batch/saved_message.h"
#include "batch/summary_outputs.h"
#include "common/message_text.h"
#include "common/posterior_store.h"
#include "common/safe_text.h"
#include "common/scheduler.h"
#include "files/file_identity.h"
#include "files/held_output.h"
#include "files/output_file_error.h"
#include "files/standard_descriptors.h"

#include <array>
#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <unistd.h>
#include <vector>

namespace Korvane::batch {

namespace {

constexpr const char* program = "korvane-batch: ";

struct Graph {
    const GraphKind& kind;
    const std::vector<double>& store; // sorted once the analysis has returned
    const std::string& picturePath;
};

// The failure of a report, and what it leaves at its path.
std::string withWhatIsLeft(const std::string& failure, const std::optional<ReportWriter>& report,
                           const std::string& path)
{
    if (report && report->overwritesInPlace() && report->isInPlace())
        return fillMessage(translate("%1; %2 was being written over in place and may be incomplete"),
                           {failure, safeText(path)});
    if (!report || report->isInPlace())
        return failure; // nothing was there to keep
    if (report->isPublished())
        return fillMessage(translate("%1; the report holds the analysis but not all of its graph blocks"),
                           {failure});
    return fillMessage(translate("%1; %2 was left as it was"), {failure, safeText(path)});
}

// Room for the messages of a run that ran out of memory.
constexpr std::size_t reserveSize = std::size_t{4} << 20;

// Each output given by a path, with its role in the messages.
std::array<std::pair<const char*, const std::string*>, 5> outputPaths(const BatchOptions& options)
{
    return {{{KORVANE_NOOP_TRANSLATE("the report file"), &options.reportFile},
             {KORVANE_NOOP_TRANSLATE("the mu picture"), &options.muPicture},
             {KORVANE_NOOP_TRANSLATE("the sgm picture"), &options.sgmPicture},
             {KORVANE_NOOP_TRANSLATE("the summary file"), &options.summaryFile},
             {KORVANE_NOOP_TRANSLATE("the draws file"), &options.drawsFile}}};
}

// The outputs given by a path that have not yet been told of with their "was saved." line
// or a failure.
class Untold {
public:
    explicit Untold(const BatchOptions& options)
    {
        for (const auto& [role, path] : outputPaths(options))
            if (!path->empty() && *path != "-")
                files_.push_back({role, path});
    }
    void told(const std::string& path)
    {
        std::erase_if(files_, [&](const File& file) { return *file.path == path; });
    }
    // "the mu picture m.png was left as it was", for each one.
    void leftAsTheyWere(std::ostream& err)
    {
        for (const File& file : files_)
            err << program
                << fillMessage(translate("%1 %2 was left as it was"), {translate(file.role), safeText(*file.path)})
                << '\n';
        files_.clear();
    }

private:
    struct File {
        const char* role;
        const std::string* path;
    };
    std::vector<File> files_;
};

// "-" stands for the file that standard output is open on.
NamedPath outputFile(std::string_view role, const std::string& path)
{
    return path == "-" ? NamedPath{role, path, STDOUT_FILENO} : NamedPath{role, path};
}

// An output that goes to the file on standard output leaves no room there for messages.
bool standardOutputTaken(const BatchOptions& options)
{
    if (options.summaryFile == "-" || options.drawsFile == "-")
        return true;
    for (const std::string* path : {&options.reportFile, &options.muPicture, &options.sgmPicture,
                                    &options.summaryFile, &options.drawsFile})
        if (!path->empty() && isStandardOutputFile(*path))
            return true;
    return false;
}

// The outputs given by a path, to be held for the run.
std::vector<std::string> heldPaths(const BatchOptions& options)
{
    std::vector<std::string> paths;
    for (const std::string* path : {&options.reportFile, &options.muPicture, &options.sgmPicture,
                                    &options.summaryFile, &options.drawsFile})
        if (!path->empty() && *path != "-")
            paths.push_back(*path);
    return paths;
}

// The refusal of what would go to a standard output that was closed when the program
// started, where it would reach no one: "… so the table cannot go there …", "… so the
// report file /dev/stdout cannot go there …". A file's role and path are two pieces, since
// a language may set a path apart where it runs a noun on.
std::optional<std::string> closedStandardOutputTaken(const BatchOptions& options)
{
    if (!wasClosedAtStart(STDOUT_FILENO))
        return std::nullopt;
    const auto nothing = [](const char* what) {
        return fillMessage(translate("standard output is closed, so %1 cannot go there; nothing was written"),
                           {translate(what)});
    };
    if (options.table)
        return nothing(KORVANE_NOOP_TRANSLATE("the table"));
    if (options.summaryFile == "-")
        return nothing(KORVANE_NOOP_TRANSLATE("the summary"));
    if (options.drawsFile == "-")
        return nothing(KORVANE_NOOP_TRANSLATE("the draws"));
    for (const auto& [role, path] : outputPaths(options)) {
        if (path->empty())
            continue;
        try {
            const HeldTarget* target = heldTarget(*path);
            if (target && target->target.kind == OutputTarget::Kind::descriptor &&
                target->target.descriptor == STDOUT_FILENO)
                return fillMessage(
                    translate("standard output is closed, so %1 %2 cannot go there; nothing was written"),
                    {translate(role), safeText(*path)});
        } catch (const OutputFileError&) {
            // Said when the file is opened.
        }
    }
    return std::nullopt;
}

} // namespace

bool standardErrorIsAFileOfTheRun(const BatchOptions& options)
{
    // The run's files as inputs, standard error as the one output: the identity check that
    // tells outputs apart, by what the files are however they are spelt. A terminal or a
    // pipe is no file of the run.
    const auto file = [](const std::string& path) { return path == "-" ? NamedPath{} : NamedPath{"", path}; };
    const NamedPath files[] = {file(options.dataFile),   file(options.reportFile),  file(options.muPicture),
                               file(options.sgmPicture), file(options.summaryFile), file(options.drawsFile)};
    const NamedPath standardError[] = {{"", "-", STDERR_FILENO}};
    return findOutputClash(files, standardError).has_value();
}

int runBatch(const BatchOptions& options, std::ostream& out, std::ostream& err,
             const PictureSaver& savePicture, const ProgressDisplayFactory& progress)
{
    if ((!options.muPicture.empty() || !options.sgmPicture.empty()) && !savePicture) {
        err << program << translate("this build cannot write pictures (it was built without Qt)") << '\n';
        return 2;
    }

    // Everything about the data is settled before the report file is created, so that a
    // refused file leaves an existing report untouched and creates none.
    // The file is opened by the name as given; the report names it as the system found it.
    const std::string& dataFile = options.dataFile;
    std::string dataPath;
    std::vector<double> observations;
    std::optional<MisreadNumber> misread;
    try {
        DataFileRead file = readDataFile(dataFile);
        dataPath = std::move(file.resolvedName);
        observations = std::move(file.read.values);
        misread = std::move(file.read.firstMisread);
        if (misread)
            err << program
                << describeMisreading(translate("warning: %1: line %2: %3 was read as %4, since %5 "
                                                "separates groups of digits in this number format"),
                                      dataFile, *misread)
                << '\n';
        checkObservations(observations);
    } catch (const DataFileError& e) {
        err << program << e.what() << '\n';
        return 1;
    } catch (const DataRefused& e) {
        err << program << fillMessage(translate("%1: the data cannot be analysed: %2"), {safeText(dataFile), e.what()})
            << '\n';
        return 1;
    }

    // Each output's folder and name are found once, here, and its file is written there
    // whatever becomes of the path during the run.
    const HeldOutputs held(heldPaths(options));
    // With a file on standard output, that stream holds the file alone.
    const bool messagesOnErr = standardOutputTaken(options) || options.table;
    if (const auto closed = closedStandardOutputTaken(options)) {
        err << program << *closed << '\n';
        return 1;
    }

    // No output may write over the data or over another output, however it is spelt; what
    // goes to standard output (the table, the "was saved." lines) counts as one.
    const NamedPath inputs[] = {{KORVANE_NOOP_TRANSLATE("the data file"), dataFile}};
    const bool standardOutputWritten = options.table || !messagesOnErr;
    const NamedPath outputs[] = {
        standardOutputWritten ? NamedPath{KORVANE_NOOP_TRANSLATE("standard output"), "-", STDOUT_FILENO} : NamedPath{},
        {KORVANE_NOOP_TRANSLATE("the report file"), options.reportFile},
        {KORVANE_NOOP_TRANSLATE("the mu picture"), options.muPicture},
        {KORVANE_NOOP_TRANSLATE("the sgm picture"), options.sgmPicture},
        outputFile(KORVANE_NOOP_TRANSLATE("the summary file"), options.summaryFile),
        outputFile(KORVANE_NOOP_TRANSLATE("the draws file"), options.drawsFile)};
    if (const auto clash = findOutputClash(inputs, outputs)) {
        err << program << fillMessage(translate("%1; nothing was written"), {*clash}) << '\n';
        return 1;
    }

    std::optional<ReportWriter> report;
    warnOfUnansweredQuestions(options, err);
    std::ostream& messages = messagesOnErr ? err : out;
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
    // Once the analysis has returned, both graphs and the summary are worked out at the same
    // time from the sorted store; the report is published with the graph blocks, and the
    // pictures are saved after it.
    GraphBeside muGraph(graphMu, options.muPicture, options.pictureWidth, options.pictureHeight,
                        savePicture);
    GraphBeside sgmGraph(graphSgm, options.sgmPicture, options.pictureWidth,
                         options.pictureHeight, savePicture);
    AnalysisResult analysis;
    // Waited for before what it reads goes.
    Beside<SummaryDraws> summaryDraws;
    Drawing drawings[2];
    int status = 0;
    bool analysed = false;
    bool reportTold = false; // the report's fate was said with a failure
    // Every output gets its "was saved." line or a message; on running out of memory, those
    // not yet told of are said to be left as they were.
    Untold untold(options);
    // Freed when memory runs out, so that the messages can still be made.
    auto reserve = std::make_unique_for_overwrite<char[]>(reserveSize);
    const auto outOfMemory = [&](const std::string& failure) {
        reserve.reset();
        err << program << failure << '\n';
        untold.leftAsTheyWere(err);
    };
    try {
        report.emplace(options.reportFile);
        try {
            analysis = runAnalysis(dataPath, observations, *report, progress, maxTuningStages,
                                   startExtraChains, false);
        } catch (const TuningNotConverged& e) {
            report->close();
            err << program
                << fillMessage(translate("%1: %2; the report %3 holds the tuning stages that were run"),
                               {safeText(dataFile), e.what(), safeText(options.reportFile)})
                << '\n';
            untold.told(options.reportFile);
            untold.leftAsTheyWere(err); // no analysis, so no pictures and no summary
            return 1;
        }
        analysed = true;
        muGraph.start(graphs[0].store);
        sgmGraph.start(graphs[1].store);
        if (summaryOutputs)
            summaryDraws = startBeside([&] {
                return batch::summaryDraws(options, analysis, graphs[0].store, graphs[1].store,
                                           extraChains);
            });

        GraphBeside* const beside[] = {&muGraph, &sgmGraph};
        const std::array<GraphOutcome, 2> outcomes{muGraph.finish(graphs[0].store),
                                                   sgmGraph.finish(graphs[1].store)};
        for (std::size_t g = 0; g < graphs.size(); ++g) {
            const Graph& graph = graphs[g];
            const GraphOutcome& outcome = outcomes[g];
            if (!outcome.plot) {
                err << program
                    << fillMessage(translate("no graph of %1: %2"), {graph.kind.parameter, outcome.refusal})
                    << '\n';
                untold.told(graph.picturePath); // no graph, so no picture
                status = 1;
                continue;
            }
            report::writeGraphBlock(*report, graph.kind.parameter, outcome.plot->kernelWidth,
                                    outcome.plot->mode);
            drawings[g] = {outcome.plot->kernelWidth, outcome.plot->mode};
        }
        // The report replaces the old one only with its graph blocks, and the pictures
        // follow it.
        report->publish();
        for (std::size_t g = 0; g < graphs.size(); ++g)
            if (outcomes[g].plot)
                beside[g]->startSaving(*outcomes[g].plot);
        for (std::size_t g = 0; g < graphs.size(); ++g) {
            if (!outcomes[g].plot || graphs[g].picturePath.empty())
                continue;
            const std::string failure = beside[g]->pictureSaved();
            untold.told(graphs[g].picturePath);
            if (failure.empty()) {
                if (!tellSaved(messages, err, graphs[g].picturePath))
                    status = 1;
            } else {
                err << program << failure << '\n';
                status = 1;
            }
        }
        report->close();
    } catch (const ReportSavedError& e) {
        err << program << e.what() << '\n';
        if (!analysed)
            return 1;
        status = 1;
        reportTold = true;
    } catch (const ReportWriteError& e) {
        err << program << withWhatIsLeft(e.what(), report, options.reportFile) << '\n';
        untold.told(options.reportFile);
        untold.leftAsTheyWere(err); // the run ends here, so the outputs still to come are not made
        return 1;
    } catch (const std::bad_alloc&) {
        reserve.reset();
        if (report && report->isPublished() && !report->isInPlace()) {
            // Complete, graph blocks and all: only closing it was left.
            untold.told(options.reportFile);
            err << program
                << fillMessage(translate("not enough memory to finish the run of %1"), {safeText(dataFile)}) << '\n';
            tellSaved(messages, err, options.reportFile);
            untold.leftAsTheyWere(err);
            return 1;
        }
        untold.told(options.reportFile);
        outOfMemory(withWhatIsLeft(
            fillMessage(translate("not enough memory to run the analysis of %1"), {safeText(dataFile)}), report,
            options.reportFile));
        return 1;
    }
    untold.told(options.reportFile);
    if (!reportTold && !tellSaved(messages, err, options.reportFile))
        status = 1;

    if (summaryOutputs) {
        SummaryDraws draws;
        try {
            draws = summaryDraws.get();
        } catch (const std::bad_alloc&) {
            outOfMemory(translate("not enough memory to make the summary and the draws"));
            return 1;
        } catch (const std::exception& e) {
            err << program << fillMessage(translate("the summary and the draws could not be made: %1"), {e.what()})
                << '\n';
            untold.leftAsTheyWere(err);
            return 1;
        }
        try {
            const FinishedRun run{dataPath, observations, analysis, draws, drawings[0], drawings[1], misread};
            if (!writeSummaryOutputs(options, run, out, messages, err))
                status = 1;
        } catch (const std::bad_alloc&) {
            outOfMemory(translate("not enough memory to write the summary and the draws"));
            return 1;
        }
    }
    return status;
}

} // namespace Korvane::batch
