/*
 * Builds the summary of a run in two stages. The first works out the Monte Carlo part from the
 * draws, in three tasks run in parallel. The second copies that result, adds the run's settings
 * and drawings, then builds the exact posterior from the observations and sets its figures and
 * answers beside the Monte Carlo ones, ending with the disagreements between them.
 */
#include "summary/chains_summary.h"

#include "common/scheduler.h"
#include "common/version.h"
#include "summary/exact_posterior.h"
#include "summary/self_check.h"

#include <functional>

namespace Korvane {

ChainsSummary summariseChains(const ParameterDraws& mu, const ParameterDraws& sgm,
                              const PosteriorQuestions& questions)
{
    ChainsSummary s;
    // Each task writes its own member of s and only reads the shared inputs, so none needs a lock.
    parallelInvoke([&] { s.mu = summariseDraws(mu); }, [&] { s.sgm = summariseDraws(sgm); },
                   [&] {
                       const std::vector<double> z = predictiveVariates(mu.firstChain.size());
                       s.answers = answerQuestions(mu.firstChain, sgm.firstChain, questions, z);
                   });
    return s;
}

namespace {

ExactSummary exactSummary(const std::function<double(double)>& quantile,
                          std::optional<double> mean, std::optional<double> sd)
{
    return {mean, sd, quantile(0.25), quantile(0.5), quantile(0.75),
            {quantile(0.025), quantile(0.975)}};
}

} // namespace

RunSummary summariseRun(const SummaryRun& run, const ChainsSummary& draws)
{
    const AnalysisResult& a = run.analysis;
    RunSummary s;
    if (run.firstMisread)
        s.warnings.push_back(*run.firstMisread);
    s.mu = draws.mu;
    s.sgm = draws.sgm;
    s.version = version;
    s.dataPath = run.dataPath;
    s.n = static_cast<int>(run.observations.size());
    const SampleStatistics st = sampleStatistics(run.observations);
    s.dataMean = st.mean;
    s.dataSd = st.sd;
    s.tuning = a.tuning;
    s.iterations = mainRunIterations;
    s.chains = run.chains;
    // With exponent 3, a sampler width of 0.5 becomes 4 in the observations' units.
    s.widthMu = a.scale.spreadFromSampler(a.start.widthMu);
    s.widthSgm = a.scale.spreadFromSampler(a.start.widthSgm);
    s.rateMu = a.rateMu;
    s.rateSgm = a.rateSgm;
    s.standardised = a.scale.standardised();
    // Must follow the copies of draws.mu and draws.sgm above, which would overwrite these fields.
    s.mu.kernelWidth = run.mu.kernelWidth;
    s.mu.mode = run.mu.mode;
    s.sgm.kernelWidth = run.sgm.kernelWidth;
    s.sgm.mode = run.sgm.mode;

    const ExactPosterior exact(run.observations);
    addExactSummary(s.mu, exactSummary([&](double p) { return exact.muQuantile(p); }, exact.muMean(),
                                        exact.muSd()), run.observations.size());
    addExactSummary(s.sgm, exactSummary([&](double p) { return exact.sgmQuantile(p); }, exact.sgmMean(),
                                         exact.sgmSd()), run.observations.size());
    s.answers = draws.answers;
    // Reads s.mu.hdi95, so s.mu must be filled by now.
    addExactAnswers(s.answers, exact, s.mu.hdi95);
    // Takes s as a whole, so it comes after the exact figures and answers are in.
    s.disagreements = monteCarloDisagreements(s, exact);
    return s;
}

} // namespace Korvane
