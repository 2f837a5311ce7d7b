#include "summary/summary_table.h"

#include "common/safe_text.h"

#include "analysis/number_format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

namespace Korvane {

namespace {

constexpr std::string_view missing = "—";

// Characters, not bytes: every character of the table is one column wide.
std::size_t columns(std::string_view text)
{
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string significant(double v, int digits)
{
    if (!std::isfinite(v))
        return std::string(missing);
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, digits).ptr;
    return std::string(buffer, end);
}

std::string significant(const std::optional<double>& v, int digits)
{
    return v ? significant(*v, digits) : std::string(missing);
}

std::string whole(double v)
{
    return std::isfinite(v) ? significant(std::round(v), 17) : std::string(missing);
}

std::string fixed(double v, int decimals)
{
    if (!std::isfinite(v))
        return std::string(missing);
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, decimals).ptr;
    return std::string(buffer, end);
}

// How a row writes its values: with as many decimals as show differences of `resolution`,
// so that the decimal points line up, or, for values too large or too fine for that, with
// enough significant digits (the draws of data far from 0 differ only in their later digits).
struct Digits {
    int decimals = -1; // -1: significant digits instead
    int significant = 6;
};

Digits digitsFor(std::initializer_list<double> values, double resolution)
{
    double largest = 0.0;
    for (double v : values) {
        if (std::isfinite(v))
            largest = std::max(largest, std::fabs(v));
    }
    if (!(resolution > 0.0) || !std::isfinite(resolution) || !(largest > 0.0))
        return {};
    // No more digits than a double holds: sixteen significant ones.
    const int whole = std::max(1, static_cast<int>(std::floor(std::log10(largest))) + 1);
    const int decimals =
        std::min(std::max(0, static_cast<int>(std::ceil(-std::log10(resolution)))), std::max(0, 16 - whole));
    if (largest < 1e12 && decimals <= 12)
        return {decimals, 0};
    return {-1, std::clamp(static_cast<int>(std::ceil(std::log10(largest / resolution))), 6, 17)};
}

std::string shown(double v, Digits d)
{
    if (!std::isfinite(v))
        return std::string(missing);
    if (d.decimals < 0)
        return significant(v, d.significant);
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, d.decimals).ptr;
    return std::string(buffer, end);
}

std::string interval(const Interval& i, Digits d)
{
    if (!std::isfinite(i.lower) || !std::isfinite(i.upper))
        return std::string(missing);
    return shown(i.lower, d) + " – " + shown(i.upper, d);
}

using Row = std::vector<std::string>;

// Appended piece by piece: GCC 12 warns falsely of overlapping copies in chains of `+`.
std::string concat(std::initializer_list<std::string_view> pieces)
{
    std::string out;
    for (std::string_view piece : pieces)
        out += piece;
    return out;
}

// Rows of cells: the first column left-aligned, the others right-aligned, two spaces apart.
std::string aligned(const std::vector<Row>& rows)
{
    std::vector<std::size_t> width;
    for (const Row& row : rows) {
        width.resize(std::max(width.size(), row.size()), 0);
        for (std::size_t c = 0; c < row.size(); ++c)
            width[c] = std::max(width[c], columns(row[c]));
    }
    std::string out;
    for (const Row& row : rows) {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c) {
            const std::string pad(width[c] - columns(row[c]), ' ');
            line += c == 0 ? row[c] + pad : "  " + pad + row[c];
        }
        line.erase(line.find_last_not_of(' ') + 1);
        out += line + '\n';
    }
    return out;
}

const Row header{"", "mean", "MCSE", "sd", "2.5%", "median", "97.5%", "ESS bulk", "ESS tail", "R-hat", "exact 95%"};

Row parameterRow(const char* name, const ParameterSummary& p)
{
    const Digits d = digitsFor({p.mean, p.ci95.lower, p.ci95.upper}, p.sd / 1000.0);
    return {name,
            shown(p.mean, d),
            significant(p.mcseMean, 3),
            significant(p.sd, 4),
            shown(p.ci95.lower, d),
            shown(p.median, d),
            shown(p.ci95.upper, d),
            whole(p.convergence.essBulk),
            whole(p.convergence.essTail),
            fixed(p.convergence.rhat, 4),
            interval(p.exact.ci95, d)};
}

