#include "analysis/analysis_run.h"

#include "analysis/report_sections.h"
#include "common/message_text.h"
#include "common/posterior_store.h"
#include "common/parallel_sort.h"
#include "common/scheduler.h"
#include "sampler/mcmc.h"
#include "sampler/metropolis_math.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace Korvane {

namespace {

constexpr double bandLow = 0.3;
constexpr double bandHigh = 0.5;
constexpr double initialWidthFactor = 0.1;

std::unique_ptr<ProgressDisplay> makeDisplay(const ProgressDisplayFactory& progress)
{
    return progress ? progress() : nullptr;
}

struct ChainSummary {
    double meanMu;
    double meanSgm;
    double rateMu;
    double rateSgm;
};

// Averages over elements 1..NSimu (element 0 is the starting point, no draw), summed in
// index order and divided, not multiplied by a reciprocal, so that reports reproduce.
// They stay in the sampler's units: the offset of standardised data would swamp the sums.
ChainSummary summarize(const MCMC& chain, int iterations)
{
    double sum_mu = 0.0;
    double sum_sgm = 0.0;
    for (int i = 1; i <= iterations; ++i) {
        sum_mu = chain.mean[static_cast<std::size_t>(i)] + sum_mu;
        sum_sgm = sum_sgm + chain.sd[static_cast<std::size_t>(i)];
    }
    const double count = static_cast<double>(iterations);
    return {sum_mu / count, sum_sgm / count, chain.acpt_mean / count, chain.acpt_sd / count};
}

const double* samplerData(const AnalysisResult& run, std::span<const double> observations)
{
    return run.scale.standardised() ? run.samplerObservations.data() : observations.data();
}

} // namespace

TuningNotConverged::TuningNotConverged(int stages)
    : std::runtime_error(fillMessage(translate("the sampler could not be tuned for these data: the "
                                               "acceptance rates were still outside 0.3 to 0.5 after "
                                               "%1 tuning stages"),
                                     {std::to_string(stages)})),
      stages_(stages)
{
}

double reportQuantile(std::span<const double> sorted, double p)
{
    const auto index = static_cast<std::size_t>(static_cast<double>(sorted.size()) * p);
    return sorted[index];
}

namespace {

// The same sums over x * 2^-k, where 2^k is about the largest |x|, for data whose plain
// sums overflow although the data do not. Scaling by a power of two is exact but for
// observations below 2^(k-1074), which are far too small beside the largest to matter.
SampleStatistics scaledStatistics(std::span<const double> x) noexcept
{
    double largest = 0.0;
    for (double v : x)
        largest = std::max(largest, std::fabs(v));
    const int k = std::ilogb(largest);
    const double n = static_cast<double>(x.size());
    double sum = 0.0;
    for (double v : x)
        sum = std::ldexp(v, -k) + sum;
    const double m = sum / n;
    sum = 0.0;
    for (double v : x)
        sum = sqr(std::ldexp(v, -k) - m) + sum;
    return {std::ldexp(m, k), std::ldexp(std::sqrt(sum / (n - 1.0)), k)};
}

bool allFinite(std::span<const double> x) noexcept
{
    for (double v : x)
        if (!std::isfinite(v))
            return false;
    return true;
}

// Room above the data's scale for the draws of sgm and mu in the observations' units: the
// tail of sgm's posterior reaches a few hundred standard deviations in a main run.
constexpr int drawHeadroom = 20;


SampleStatistics plainStatistics(std::span<const double> x) noexcept
{
    const double n = static_cast<double>(x.size());
    double sum = 0.0;
    for (double v : x)
        sum = v + sum;
    const double m = sum / n;
    sum = 0.0;
    for (double v : x)
        sum = sqr(v - m) + sum;
    return {m, std::sqrt(sum / (n - 1.0))};
}

bool finite(const SampleStatistics& st) noexcept
{
    return std::isfinite(st.mean) && std::isfinite(st.sd);
}

} // namespace

