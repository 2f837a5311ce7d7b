/*
 * Turns a finished run into its optional outputs: the summary file, the draws file and the table.
 * summaryDraws() comes first and collects the further chains together with their Monte Carlo
 * summary; writeSummaryOutputs() then takes that result as part of a FinishedRun, builds one
 * RunSummary and writes each output that was asked for. A failed output is reported on the error
 * stream and turns the result to false, but the remaining outputs are still tried.
 * warnOfUnansweredQuestions() stands apart and looks at the options alone.
 */
#include "batch/summary_outputs.h"

#include "batch/saved_message.h"
#include "summary/chains_summary.h"
#include "summary/draws_csv.h"
#include "summary/summary_json.h"
#include "summary/summary_table.h"
#include "batch/summary_output_file.h"
#include "common/message_text.h"
#include "common/safe_text.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <ostream>
#include <string_view>

namespace Korvane::batch {

namespace {

// Every chain of one parameter, the first chain's among them first.
std::vector<std::span<const double>> everyChain(const std::vector<double>& first,
                                                const std::vector<MainChain>& extraChains,
                                                const std::vector<double> MainChain::*extra)
{
    // The spans only view the draws, so `first` and `extraChains` must outlive the result and must
    // not be resized while it is in use. The member pointer `extra` picks the parameter, which
    // lets one function serve both mu and sgm.
    std::vector<std::span<const double>> chains{first};
    for (const MainChain& chain : extraChains)
        chains.emplace_back(chain.*extra);
    return chains;
}

} // namespace

SummaryDraws summaryDraws(const BatchOptions& options, const AnalysisResult& analysis,
                          std::span<const double> sortedMu, std::span<const double> sortedSgm,
                          ExtraChains& extra)
{
    SummaryDraws s;
    // The chains are collected before the early return because the draws file needs them even when
    // no summary is wanted; `summary` then keeps its default state.
    s.extraChains = extra.finish();
    if (options.summaryFile.empty() && !options.table)
        return s;
    // These spans point into s.extraChains, so that vector must stay unchanged until
    // summariseChains has returned.
    const auto mu = everyChain(analysis.drawsMu, s.extraChains, &MainChain::mu);
    const auto sgm = everyChain(analysis.drawsSgm, s.extraChains, &MainChain::sgm);
    s.summary = summariseChains({analysis.drawsMu, sortedMu, mu, analysis.meanMu},
                                {analysis.drawsSgm, sortedSgm, sgm, analysis.meanSgm},
                                options.questions);
    return s;
}

void warnOfUnansweredQuestions(const BatchOptions& options, std::ostream& err)
{
    if (!options.summaryFile.empty() || options.table)
        return;
    const PosteriorQuestions& q = options.questions;
    // Each option is paired with whether it was given, so a run with two unanswered questions gets
    // two warnings.
    for (const auto& [name, given] : {std::pair{"--reference", q.reference.has_value()},
                                      std::pair{"--rope", q.rope.has_value()},
                                      std::pair{"--limits", q.limits.has_value()}}) {
        if (given)
            err << "korvane-batch: "
                << fillMessage(translate("%1 adds to the summary: without --summary or --table it "
                                         "has no effect"),
                               {name})
                << '\n';
    }
}

bool writeSummaryOutputs(const BatchOptions& options, const FinishedRun& run,
                         std::ostream& standardOutput, std::ostream& messages, std::ostream& err)
{
    bool ok = true;
    // Handles one output from opening to announcement, so that the summary and the draws share the
    // same error handling. No exception derived from std::exception leaves it; a failure only
    // clears `ok`, and the next output still gets its turn.
    const auto save = [&](const std::string& path, const char* what, const auto& write) {
        if (path.empty())
            return;
        // Tells the two cases of running out of memory apart: before close() has returned the old
        // file is still there, afterwards the new one is in place and only the announcement
        // failed.
        bool closed = false;
        try {
            SummaryOutputFile file(path, what, standardOutput);
            write(file);
            file.close();
            closed = true;
            if (path != "-" && !tellSaved(messages, err, path))
                ok = false;
        } catch (const std::bad_alloc&) {
            // A file not closed was removed, and the one at its path kept.
            const bool summary = std::string_view(what) == "summary";
            // std::bad_alloc is itself a std::exception, so its handler has to stand before the
            // general one, or these more exact messages would never be used.
            err << "korvane-batch: "
                << (closed ? fillMessage(summary ? translate("not enough memory to say that the summary file %1 was saved")
                                                 : translate("not enough memory to say that the draws file %1 was saved"),
                                         {safeText(path)})
                           : fillMessage(summary ? translate("not enough memory to write the summary file %1; it was left as it was")
                                                 : translate("not enough memory to write the draws file %1; it was left as it was"),
                                         {safeText(path)}))
                << '\n';
            ok = false;
        } catch (const std::exception& e) {
            err << "korvane-batch: " << e.what() << '\n';
            ok = false;
        }
    };
    // Made once for the file and the table.
    std::optional<RunSummary> summary;
    if (!options.summaryFile.empty() || options.table) {
        try {
            // The main run is not among the extra chains and is added here: three further chains
            // make 4.
            const int chains = 1 + static_cast<int>(run.draws.extraChains.size());
            summary = summariseRun({run.dataPath, run.observations, run.analysis, chains, run.mu,
                                    run.sgm, run.firstMisread},
                                   run.draws.summary);
        } catch (const std::bad_alloc&) {
            err << "korvane-batch: " << translate("not enough memory to make the summary") << '\n';
            if (!options.summaryFile.empty() && options.summaryFile != "-")
                err << "korvane-batch: "
                    << fillMessage(translate("the summary file %1 was left as it was"), {safeText(options.summaryFile)})
                    << '\n';
            ok = false;
        } catch (const std::exception& e) {
            err << "korvane-batch: "
                << fillMessage(translate("the summary could not be made: %1"), {e.what()}) << '\n';
            ok = false;
        }
    }
    // A disagreement is only a warning: `ok` stays as it is and the summary is still written, with
    // its doubtful values named on the error stream.
    if (summary && !summary->disagreements.empty()) {
        std::string quantities;
        for (const Disagreement& d : summary->disagreements)
            quantities += (quantities.empty() ? "" : ", ") + d.quantity;
        err << "korvane-batch: "
            << fillMessage(translate("warning: the draws disagree with the exact posterior in %1: these "
                                     "Monte Carlo values are not to be trusted"),
                           {quantities})
            << '\n';
    }
    // Without a summary no SummaryOutputFile is constructed, so a file already at the path stays
    // untouched. When only the table was asked for, the path is empty and save() returns at once.
    if (summary)
        save(options.summaryFile, "summary",
             [&](SummaryOutputFile& file) { file.write(summaryJson(*summary)); });
    // The draws do not depend on the summary, so they are written even if making it failed.
    save(options.drawsFile, "draws", [&](SummaryOutputFile& file) {
        const auto& extra = run.draws.extraChains;
        writeDrawsCsv(everyChain(run.analysis.drawsMu, extra, &MainChain::mu),
                      everyChain(run.analysis.drawsSgm, extra, &MainChain::sgm),
                      [&file](std::string_view text) { file.write(text); });
    });
    if (options.table && summary) {
        // The flush brings a write error to light now, while it can still be reported and change
        // the result. As the table comes last, it follows any summary or draws sent to standard
        // output.
        standardOutput << summaryTable(*summary) << std::flush;
        if (!standardOutput) {
            err << "korvane-batch: "
                << fillMessage(translate("cannot write the table to standard output: %1"),
                               {std::strerror(errno)})
                << '\n';
            ok = false;
        }
    }
    return ok;
}

} // namespace Korvane::batch