// A quantity worked out draw by draw, for which the summary has no sd or diagnostics.
Row derivedRow(const char* name, const DerivedSummary& s, std::optional<double> mcse,
               std::string exact = std::string(missing))
{
    const Digits d = digitsFor({s.mean, s.ci95.lower, s.ci95.upper}, (s.ci95.upper - s.ci95.lower) / 4000.0);
    const std::string none(missing);
    return {name, shown(s.mean, d), significant(mcse, 3), none, shown(s.ci95.lower, d),
            shown(s.median, d), shown(s.ci95.upper, d), none, none, none, exact};
}

std::string probability(double p)
{
    return significant(p, 4);
}

// The user's own numbers as they read back.
std::string given(double v)
{
    return formatShortest(v);
}

std::string limit(const std::optional<double>& v)
{
    return v ? given(*v) : std::string(missing);
}

} // namespace

std::string summaryTable(const RunSummary& s)
{
    const QuestionBlocks& a = s.answers;
    // The path may hold any byte: one that moved the terminal or ended the line would forge
    // the table.
    std::string out = safeText(s.dataPath) + "\n" + "n = " + std::to_string(s.n) + ", " +
                      std::to_string(s.chains) + (s.chains == 1 ? " main run" : " main runs") +
                      " of " + std::to_string(s.iterations) + " draws\n\n";

    std::vector<Row> rows{header, parameterRow("mu", s.mu), parameterRow("sgm", s.sgm)};
    const Digits predictiveDigits = digitsFor({a.predictive.draws.mean}, s.sgm.mean / 1000.0);
    rows.push_back(derivedRow("new observation", a.predictive.draws, std::nullopt,
                              interval(a.predictive.exact.ci95, predictiveDigits)));
    if (a.reference) {
        const EffectSize& e = a.reference->effectSize;
        rows.push_back(derivedRow("effect size", {e.mean, 0.0, e.median, 0.0, e.ci95}, std::nullopt));
    }
    if (a.limits) {
        rows.push_back(derivedRow("fraction outside", a.limits->fractionOutside, a.limits->mcseFractionOutside));
        rows.push_back(derivedRow("Cpk", a.limits->cpk, std::nullopt));
        if (a.limits->cp)
            rows.push_back(derivedRow("Cp", *a.limits->cp, std::nullopt));
    }
    out += aligned(rows);

    std::vector<Row> p{{"", "Monte Carlo", "MCSE", "exact"}};
    if (a.reference) {
        const ReferenceSummary& r = *a.reference;
        const std::string c = given(r.value);
        p.push_back({"P(mu < " + c + ")", probability(r.pBelow), significant(r.mcseP, 3), probability(r.exactBelow)});
        p.push_back({"P(mu > " + c + ")", probability(r.pAbove), significant(r.mcseP, 3), probability(r.exactAbove)});
        p.push_back({"P(effect size > 0)", probability(r.effectSize.pPositive), significant(r.mcseP, 3),
                     probability(r.exactAbove)});
    }
    if (a.rope) {
        const RopeSummary& r = *a.rope;
        const std::string lo = given(r.range.low), hi = given(r.range.high);
        p.push_back({"P(mu < " + lo + ")", probability(r.pBelow), std::string(missing), probability(r.exactBelow)});
        p.push_back({"P(" + lo + " ≤ mu ≤ " + hi + ")", probability(r.pInside), std::string(missing),
                     probability(r.exactInside)});
        p.push_back({"P(mu > " + hi + ")", probability(r.pAbove), std::string(missing), probability(r.exactAbove)});
    }
    if (a.limits) {
        p.push_back({"P(new observation outside the limits)", probability(a.limits->fractionOutside.mean),
                     significant(a.limits->mcseFractionOutside, 3), probability(a.limits->exactOutside)});
    }
    if (p.size() > 1) {
        out += '\n';
        out += aligned(p);
    }
    if (a.rope) {
        const RopeSummary& r = *a.rope;
        const Digits d = digitsFor({s.mu.hdi95.lower, s.mu.hdi95.upper}, s.mu.sd / 1000.0);
        out += concat({"\nROPE [", given(r.range.low), ", ", given(r.range.high),
                       "]: ", r.decision, " (hdi95 of mu ", interval(s.mu.hdi95, d), ")\n"});
    }
    if (a.limits) {
        out += concat({a.rope ? "" : "\n", "limits: LSL ", limit(a.limits->limits.lower), ", USL ",
                       limit(a.limits->limits.upper), "\n"});
    }
    return out;
}

} // namespace Korvane