SampleStatistics sampleStatistics(std::span<const double> x) noexcept
{
    const SampleStatistics plain = plainStatistics(x);
    // Only data whose plain sums overflow are summed otherwise: every other report stays.
    if (finite(plain) || x.size() < 2 || !allFinite(x))
        return plain;
    return scaledStatistics(x);
}

void checkObservations(std::span<const double> x)
{
    if (x.size() < 2)
        throw DataRefused(fillMessage(translate("fewer than two observations (n = %1)"), {std::to_string(x.size())}));
    // Under flat priors the marginal density of sgm falls off as 1 / sgm for n = 2: every
    // summary of such a chain would be an artefact of its length.
    if (x.size() == 2)
        throw DataRefused(translate("two observations give an improper posterior under the flat priors; "
                                    "at least three are needed"));
    bool allEqual = true;
    for (double v : x)
        allEqual = allEqual && v == x[0];
    if (allEqual)
        throw DataRefused(translate("all observations are equal"));
    SampleStatistics st = plainStatistics(x);
    if (!finite(st) && allFinite(x)) {
        // The plain sums overflow: the mean, the standard deviation and the draws of the
        // posterior must still be doubles.
        st = scaledStatistics(x);
        if (!finite(st) || !std::isfinite(std::fabs(st.mean) + std::ldexp(st.sd, drawHeadroom)))
            throw DataRefused(translate("the observations are too large to compute with in double "
                                        "precision"));
    }
    if (!std::isfinite(st.mean))
        throw DataRefused(translate("the mean of the observations is not a finite number"));
    if (!std::isfinite(st.sd))
        throw DataRefused(translate("the standard deviation of the observations is not a finite number"));
    // The observations differ, so a standard deviation of 0 means that every squared
    // deviation underflowed.
    if (st.sd == 0.0)
        throw DataRefused(translate("the spread of the observations is too small to compute with in "
                                    "double precision"));
}

double scale_sgm(double acpt_r, int& ck) noexcept
{
    if (acpt_r > bandHigh) {
        ++ck;
        return ((acpt_r - 0.5) * 9.0) * 2.0 + 1.0;
    }
    if (acpt_r < bandLow) {
        ++ck;
        return 1.0 / (((0.3 - acpt_r) * 9.0) / 0.3 + 1.0);
    }
    return 1.0;
}

AnalysisResult runAnalysis(const std::string& dataPath, std::span<const double> observations,
                           ReportWriter& fout, const ProgressDisplayFactory& progress)
{
    return runAnalysis(dataPath, observations, fout, progress, maxTuningStages);
}

MainChain runMainChain(const AnalysisResult& tuned, std::span<const double> observations,
                       int jump, const ProgressDisplayFactory& progress)
{
    const ObservationScale& scale = tuned.scale;
    const TunedStart& start = tuned.start;
    MCMC chain(makeDisplay(progress));
    chain.dmf.SetMsg("Main MCMC");
    chain.Init(jump, static_cast<int>(observations.size()), samplerData(tuned, observations),
               mainRunIterations, start.mean, start.sd, start.widthMu, start.widthSgm);
    chain.do_mcmc();
    const ChainSummary summary = summarize(chain, mainRunIterations);

    MainChain result;
    result.mu.reserve(mainRunIterations);
    result.sgm.reserve(mainRunIterations);
    for (std::size_t i = 1; i < chain.mean.size(); ++i) {
        result.mu.push_back(scale.locationFromSampler(chain.mean[i]));
        result.sgm.push_back(scale.spreadFromSampler(chain.sd[i]));
    }
    result.meanMu = scale.locationFromSampler(summary.meanMu);
    result.meanSgm = scale.spreadFromSampler(summary.meanSgm);
    result.rateMu = summary.rateMu;
    result.rateSgm = summary.rateSgm;
    return result;
}

