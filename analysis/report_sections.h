#pragma once

#include "analysis/report_writer.h"

#include <span>
#include <string_view>

// One function per section of the report, so that every fixed text lives here.
namespace Korvane::report {

// "Data file..." + path, then an empty line.
void writeHeader(ReportWriter& out, std::string_view dataPath);
// Empty line, "Number of data = " + n.
void writeCount(ReportWriter& out, int n);
// Empty line, "Data...", then "i: " + x_i in the general format right-aligned in 10.
void writeData(ReportWriter& out, std::span<const double> x);
// Empty line, "Mean = " + m + "     sd = " + s, both "F5".
void writeStatistics(ReportWriter& out, double mean, double sd);
// The four lines of one tuning stage.
void writeStageBlock(ReportWriter& out, double startMean, double startSD, double rateMu,
                     double rateSgm, int ck);
// Empty line, "Main MCMC starts.", empty line.
void writeMainRunHeading(ReportWriter& out);
// Empty line, the two posterior means (general), the two acceptance rates ("F5").
void writePosteriorMeans(ReportWriter& out, double meanMu, double meanSgm, double rateMu,
                         double rateSgm);
// Quantile section of one parameter ("mu" or "sgm"), all "F5".
void writeQuantiles(ReportWriter& out, std::string_view parameter, double q1, double median,
                    double q3, double lower, double upper);
// Graph block of one parameter: empty line, "k_w(<p>) = " + width [G], "Mod(<p>) = " + mode [F5].
void writeGraphBlock(ReportWriter& out, std::string_view parameter, double kernelWidth,
                     double mode);
// The last line of a report whose tuning was stopped.
void writeTuningStopped(ReportWriter& out, int stages);

} // namespace Korvane::report
