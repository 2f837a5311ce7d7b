#pragma once

#include "analysis/report_writer.h"
#include "sampler/observation_scale.h"
#include "sampler/progress_display.h"

#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace Korvane {

// Observations the sampler cannot be tuned for; the message names the reason.
class DataRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The tuning stages did not bring both acceptance rates into the band.
class TuningNotConverged : public std::runtime_error {
public:
    explicit TuningNotConverged(int stages);
    int stages() const noexcept { return stages_; }

private:
    int stages_;
};

inline constexpr int tuningIterations = 10000;
inline constexpr int mainRunIterations = 100000;
inline constexpr int maxTuningStages = 1000;

struct SampleStatistics {
    double mean = 0.0;
    double sd = 0.0; // divisor n - 1
};

// Mean and standard deviation, summed in index order as the report prints them.
SampleStatistics sampleStatistics(std::span<const double> x) noexcept;

// Element trunc(N p) of a sorted sample of N, the report's quantile; no interpolation.
double reportQuantile(std::span<const double> sorted, double p);

// Throws DataRefused for data the tuning could never end with or whose posterior is not
// proper: fewer than three observations, all observations equal, a mean or a standard
// deviation not finite, a spread whose squares underflow.
void checkObservations(std::span<const double> x);

// The factor for a proposal standard deviation after a tuning stage with acceptance rate
// acpt_r; adds 1 to ck when the factor is not 1.
double scale_sgm(double acpt_r, int& ck) noexcept;

// One tuning stage as its report block gives it, in the observations' units.
struct TuningStage {
    double startMu = 0.0;  // the chain averages: the next stage's starting point
    double startSgm = 0.0;
    double rateMu = 0.0;
    double rateSgm = 0.0;
    int changed = 0; // n_param: how many proposal widths the stage changed
};

// What a main run starts from once the tuning has ended, in the sampler's units.
struct TunedStart {
    int stages = 0; // the number of tuning stages, the main run's jump count
    double mean = 0.0;
    double sd = 0.0;
    double widthMu = 0.0;
    double widthSgm = 0.0;
};

// A main run's draws (elements 1 to NSimu of its chains) in the observations' units, in
// iteration order, with their averages and the acceptance rates.
struct MainChain {
    std::vector<double> mu;
    std::vector<double> sgm;
    double meanMu = 0.0; // averaged in the sampler's units, then converted
    double meanSgm = 0.0;
    double rateMu = 0.0;
    double rateSgm = 0.0;
};

struct AnalysisResult {
    ObservationScale scale;
    std::vector<double> samplerObservations; // empty when the scale is not standardised
    std::vector<TuningStage> tuning;
    TunedStart start;
    double meanMu = 0.0; // the main run's posterior means and rates, as the report gives them
    double meanSgm = 0.0;
    double rateMu = 0.0;
    double rateSgm = 0.0;
    // The main run's draws in iteration order, in the observations' units; the posterior
    // sample store holds them sorted.
    std::vector<double> drawsMu;
    std::vector<double> drawsSgm;
};

// Called once the tuning has ended, before the main run, so that further main runs from
// the same start can run beside it. The result holds the tuning and the start only, and
// lives on only until runAnalysis returns: keep a copy of what is needed.
using TunedCallback = std::function<void(const AnalysisResult&)>;

// The analysis from the observations to the posterior quantiles: writes the report from
// its header to the quantile section of sgm, publishes it and fills the posterior sample
// store. The observations must have passed checkObservations. Throws TuningNotConverged
// (after writing and publishing the report's last line saying so) and ReportWriteError
// (the report unpublished).
AnalysisResult runAnalysis(const std::string& dataPath, std::span<const double> observations,
                           ReportWriter& fout, const ProgressDisplayFactory& progress = {});
// The same with another limit on the number of tuning stages; without `publish`, a
// complete analysis leaves the report unpublished for the caller to finish.
AnalysisResult runAnalysis(const std::string& dataPath, std::span<const double> observations,
                           ReportWriter& fout, const ProgressDisplayFactory& progress,
                           int stageLimit, const TunedCallback& onTuned = {}, bool publish = true);

// One main run of mainRunIterations from the tuned start on jump-ahead substream `jump`
// (the analysis's own main run is jump start.stages). `observations` are the data in the
// observations' units; the result's samplerObservations are used when standardised.
MainChain runMainChain(const AnalysisResult& tuned, std::span<const double> observations,
                       int jump, const ProgressDisplayFactory& progress = {});

} // namespace Korvane