AnalysisResult runAnalysis(const std::string& dataPath, std::span<const double> observations,
                           ReportWriter& fout, const ProgressDisplayFactory& progress,
                           int stageLimit, const TunedCallback& onTuned, bool publish)
{
    // Data the tuning could never end with must not get this far; refuse before writing.
    checkObservations(observations);
    const int n = static_cast<int>(observations.size());

    report::writeHeader(fout, dataPath);
    report::writeCount(fout, n);
    report::writeData(fout, observations);
    const SampleStatistics st = sampleStatistics(observations);
    report::writeStatistics(fout, st.mean, st.sd);

    AnalysisResult run;
    run.scale = ObservationScale::forData(n, st.mean, st.sd);
    const ObservationScale& scale = run.scale;
    if (scale.standardised())
        run.samplerObservations = scale.toSampler(observations);
    const double* x = samplerData(run, observations);

    // The start point and the widths pass from stage to stage in the sampler's units; the
    // report gives them in the observations' units.
    TunedStart& start = run.start;
    start.mean = scale.locationToSampler(st.mean);
    start.sd = scale.spreadToSampler(st.sd);
    start.widthSgm = start.sd * initialWidthFactor;
    start.widthMu = start.widthSgm;
    int k = 0;
    int ck = 0;
    do {
        ChainSummary stage{};
        {
            MCMC chain(makeDisplay(progress));
            chain.dmf.SetMsg("Adaptive stage-" + std::to_string(k));
            chain.Init(k, n, x, tuningIterations, start.mean, start.sd, start.widthMu,
                       start.widthSgm);
            chain.do_mcmc();
            stage = summarize(chain, tuningIterations);
        }
        start.mean = stage.meanMu;
        start.sd = stage.meanSgm;
        ++k;
        ck = 0;
        start.widthMu = scale_sgm(stage.rateMu, ck) * start.widthMu;
        start.widthSgm = scale_sgm(stage.rateSgm, ck) * start.widthSgm;
        const TuningStage block{scale.locationFromSampler(start.mean),
                                scale.spreadFromSampler(start.sd), stage.rateMu, stage.rateSgm, ck};
        run.tuning.push_back(block);
        report::writeStageBlock(fout, block.startMu, block.startSgm, block.rateMu, block.rateSgm,
                                block.changed);
        if (ck != 0 && k >= stageLimit) {
            report::writeTuningStopped(fout, k);
            fout.publish();
            throw TuningNotConverged(k);
        }
    } while (ck != 0);
    start.stages = k;
    if (onTuned)
        onTuned(run);

    report::writeMainRunHeading(fout);
    {
        MainChain chain = runMainChain(run, observations, k, progress);
        run.meanMu = chain.meanMu;
        run.meanSgm = chain.meanSgm;
        run.rateMu = chain.rateMu;
        run.rateSgm = chain.rateSgm;
        cmmn::n_data = mainRunIterations;
        cmmn::smpl_mu = chain.mu;
        cmmn::smpl_sgm = chain.sgm;
        run.drawsMu = std::move(chain.mu);
        run.drawsSgm = std::move(chain.sgm);
    }
    report::writePosteriorMeans(fout, run.meanMu, run.meanSgm, run.rateMu, run.rateSgm);

    // Sorted once: the quantiles, the graphs and the summary all read the store.
    parallelInvoke([] { sortDraws(cmmn::smpl_mu); }, [] { sortDraws(cmmn::smpl_sgm); });

    const auto writeQuantilesOf = [&fout](const char* parameter, const std::vector<double>& sorted) {
        report::writeQuantiles(fout, parameter, reportQuantile(sorted, 0.25),
                               reportQuantile(sorted, 0.5), reportQuantile(sorted, 0.75),
                               reportQuantile(sorted, 0.025), reportQuantile(sorted, 0.975));
    };
    writeQuantilesOf("mu", cmmn::smpl_mu);
    writeQuantilesOf("sgm", cmmn::smpl_sgm);
    // The analysis is complete: the report may replace the old one, and the graph blocks
    // are appended to it while the user can already open it (unless the caller publishes
    // it once they are there).
    if (publish)
        fout.publish();
    return run;
}

} // namespace Korvane
