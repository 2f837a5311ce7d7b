// korvane-batch's answers to a reference value, a region of practical equivalence and
// specification limits, its predictive block and its table, as a user gets them.
#include "batch_program.h"
#include "rng/rnp2to191.h"
#include "summary/monte_carlo_error.h"
#include "summary/posterior_summary.h"
#include "support/test_files.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

// GCC 12 warns falsely of overlapping copies where short strings are concatenated (its bug
// 105329).
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

namespace Korvane {
namespace {

using testing::quoted;
using testing::TempDir;

// Runs korvane-batch with a reference value, a region, limits and a table, and holds the results
// against values recomputed from its draws or from closed formulas. The main test reads the draws
// back through firstChain and repeats the program's arithmetic, so most of those comparisons are
// exact; expectWithinMcse serves where a Monte Carlo value meets the exact posterior. The exact
// comparisons hold only while the draws file gives back the very doubles the program used and `at`
// picks the same element as the program. The later tests cover left-out blocks, self-check
// warnings and the table's layout and digits.
const std::string exampleFile = std::string(KORVANE_SOURCE_DIR) + "/examples/sample-data.txt";

// Both vectors grow together: element i of each belongs to the same draw, which the effect size
// and the predictive values depend on.
struct Draws {
    std::vector<double> mu;
    std::vector<double> sgm;
};

// The first chain of a draws file.
Draws firstChain(const std::string& csv)
{
    std::istringstream in(csv);
    std::string line;
    // Drops the heading line.
    std::getline(in, line);
    Draws d;
    // Reading stops at the first line that is not of chain 1, so that chain's rows must stand
    // together directly below the heading.
    while (std::getline(in, line) && line.starts_with("1,")) {
        // The search starts at index 2, behind "1,". In "1,7,52.3,0.4" it finds the commas at 3
        // and 8, so mu is the text between them and sgm the rest.
        const auto second = line.find(',', 2);
        const auto third = line.find(',', second + 1);
        double mu = 0.0, sgm = 0.0;
        // from_chars ignores the locale and gives the double nearest to the text, as the exact
        // comparisons need. On text it cannot read, the value would stay 0.
        std::from_chars(line.data() + second + 1, line.data() + third, mu);
        std::from_chars(line.data() + third + 1, line.data() + line.size(), sgm);
        d.mu.push_back(mu);
        d.sgm.push_back(sgm);
    }
    return d;
}

// Takes the element at the rounded-down index n * p, without interpolating: of 100000 values, p =
// 0.025 gives index 2500 and p = 0.5 index 50000. The values must be sorted and not empty, and p
// below 1, or the index leaves the vector.
double at(const std::vector<double>& sorted, double p)
{
    return sorted[static_cast<std::size_t>(static_cast<double>(sorted.size()) * p)];
}

// Within four Monte Carlo standard errors of the exact value.
void expectWithinMcse(double mc, double exact, double mcse, const char* what)
{
    // A zero or infinite error would make the comparison below meaningless. A failed ASSERT leaves
    // only this helper; the calling test goes on.
    ASSERT_TRUE(std::isfinite(mcse) && mcse > 0.0) << what;
    EXPECT_LT(std::fabs(mc - exact), 4.0 * mcse) << what << ": " << mc << " against " << exact;
}

TEST(KorvaneBatchQuestions, AnswersAgreeWithTheDrawsAndWithTheExactPosterior)
{
    TempDir dir;
    const std::string summaryFile = dir.file("s.json"), drawsFile = dir.file("d.csv");
    const testing::SplitOutcome run = testing::runBatchSplit(
        "--reference 52.3 --rope 52.2,52.45 --limits 51,53.5 --summary " + quoted(summaryFile) +
            " --draws " + quoted(drawsFile) + " " + quoted(exampleFile) + " " + quoted(dir.file("r.txt")),
        dir.file("err.txt"));
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json s = nlohmann::json::parse(testing::readBytes(summaryFile));
    const Draws d = firstChain(testing::readBytes(drawsFile));
    // Every share and index below rests on this count, so the test ends here if it is wrong.
    ASSERT_EQ(d.mu.size(), 100000u);
    const double n = static_cast<double>(d.mu.size());

    // P(mu < C): the share of the draws, within the error of its indicator of the exact one.
    const nlohmann::json& r = s["reference"];
    EXPECT_EQ(r["value"], 52.3);
    const auto share = [&](auto test) { return static_cast<double>(std::count_if(d.mu.begin(), d.mu.end(), test)) / n; };
    // Exact equality is meant: the program and the test count the same draws and divide by the
    // same n. Both comparisons are strict, so a draw equal to 52.3 would belong to neither share.
    EXPECT_EQ(r["p_below"], share([](double v) { return v < 52.3; }));
    EXPECT_EQ(r["p_above"], share([](double v) { return v > 52.3; }));
    expectWithinMcse(r["p_below"], r["exact"]["p_below"], r["mcse_p"], "p_below");
    expectWithinMcse(r["p_above"], r["exact"]["p_above"], r["mcse_p"], "p_above");
    std::vector<double> delta(d.mu.size());
    // Each draw's mu is divided by the sgm of that same draw; sorting comes only afterwards, for
    // the quantiles.
    for (std::size_t i = 0; i < delta.size(); ++i)
        delta[i] = (d.mu[i] - 52.3) / d.sgm[i];
    std::sort(delta.begin(), delta.end());
    const nlohmann::json& e = r["effect_size"];
    EXPECT_EQ(e["median"], at(delta, 0.5));
    EXPECT_EQ(e["ci95"][0], at(delta, 0.025));
    EXPECT_EQ(e["ci95"][1], at(delta, 0.975));
    EXPECT_EQ(e["hdi95"][0], highestDensityInterval95(delta).lower);
    // Dividing by a positive sgm keeps the sign, so the effect size is positive in exactly the
    // draws where mu exceeds 52.3.
    EXPECT_EQ(e["p_positive"], r["p_above"]);
    // Every quantity worked out draw by draw has its errors, none below those of as many
    // independent draws.
    double deltaSquares = 0.0;
    const double deltaMean = e["mean"];
    for (double v : delta)
        deltaSquares += (v - deltaMean) * (v - deltaMean);
    // The right side is the sample sd over the root of n, the error that independent draws would
    // have.
    EXPECT_GE(e["mcse_mean"].get<double>(), std::sqrt(deltaSquares / (n - 1.0)) / std::sqrt(n));
    for (const nlohmann::json& errors : {e, s["limits"]["fraction_outside"], s["limits"]["cpk"], s["limits"]["cp"]}) {
        for (const nlohmann::json& mcse : {errors["mcse_mean"], errors["mcse_median"], errors["mcse_ci95"][0], errors["mcse_ci95"][1]})
            EXPECT_GT(mcse.get<double>(), 0.0) << errors;
    }

    const nlohmann::json& rope = s["rope"];
    // The region includes both its ends, unlike the strict comparisons with the reference value.
    const double inside = share([](double v) { return v >= 52.2 && v <= 52.45; });
    EXPECT_EQ(rope["p_inside"], inside);
    // Three rounded quotients need not add up to exactly 1, so this comparison allows a few units
    // in the last place.
    EXPECT_DOUBLE_EQ(rope["p_below"].get<double>() + rope["p_inside"].get<double>() + rope["p_above"].get<double>(), 1.0);
    std::vector<double> indicator(d.mu.size());
    std::transform(d.mu.begin(), d.mu.end(), indicator.begin(), [](double v) { return v >= 52.2 && v <= 52.45 ? 1.0 : 0.0; });
    // A share is the mean of an indicator that is 1 inside and 0 outside, so its error is the
    // ordinary error of a mean. The indicator keeps the order of the draws.
    EXPECT_EQ(rope["mcse_p_inside"], mcseMean(indicator));
    // Every share has its error, no smaller than that of as many independent draws.
    for (const char* share : {"p_below", "p_inside", "p_above"}) {
        const double p = rope[share], mcse = rope[std::string("mcse_") + share];
        expectWithinMcse(p, rope["exact"][share], mcse, share);
        // The bound is the binomial error: for p = 0.5 and n = 100000 it is about 0.0016.
        EXPECT_GE(mcse, std::sqrt(p * (1.0 - p) / n)) << share;
    }
    // One draw more or less changes a share by 1/n, here 0.00001, so no finer difference can show.
    EXPECT_EQ(s["main_run"]["share_resolution"], 1.0 / n);
    const double hdiLow = s["mu"]["hdi95"][0], hdiHigh = s["mu"]["hdi95"][1];
    // The whole 95% interval decides. Inside needs both ends within the region, outside needs the
    // interval clear of it on one side; an interval from 52.1 to 52.4 overlaps the lower edge and
    // stays undecided.
    EXPECT_EQ(rope["decision"], hdiLow >= 52.2 && hdiHigh <= 52.45 ? "inside"
                                : hdiHigh < 52.2 || hdiLow > 52.45 ? "outside"
                                                                   : "undecided");

    // The mean fraction outside is the predictive probability of falling outside.
    const nlohmann::json& l = s["limits"];
    expectWithinMcse(l["fraction_outside"]["mean"], l["exact"]["p_outside"], l["fraction_outside"]["mcse_mean"],
                     "fraction outside");
    std::vector<double> cp(d.sgm.size());
    // The distance between the limits over six sgm: an sgm of 0.5 gives 2.5 / 3, about 0.83.
    std::transform(d.sgm.begin(), d.sgm.end(), cp.begin(), [](double g) { return (53.5 - 51.0) / (6.0 * g); });
    // Cp falls as sgm rises, so sorting reverses the order. Index 50000 here matches index 49999
    // among the sorted sgm, which is why the median is taken from cp itself and not worked out
    // from the median sgm.
    std::sort(cp.begin(), cp.end());
    EXPECT_EQ(l["cp"]["median"], at(cp, 0.5));

    // One new value per draw from the generator's own substream, reproduced here.
    rnp2to191::RNP2to191 generator;
    // The jump must come before the first value, and each draw must take exactly one call, in file
    // order. Any other sequence would shift the random numbers and break the equalities below.
    generator.Jump2toj(150);
    std::vector<double> next(d.mu.size());
    for (std::size_t i = 0; i < next.size(); ++i)
        next[i] = generator.normalMS(d.mu[i], d.sgm[i]);
    // `next` keeps the order of the draws for the error estimates, while this copy serves the
    // quantiles; mcseQuantile is given both.
    std::vector<double> sorted = next;
    std::sort(sorted.begin(), sorted.end());
    const nlohmann::json& p = s["predictive"];
    EXPECT_EQ(p["median"], at(sorted, 0.5));
    EXPECT_EQ(p["q1"], at(sorted, 0.25));
    EXPECT_EQ(p["ci95"][1], at(sorted, 0.975));
    for (const auto& [key, prob] : {std::pair{"median", 0.5}, std::pair{"q1", 0.25}, std::pair{"q3", 0.75}})
        expectWithinMcse(p[key], p["exact"][key], mcseQuantile(next, sorted, prob, p[key]), key);
    expectWithinMcse(p["mean"], p["exact"]["mean"], mcseMean(next), "predictive mean");
}

TEST(KorvaneBatchQuestions, OneSidedLimitsHaveNoCpAndUnaskedBlocksAreLeftOut)
{
    TempDir dir;
    const std::string files = " " + quoted(exampleFile) + " " + quoted(dir.file("r.txt"));
    // Nothing before the comma means that there is no lower limit.
    const testing::SplitOutcome oneSided =
        testing::runBatchSplit("--limits ,53.5 --summary -" + files, dir.file("err.txt"));
    ASSERT_EQ(oneSided.status, 0) << oneSided.err;
    const nlohmann::json s = nlohmann::json::parse(oneSided.out);
    EXPECT_TRUE(s["limits"]["lower"].is_null());
    EXPECT_EQ(s["limits"]["upper"], 53.5);
    // Cp needs the distance between two limits. It appears as null, as the lower limit does,
    // whereas whole blocks that were not asked for are absent.
    EXPECT_TRUE(s["limits"]["cp"].is_null());
    EXPECT_FALSE(s.contains("reference") || s.contains("rope"));
    // The predictive block needs no option of its own.
    EXPECT_TRUE(s.contains("predictive"));

    // Asked without a summary to put them in: said so, and the run goes on.
    const testing::SplitOutcome unanswered = testing::runBatchSplit("--reference 1" + files, dir.file("err.txt"));
    EXPECT_EQ(unanswered.status, 0);
    EXPECT_NE(unanswered.err.find("--reference adds to the summary"), std::string::npos) << unanswered.err;
}

// Monte Carlo values that the exact posterior contradicts are listed, said once on standard
// error and marked in the table; sound runs of ordinary data give none.
TEST(KorvaneBatchQuestions, TheSummaryChecksItselfAgainstTheExactPosterior)
{
    TempDir dir;
    // Three observations: a new one is Cauchy (a t with one degree of freedom) about
    // m = 7/3 with scale sqrt(S (1 + 1/n)) = sqrt(56 / 9), whose tails beyond -1586 and 1590
    // hold 0.001, which 100000 draws of mu and sgm scarcely reach.
    const std::string three = dir.file("three.txt");
    testing::writeBytes(three, "/\r\n1\r\n2\r\n4\r\n/\r\n");
    const double m = 7.0 / 3.0, scale = std::sqrt(56.0 / 9.0);
    // The Cauchy distribution function is 1/2 + atan(z) / pi, and the halves cancel in the
    // difference. S is 14/3 for 1, 2 and 4, so the scale is about 2.49 and each tail about 2.49 /
    // (pi * 1588), or 0.0005.
    const double cauchyOutside = 1.0 - (std::atan((1590.0 - m) / scale) - std::atan((-1586.0 - m) / scale)) / M_PI;
    struct Case {
        std::string data;
        std::string options;
        std::vector<std::string> disagreeing;
    };
    // The first two cases use ordinary data, with one chain setting left at its default and one
    // set to 4, and must raise nothing. Only the third may disagree, and only in the named
    // quantity.
    for (const Case& c : {Case{exampleFile, "--reference 52.3 --rope 52.2,52.45 --limits 51,53.5", {}},
                          Case{exampleFile, "--chains 4 --reference 52 --rope 52,52.5 --limits 50,55", {}},
                          Case{three, "--limits -1586,1590", {"limits.fraction_outside.mean"}}}) {
        SCOPED_TRACE(c.options);
        const testing::SplitOutcome run = testing::runBatchSplit(
            c.options + " --summary - " + quoted(c.data) + " " + quoted(dir.file("r.txt")), dir.file("err.txt"));
        ASSERT_EQ(run.status, 0) << run.err;
        const nlohmann::json s = nlohmann::json::parse(run.out);
        std::vector<std::string> found;
        // The default is an empty array because the key is missing when there are no warnings.
        for (const nlohmann::json& w : s.value("warnings", nlohmann::json::array())) {
            // Other kinds of warning may share the array and are passed over.
            if (w["kind"] == "monte_carlo_disagrees")
                found.push_back(w["quantity"]);
        }
        EXPECT_EQ(found, c.disagreeing);
        const bool warned = run.err.find("warning: the draws disagree with the exact posterior in") != std::string::npos;
        // Standard error must warn exactly when the summary lists a disagreement.
        EXPECT_EQ(warned, !c.disagreeing.empty()) << run.err;
        if (c.disagreeing.empty())
            continue;
        const nlohmann::json& w = s["warnings"][0];
        const nlohmann::json& l = s["limits"];
        EXPECT_EQ(w["monte_carlo"], l["fraction_outside"]["mean"]);
        EXPECT_EQ(w["mcse"], l["fraction_outside"]["mcse_mean"]);
        EXPECT_EQ(w["exact"], l["exact"]["p_outside"]);
        // Ties the program's exact value to the formula worked out above, so that the disagreement
        // lies with the draws and not with the exact side.
        EXPECT_NEAR(w["exact"].get<double>(), cauchyOutside, 1e-12);
        // The same four standard errors that expectWithinMcse allows, turned round: here they must
        // be exceeded.
        EXPECT_GT(std::fabs(w["monte_carlo"].get<double>() - cauchyOutside), 4.0 * w["mcse"].get<double>());

        const testing::SplitOutcome table = testing::runBatchSplit(
            c.options + " --table " + quoted(c.data) + " " + quoted(dir.file("r.txt")), dir.file("err.txt"));
        // The leading newline ties the label to the start of a line, and the asterisk behind it is
        // the mark. mu, which agrees, must carry none.
        EXPECT_NE(table.out.find("\nfraction outside * "), std::string::npos) << table.out;
        EXPECT_NE(table.out.find("\nP(new observation outside the limits) * "), std::string::npos) << table.out;
        EXPECT_EQ(table.out.find("\nmu *"), std::string::npos) << table.out;
    }
}

// Characters, not bytes.
std::size_t width(const std::string& line)
{
    // In UTF-8 every byte after a character's first has 10 as its top bits, so such bytes are left
    // out. The sign ≤ is E2 89 A4: masked with C0 these give C0, 80 and 80, and one character is
    // counted.
    return static_cast<std::size_t>(std::count_if(line.begin(), line.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

TEST(KorvaneBatchQuestions, TablePrintsTheSummaryAlignedOnStandardOutput)
{
    TempDir dir;
    const std::string report = dir.file("r.txt"), summaryFile = dir.file("s.json");
    const std::string files = " " + quoted(exampleFile) + " " + quoted(report);
    const testing::SplitOutcome alone =
        testing::runBatchSplit("--table --reference 52 --rope 52,52.5 --limits 50,55" + files, dir.file("err.txt"));
    ASSERT_EQ(alone.status, 0) << alone.err;
    // The table takes standard output, so the note about the saved report goes to standard error.
    EXPECT_EQ(alone.err, report + " was saved.\n");
    const testing::SplitOutcome beside = testing::runBatchSplit(
        "--table --reference 52 --rope 52,52.5 --limits 50,55 --summary " + quoted(summaryFile) + files,
        dir.file("err.txt"));
    ASSERT_EQ(beside.status, 0) << beside.err;
    // Writing a summary file as well must not change the table.
    EXPECT_EQ(beside.out, alone.out);
    EXPECT_EQ(beside.err, report + " was saved.\n" + summaryFile + " was saved.\n");

    // Every block's lines end in the same column, as its numbers are right-aligned.
    std::istringstream in(alone.out);
    // Starts with one block for the lines above the first blank line; each blank line then opens
    // another.
    std::vector<std::vector<std::string>> blocks(1);
    for (std::string line; std::getline(in, line);) {
        if (line.empty())
            blocks.emplace_back();
        else
            blocks.back().push_back(line);
    }
    ASSERT_GE(blocks.size(), 3u);
    // Only the second and third blocks are checked for alignment.
    for (std::size_t b = 1; b < 3; ++b) {
        for (const std::string& line : blocks[b])
            EXPECT_EQ(width(line), width(blocks[b][0])) << line;
    }
    const std::vector<std::string>& quantities = blocks[1];
    // One heading line and seven rows. Row 0 is the heading, so mu is row 1, sgm row 2 and the new
    // observation row 3.
    ASSERT_EQ(quantities.size(), 8u) << alone.out;
    EXPECT_NE(quantities[0].find("ESS bulk"), std::string::npos);
    const nlohmann::json s = nlohmann::json::parse(testing::readBytes(summaryFile));
    const std::string essBulk = std::to_string(std::lround(s["mu"]["ess_bulk"].get<double>()));
    EXPECT_TRUE(quantities[1].starts_with("mu ")) << quantities[1];
    // The blanks around the number keep it from matching a part of a longer one.
    EXPECT_NE(quantities[1].find(" " + essBulk + " "), std::string::npos) << quantities[1];
    EXPECT_TRUE(quantities[2].starts_with("sgm ")) << quantities[2];
    EXPECT_NE(alone.out.find("P(52 ≤ mu ≤ 52.5)"), std::string::npos);

    // Each Monte Carlo value to the place of its error's second significant digit, the error
    // to two digits, the exact interval to six digits (or the decimals beside it).
    const auto cells = [](const std::string& line) {
        // Two or more blanks part the cells, while a single blank belongs to the text, as in "52.1
        // – 52.6". At the last cell `gap` is npos, so substr takes the rest of the line and the
        // loop ends.
        std::vector<std::string> out;
        for (std::size_t i = 0; i < line.size();) {
            const std::size_t gap = line.find("  ", i);
            out.push_back(line.substr(i, gap - i));
            i = gap == std::string::npos ? line.size() : line.find_first_not_of(' ', gap);
        }
        return out;
    };
    const auto toPlaceOf = [](double v, double error) {
        char text[64];
        // Rounding the error to two digits comes first, since it can raise the exponent. An error
        // of 0.0123 prints as 1.2e-02, giving 1 + 2 = 3 decimals, so 52.3456 becomes 52.346. An
        // error of 0.0996 prints as 1.0e-01 and gives 2. From 10 upwards the number of decimals
        // stays at 0.
        std::snprintf(text, sizeof text, "%.1e", error);
        const int decimals = std::max(0, 1 - std::atoi(std::strchr(text, 'e') + 1));
        std::snprintf(text, sizeof text, "%.*f", decimals, v);
        return std::string(text);
    };
    for (const auto& [row, name] : {std::pair{1, "mu"}, std::pair{2, "sgm"}}) {
        const nlohmann::json& p = s[name];
        const std::vector<std::string> c = cells(quantities[static_cast<std::size_t>(row)]);
        // The name and ten columns; a new column would shift the indices used below.
        ASSERT_EQ(c.size(), 11u) << quantities[static_cast<std::size_t>(row)];
        EXPECT_EQ(c[1], toPlaceOf(p["mean"], p["mcse_mean"])) << name;
        EXPECT_EQ(c[2], toPlaceOf(p["mcse_mean"], p["mcse_mean"])) << name;
        EXPECT_EQ(c[4], toPlaceOf(p["ci95"][0], p["mcse_ci95"][0])) << name;
        EXPECT_EQ(c[5], toPlaceOf(p["median"], p["mcse_median"])) << name;
        EXPECT_EQ(c[6], toPlaceOf(p["ci95"][1], p["mcse_ci95"][1])) << name;
    }
    // The exact interval of a new observation, from 10 to 100: six digits are four decimals.
    char exact[64];
    std::snprintf(exact, sizeof exact, "%.4f – %.4f", s["predictive"]["exact"]["ci95"][0].get<double>(),
                  s["predictive"]["exact"]["ci95"][1].get<double>());
    EXPECT_TRUE(quantities[3].ends_with(exact)) << quantities[3];

    // The order of the redirections matters: standard error is first joined to the captured
    // output, and only then does standard output go to /dev/full, where writing fails for lack of
    // space. The other way round, the message would be lost too.
    const testing::Outcome full = testing::runShell(testing::batchCommand() + " --table" + files + " 2>&1 >/dev/full");
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(full.output.find("cannot write the table to standard output"), std::string::npos) << full.output;
}

// The table's digits follow the draws' precision, not their scale: the same observations
// times 1e300 or 1e-150 show as many significant digits in every cell, also where the
// posterior has no sd (four observations) and the row's precision cannot come from it.
TEST(KorvaneBatchQuestions, TableShowsTheSameDigitsAtEveryScale)
{
    TempDir dir;
    // Describes a cell by its count of significant digits, whatever the scale: "0.0120" and
    // "1.20e-150" both give 3. A range gives one count for each end.
    const auto digits = [](const std::string& cell) {
        std::string shape;
        for (std::size_t i = 0; i < cell.size();) {
            const std::size_t end = std::min(cell.find(" – ", i), cell.size());
            std::string number = cell.substr(i, end - i);
            number = number.substr(0, number.find('e'));
            std::erase_if(number, [](char c) { return c < '0' || c > '9'; });
            // Leading zeros only place the decimal point. Where no digit is left, as in a cell of
            // words or plain zeros, the text itself stands in for the count.
            number.erase(0, std::min(number.find_first_not_of('0'), number.size()));
            shape += number.empty() ? cell.substr(i, end - i) + " " : std::to_string(number.size()) + " ";
            // Steps over the separator by its length in bytes, as the dash takes more than one.
            i = end == cell.size() ? end : end + std::string_view(" – ").size();
        }
        return shape;
    };
    const auto rowShapes = [&](const std::string& table) {
        std::vector<std::string> shapes;
        std::istringstream in(table);
        for (std::string line; std::getline(in, line);) {
            if (!line.starts_with("mu ") && !line.starts_with("sgm "))
                continue;
            std::string shape;
            // Starts at the first wide gap, so the row's name is left out. A row "mu   2.33
            // 0.010" becomes "[3 ][2 ]".
            for (std::size_t i = line.find("  "); i != std::string::npos && i < line.size();) {
                i = line.find_first_not_of(' ', i);
                const std::size_t gap = line.find("  ", i);
                shape += "[" + digits(line.substr(i, gap - i)) + "]";
                i = gap;
            }
            shapes.push_back(shape);
        }
        return shapes;
    };
    for (const char* values : {"1 2 4 3.5", "1 2 4"}) {
        std::vector<std::string> shapes;
        // The unscaled data must come first, as its shapes are the pattern for the other two
        // scales.
        for (const char* exponent : {"", "e300", "e-150"}) {
            std::string data = "/\n";
            std::istringstream in(values);
            // The exponent is appended as text, so 3.5 becomes 3.5e300 and the digits in the file
            // stay the same.
            for (std::string v; in >> v;)
                data += v + exponent + "\n";
            const std::string file = dir.file("d.txt");
            testing::writeBytes(file, data + "/\n");
            const testing::SplitOutcome run =
                testing::runBatchSplit("--table " + quoted(file) + " " + quoted(dir.file("r.txt")), dir.file("err.txt"));
            ASSERT_EQ(run.status, 0) << run.err;
            const std::vector<std::string> these = rowShapes(run.out);
            // Exactly the rows mu and sgm; two empty lists would otherwise compare as equal.
            ASSERT_EQ(these.size(), 2u) << run.out;
            // Only the first scale fills the pattern, so its own comparison below holds trivially.
            if (shapes.empty())
                shapes = these;
            EXPECT_EQ(these, shapes) << values << " times 1" << exponent << "\n" << run.out;
        }
    }
}

} // namespace
} // namespace Korvane
