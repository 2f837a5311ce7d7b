#include "batch/summary_outputs.h"

#include "batch/saved_message.h"
#include "summary/draws_csv.h"
#include "summary/exact_posterior.h"
#include "summary/summary_json.h"
#include "summary/summary_table.h"
#include "batch/summary_output_file.h"
#include "common/beside.h"
#include "common/message_text.h"
#include "common/posterior_store.h"
#include "common/safe_text.h"
#include "common/version.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <future>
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
    std::vector<std::span<const double>> chains{first};
    for (const MainChain& chain : extraChains)
        chains.emplace_back(chain.*extra);
    return chains;
}

// The first chain of one parameter in ascending order, sorted here beside the analysis's own
// sort of the store rather than after it. Only -0 and +0 compare equal with different bits,
// and the order they come in may differ between sorts: with a zero among the draws, the
// store's order is waited for, so that the summary quotes the same values as the report.
std::vector<double> firstChainSorted(std::span<const double> draws,
                                     const std::vector<double>& store,
                                     const std::shared_future<void>& storeSorted)
{
    std::vector<double> sorted(draws.begin(), draws.end());
    std::sort(sorted.begin(), sorted.end());
    if (std::binary_search(sorted.begin(), sorted.end(), 0.0)) {
        storeSorted.get();
        sorted = store;
    }
    return sorted;
}

// The Monte Carlo part of one parameter's summary from its first chain, all but the
// convergence diagnostics.
ParameterSummary firstChainSummary(std::span<const double> draws, double reportMean,
                                   const std::vector<double>& store,
                                   const std::shared_future<void>& storeSorted)
{
    const std::vector<double> sorted = firstChainSorted(draws, store, storeSorted);
    return summariseDraws({draws, sorted, {}, reportMean}, ConvergenceDiagnostics{});
}

SummaryDraws summariseChains(bool diagnostics, const PosteriorQuestions& questions,
                             const MainChain& first, ExtraChains& extra,
                             const std::shared_future<void>& storeSorted,
                             const std::shared_future<std::vector<double>>& predictive)
{
    SummaryDraws s;
    std::future<QuestionBlocks> answers;
    std::future<ParameterSummary> muFirst;
    std::future<ParameterSummary> sgmFirst;
    if (diagnostics) {
        answers = startBeside([&] { return answerQuestions(first.mu, first.sgm, questions, predictive.get()); });
        // Independent of the further chains and of the diagnostics of all chains.
        muFirst = startBeside(
            [&] { return firstChainSummary(first.mu, first.meanMu, cmmn::smpl_mu, storeSorted); });
        sgmFirst = startBeside(
            [&] { return firstChainSummary(first.sgm, first.meanSgm, cmmn::smpl_sgm, storeSorted); });
    }
    s.extraChains = extra.finish();
    if (!diagnostics)
        return s;
    const auto mu = everyChain(first.mu, s.extraChains, &MainChain::mu);
    const auto sgm = everyChain(first.sgm, s.extraChains, &MainChain::sgm);
    // The two parameters are independent work of about equal size.
    auto sgmConvergence = startBeside([&] { return convergenceDiagnostics(sgm); });
    const ConvergenceDiagnostics muConvergence = convergenceDiagnostics(mu);
    s.mu = muFirst.get();
    s.mu.convergence = muConvergence;
    s.sgm = sgmFirst.get();
    s.sgm.convergence = sgmConvergence.get();
    s.answers = answers.get();
    return s;
}

ExactSummary exactSummary(const std::function<double(double)>& quantile,
                          std::optional<double> mean, std::optional<double> sd)
{
    return {mean, sd, quantile(0.25), quantile(0.5), quantile(0.75),
            {quantile(0.025), quantile(0.975)}};
}

RunSummary summarise(const FinishedRun& run)
{
    const AnalysisResult& a = run.analysis;
    RunSummary s;
    if (run.firstMisread)
        s.warnings.push_back(*run.firstMisread);
    s.mu = run.draws.mu;
    s.sgm = run.draws.sgm;
    s.version = version;
    s.dataPath = run.dataPath;
    s.n = static_cast<int>(run.observations.size());
    const SampleStatistics st = sampleStatistics(run.observations);
    s.dataMean = st.mean;
    s.dataSd = st.sd;
    s.tuning = a.tuning;
    s.iterations = mainRunIterations;
    s.chains = 1 + static_cast<int>(run.draws.extraChains.size());
    s.widthMu = a.scale.spreadFromSampler(a.start.widthMu);
    s.widthSgm = a.scale.spreadFromSampler(a.start.widthSgm);
    s.rateMu = a.rateMu;
    s.rateSgm = a.rateSgm;
    s.standardised = a.scale.standardised();
    s.mu.kernelWidth = run.mu.kernelWidth;
    s.mu.mode = run.mu.mode;
    s.sgm.kernelWidth = run.sgm.kernelWidth;
    s.sgm.mode = run.sgm.mode;

    const ExactPosterior exact(run.observations);
    s.mu.exact = exactSummary([&](double p) { return exact.muQuantile(p); }, exact.muMean(),
                              exact.muSd());
    s.sgm.exact = exactSummary([&](double p) { return exact.sgmQuantile(p); }, exact.sgmMean(),
                               exact.sgmSd());
    s.answers = run.draws.answers;
    addExactAnswers(s.answers, exact, s.mu.hdi95);
    return s;
}

} // namespace

std::future<SummaryDraws> startSummaryDraws(const BatchOptions& options,
                                            std::shared_ptr<const MainChain> first,
                                            ExtraChains& extra,
                                            std::shared_future<void> storeSorted,
                                            std::shared_future<std::vector<double>> predictive)
{
    const bool diagnostics = !options.summaryFile.empty() || options.table;
    return startBeside([diagnostics, questions = options.questions, first = std::move(first),
                        &extra, storeSorted = std::move(storeSorted), predictive = std::move(predictive)] {
        return summariseChains(diagnostics, questions, *first, extra, storeSorted, predictive);
    });
}

std::shared_future<std::vector<double>> startPredictiveVariates(const BatchOptions& options)
{
    if (options.summaryFile.empty() && !options.table)
        return {};
    return startBeside([] { return predictiveVariates(mainRunIterations); }).share();
}

void warnOfUnansweredQuestions(const BatchOptions& options, std::ostream& err)
{
    if (!options.summaryFile.empty() || options.table)
        return;
    const PosteriorQuestions& q = options.questions;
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
    const auto save = [&](const std::string& path, const char* what, const auto& write) {
        if (path.empty())
            return;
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
            summary = summarise(run);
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
    if (summary)
        save(options.summaryFile, "summary",
             [&](SummaryOutputFile& file) { file.write(summaryJson(*summary)); });
    save(options.drawsFile, "draws", [&](SummaryOutputFile& file) {
        const auto& extra = run.draws.extraChains;
        writeDrawsCsv(everyChain(run.analysis.drawsMu, extra, &MainChain::mu),
                      everyChain(run.analysis.drawsSgm, extra, &MainChain::sgm),
                      [&file](std::string_view text) { file.write(text); });
    });
    if (options.table && summary) {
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
