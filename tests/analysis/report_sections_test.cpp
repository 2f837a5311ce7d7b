/*
 * Checks the text of each report section line by line. The helper written() runs a callback
 * against a ReportWriter on a temporary file, closes it and returns the lines read back. A
 * parameterised test feeds it a table of single sections, and two further tests cover a whole
 * report and other regional symbols. Sections begin with an empty line, except the header, which
 * ends with one.
 */
#include "analysis/report_sections.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Korvane {
namespace {

using Lines = std::vector<std::string>;

// The callback receives an open writer and must not close it, as that happens here.
Lines written(const std::function<void(ReportWriter&)>& write,
              const RegionalSymbols& symbols = RegionalSymbols::invariant())
{
    // Declared before the writer, so the folder is destroyed after it.
    const testing::TempDir dir;
    const std::string path = dir.file("report.txt");
    ReportWriter out(path, symbols);
    write(out);
    // Closing has to come before reading, since the lines reach the file at this path on
    // publishing.
    out.close();
    return testing::readCrLfLines(path);
}

struct Case {
    // Becomes part of the GoogleTest name, so it must be unique and consist of letters, digits or
    // underscores.
    const char* name;
    std::function<void(ReportWriter&)> write;
    Lines lines;
};

// Values chosen from the worked examples of the number formats, so that every line is
// known without running the formatter.
const Case cases[] = {
    {"Header", [](auto& out) { report::writeHeader(out, "/home/user/sample.txt"); },
     {"Data file.../home/user/sample.txt", ""}},
    {"Count", [](auto& out) { report::writeCount(out, 4567); }, {"", "Number of data = 4567"}},
    {"Data",
     [](auto& out) {
         // The values take in both notations, negative zero and numbers wider than the
         // 10-character field. The tenth value shows that a two-digit index shifts the line
         // instead of narrowing the padding.
         const std::vector<double> x{1.5, 1000, 0.00001, 2.5, 100, 0.1, -0.0, 0.0001, 1.0 / 3,
                                     12345678901};
         report::writeData(out, x);
     },
     {"", "Data...", "1:        1.5", "2:       1000", "3:      1E-05", "4:        2.5",
      "5:        100", "6:        0.1", "7:          0", "8:     0.0001",
      "9: 0.333333333333333", "10: 12345678901"}},
    {"NoData", [](auto& out) { report::writeData(out, {}); }, {"", "Data..."}},
    {"Statistics", [](auto& out) { report::writeStatistics(out, 0.5, 0.4567); },
     {"", "Mean = 0.50000     sd = 0.45670"}},
    {"StageBlock", [](auto& out) { report::writeStageBlock(out, 2.5, 0.1, 0.5, 0.4567, 2); },
     {"", "InitMean = 2.5   InitSD = 0.1", "r_acpt_mean = 0.50000   r_accpt_sd = 0.45670",
      "n_param = 2"}},
    {"MainRunHeading", [](auto& out) { report::writeMainRunHeading(out); },
     {"", "Main MCMC starts.", ""}},
    {"PosteriorMeans",
     [](auto& out) { report::writePosteriorMeans(out, 1.0 / 3, 2.0 / 3, 0.5, 0.4567); },
     {"", "Mean(mu) = 0.333333333333333   Mean(sgm) = 0.666666666666667",
      "r_acpt_mean = 0.50000   r_accpt_sd = 0.45670"}},
    {"QuantilesOfMu",
     [](auto& out) {
         // The arguments are the three quartiles, then the lower and upper interval bounds. All
         // are written with five decimals: 0.123455 becomes 0.12346 and 0.000005 becomes 0.00001.
         report::writeQuantiles(out, "mu", -1.23456789, 0.123455, 0.5, 0.000005,
                                12345678901.234568);
     },
     {"", "Q1(mu) = -1.23457   Med(mu) = 0.12346   Q3(mu) = 0.50000",
      "95% Credible Interval(mu) = [0.00001, 12345678901.23460]"}},
    {"QuantilesOfSgm",
     [](auto& out) { report::writeQuantiles(out, "sgm", 0.4567, 0.5, 0.5, -0.000001, 0.5); },
     {"", "Q1(sgm) = 0.45670   Med(sgm) = 0.50000   Q3(sgm) = 0.50000",
      "95% Credible Interval(sgm) = [0.00000, 0.50000]"}},
    {"GraphBlock", [](auto& out) { report::writeGraphBlock(out, "sgm", 0.00001, 0.4567); },
     {"", "k_w(sgm) = 1E-05", "Mod(sgm) = 0.45670"}},
    {"TuningStopped", [](auto& out) { report::writeTuningStopped(out, 1000); },
     {"", "Tuning did not converge after 1000 stages; analysis stopped."}},
};

// Needs no state of its own; it just carries the Case parameter.
class ReportSection : public ::testing::TestWithParam<Case> {};

TEST_P(ReportSection, WritesItsLines)
{
    EXPECT_EQ(written(GetParam().write), GetParam().lines);
}

// The name function replaces the default numeric suffix, giving names such as
// Sections/ReportSection.WritesItsLines/Header.
INSTANTIATE_TEST_SUITE_P(Sections, ReportSection, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Report, ThreeObservationsTwoStagesAndOneDrawingEachMake37Lines)
{
    // The sections add up as 2 for the header, 2 for the count, 5 for the data, 2 for the
    // statistics, 8 for two stages, 3 for the heading, 3 for the means, 6 for the quantiles and 6
    // for the graphs, 37 in all. A change in the length of one section shifts the indices below.
    const Lines lines = written([](ReportWriter& out) {
        const std::vector<double> x{1, 2, 4};
        report::writeHeader(out, "data.txt");
        report::writeCount(out, 3);
        report::writeData(out, x);
        report::writeStatistics(out, 7.0 / 3, 1.5275252316519468);
        report::writeStageBlock(out, 2.3, 1.4, 0.2, 0.7, 2);
        report::writeStageBlock(out, 2.33, 1.5, 0.4, 0.45, 0);
        report::writeMainRunHeading(out);
        report::writePosteriorMeans(out, 2.3, 1.9, 0.41, 0.44);
        report::writeQuantiles(out, "mu", 1, 2, 3, 0, 4);
        report::writeQuantiles(out, "sgm", 1, 2, 3, 0, 4);
        report::writeGraphBlock(out, "mu", 0.1, 2.3);
        report::writeGraphBlock(out, "sgm", 0.1, 1.9);
    });
    // Must stop the test on a mismatch, because the indexing below is unchecked.
    ASSERT_EQ(lines.size(), 37u);
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], "Number of data = 3");
    EXPECT_EQ(lines[20], "Main MCMC starts.");
    // The heading ends with an empty line and the next section starts with one, so two stand in a
    // row.
    EXPECT_EQ(lines[21], "");
    EXPECT_EQ(lines[22], "");
    EXPECT_EQ(lines[23], "Mean(mu) = 2.3   Mean(sgm) = 1.9");
}

TEST(Report, NumbersUseTheWritersSymbols)
{
    RegionalSymbols german;
    german.decimalSeparator = ",";
    german.groupSeparator = ".";
    // 1234.5 is written without a group separator, although the symbols supply one.
    EXPECT_EQ(written([](auto& out) { report::writeStatistics(out, 1234.5, 0.25); }, german),
              (Lines{"", "Mean = 1234,50000     sd = 0,25000"}));
    EXPECT_EQ(written([](auto& out) { report::writeGraphBlock(out, "mu", 2.5, 1.5); }, german),
              (Lines{"", "k_w(mu) = 2,5", "Mod(mu) = 1,50000"}));
}

} // namespace
} // namespace Korvane
