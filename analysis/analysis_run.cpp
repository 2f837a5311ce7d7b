#include "analysis/analysis_run.h"

#include "analysis/report_sections.h"
#include "common/posterior_store.h"
#include "common/qsort.h"
#include "sampler/mcmc.h"
#include "sampler/metropolis_math.h"

#include <cmath>
#include <string>

namespace Korvane {

namespace {

constexpr double bandLow = 0.3;
constexpr double bandHigh = 0.5;
constexpr double initialWidthFactor = 0.1;

std::unique_ptr<ProgressDisplay> makeDisplay(const ProgressDisplayFactory& progress)
{
    return progress ? progress() : nullptr;
}

// Element trunc(n_data * p) of a sorted sample; no interpolation.
double quantile(const std::vector<double>& sorted, double p)
{
    const auto index = static_cast<std::size_t>(static_cast<double>(cmmn::n_data) * p);
    return sorted[index];
}

struct ChainSummary {
    double meanMu;
    double meanSgm;
    double rateMu;
    double rateSgm;
};

// Averages over elements 1..NSimu (element 0 is the starting point, no draw), summed in
// index order and divided, not multiplied by a reciprocal, so that reports reproduce.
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

} // namespace

TuningNotConverged::TuningNotConverged(int stages)
    : std::runtime_error("the sampler could not be tuned for these data: the acceptance rates "
                         "were still outside 0.3 to 0.5 after " +
                         std::to_string(stages) + " tuning stages"),
      stages_(stages)
{
}

SampleStatistics sampleStatistics(std::span<const double> x) noexcept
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

void checkObservations(std::span<const double> x)
{
    if (x.size() < 2)
        throw DataRefused("fewer than two observations (n = " + std::to_string(x.size()) + ")");
    bool allEqual = true;
    for (double v : x)
        allEqual = allEqual && v == x[0];
    if (allEqual)
        throw DataRefused("all observations are equal");
    const SampleStatistics st = sampleStatistics(x);
    if (!std::isfinite(st.mean))
        throw DataRefused("the mean of the observations is not a finite number");
    if (!std::isfinite(st.sd))
        throw DataRefused("the standard deviation of the observations is not a finite number");
    if (st.sd == 0.0)
        throw DataRefused("the standard deviation of the observations is 0");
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

void runAnalysis(const std::string& dataPath, std::span<const double> observations,
                 ReportWriter& fout, const ProgressDisplayFactory& progress)
{
    runAnalysis(dataPath, observations, fout, progress, maxTuningStages);
}

void runAnalysis(const std::string& dataPath, std::span<const double> observations,
                 ReportWriter& fout, const ProgressDisplayFactory& progress, int stageLimit)
{
    // Data the tuning could never end with must not get this far; refuse before writing.
    checkObservations(observations);
    const int n = static_cast<int>(observations.size());
    const double* x = observations.data();

    report::writeHeader(fout, dataPath);
    report::writeCount(fout, n);
    report::writeData(fout, observations);
    const SampleStatistics st = sampleStatistics(observations);
    report::writeStatistics(fout, st.mean, st.sd);

    double startMean = st.mean;
    double startSD = st.sd;
    double widthSgm = st.sd * initialWidthFactor;
    double widthMu = widthSgm;
    int k = 0;
    int ck = 0;
    do {
        ChainSummary stage{};
        {
            MCMC chain(makeDisplay(progress));
            chain.dmf.SetMsg("Adaptive stage-" + std::to_string(k));
            chain.Init(k, n, x, tuningIterations, startMean, startSD, widthMu, widthSgm);
            chain.do_mcmc();
            stage = summarize(chain, tuningIterations);
        }
        startMean = stage.meanMu;
        startSD = stage.meanSgm;
        ++k;
        ck = 0;
        widthMu = scale_sgm(stage.rateMu, ck) * widthMu;
        widthSgm = scale_sgm(stage.rateSgm, ck) * widthSgm;
        report::writeStageBlock(fout, startMean, startSD, stage.rateMu, stage.rateSgm, ck);
        if (ck != 0 && k >= stageLimit) {
            report::writeTuningStopped(fout, k);
            fout.publish();
            throw TuningNotConverged(k);
        }
    } while (ck != 0);

    report::writeMainRunHeading(fout);
    ChainSummary posterior{};
    {
        MCMC chain(makeDisplay(progress));
        chain.dmf.SetMsg("Main MCMC");
        chain.Init(k, n, x, mainRunIterations, startMean, startSD, widthMu, widthSgm);
        chain.do_mcmc();
        posterior = summarize(chain, mainRunIterations);

        cmmn::n_data = mainRunIterations;
        cmmn::smpl_mu.assign(chain.mean.begin() + 1, chain.mean.end());
        cmmn::smpl_sgm.assign(chain.sd.begin() + 1, chain.sd.end());
    }
    report::writePosteriorMeans(fout, posterior.meanMu, posterior.meanSgm, posterior.rateMu,
                                posterior.rateSgm);

    cmmn::qSort(cmmn::smpl_mu, 0, cmmn::n_data - 1);
    cmmn::qSort(cmmn::smpl_sgm, 0, cmmn::n_data - 1);

    const auto writeQuantilesOf = [&fout](const char* parameter, const std::vector<double>& sorted) {
        report::writeQuantiles(fout, parameter, quantile(sorted, 0.25), quantile(sorted, 0.5),
                               quantile(sorted, 0.75), quantile(sorted, 0.025),
                               quantile(sorted, 0.975));
    };
    writeQuantilesOf("mu", cmmn::smpl_mu);
    writeQuantilesOf("sgm", cmmn::smpl_sgm);
    // The analysis is complete: the report may replace the old one, and the graph blocks
    // are appended to it while the user can already open it.
    fout.publish();
}

} // namespace Korvane
