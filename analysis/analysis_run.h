#pragma once

#include "analysis/report_writer.h"
#include "sampler/progress_display.h"

#include <span>
#include <stdexcept>
#include <string>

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

// Throws DataRefused for data the tuning could never end with: fewer than two
// observations, all observations equal, a mean or a standard deviation not finite.
void checkObservations(std::span<const double> x);

// The factor for a proposal standard deviation after a tuning stage with acceptance rate
// acpt_r; adds 1 to ck when the factor is not 1.
double scale_sgm(double acpt_r, int& ck) noexcept;

// The analysis from the observations to the posterior quantiles: writes the report from
// its header to the quantile section of sgm, publishes it and fills the posterior sample
// store. The observations must have passed checkObservations. Throws TuningNotConverged
// (after writing and publishing the report's last line saying so) and ReportWriteError
// (the report unpublished).
void runAnalysis(const std::string& dataPath, std::span<const double> observations,
                 ReportWriter& fout, const ProgressDisplayFactory& progress = {});
// The same with another limit on the number of tuning stages.
void runAnalysis(const std::string& dataPath, std::span<const double> observations,
                 ReportWriter& fout, const ProgressDisplayFactory& progress, int stageLimit);

} // namespace Korvane
