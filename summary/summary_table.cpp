#include "summary/summary_table.h"

#include "common/safe_text.h"

#include "analysis/number_format.h"
#include "summary/table_numbers.h"

#include <algorithm>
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
    // UTF-8 continuation bytes have the form 10xxxxxx, so leaving them out counts one per
    // character. The dash in `missing` takes three bytes but counts as 1; size() would shift its
    // column by two places.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The general format drops trailing zeros and turns to an exponent for large or small values: with
// 3 digits, 0.05 stays 0.05 and 123456 becomes 1.23e+05.
std::string significant(double v, int digits)
{
    if (!std::isfinite(v))
        return std::string(missing);
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, digits).ptr;
    return std::string(buffer, end);
}

// Rounding first and then allowing 17 digits keeps the general format from using an exponent below
// 1e17: 98765.4 becomes 98765.
std::string whole(double v)
{
    return std::isfinite(v) ? significant(std::round(v), 17) : std::string(missing);
}

// Unlike significant, this keeps trailing zeros, so an R-hat of 1 reads 1.0000 and lines up with
// its neighbours.
std::string fixed(double v, int decimals)
{
    if (!std::isfinite(v))
        return std::string(missing);
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, decimals).ptr;
    return std::string(buffer, end);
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
            // The unsigned subtraction cannot wrap, since width[c] is the largest count found in
            // this column.
            const std::string pad(width[c] - columns(row[c]), ' ');
            line += c == 0 ? row[c] + pad : "  " + pad + row[c];
        }
        // For a line of blanks find_last_not_of returns npos, and npos + 1 is 0, so the whole line
        // is erased.
        line.erase(line.find_last_not_of(' ') + 1);
        out += line + '\n';
    }
    return out;
}

// parameterRow and derivedRow list their cells in this order. A new column needs a cell in both,
// or later cells slide under the wrong heading.
const Row header{"", "mean", "MCSE", "sd", "2.5%", "median", "97.5%", "ESS bulk", "ESS tail", "R-hat", "exact 95%"};

// The finest place that a row's values are shown to, as a power of 10, for the exact interval
// beside them.
int finestPlace(std::initializer_list<double> errors, int fallback)
{
    int place = fallback;
    for (double e : errors) {
        if (e > 0.0 && std::isfinite(e))
            place = std::min(place, placeOfError(e));
    }
    return place;
}

std::string exactInterval(const Interval& i, int place)
{
    if (!std::isfinite(i.lower) || !std::isfinite(i.upper))
        return std::string(missing);
    return exactText(i.lower, place) + " – " + exactText(i.upper, place);
}

// The place of the old rule, a thousandth of the spread, for values that have no error of
// their own.
int placeOfSpread(double spread)
{
    return spread > 0.0 && std::isfinite(spread) ? static_cast<int>(std::floor(std::log10(spread / 1000.0))) : -4;
}

// A row's name, marked where the exact posterior contradicts its Monte Carlo values.
std::string named(const char* name, bool disagrees)
{
    return disagrees ? std::string(name) + " *" : std::string(name);
}

Row parameterRow(const char* name, const ParameterSummary& p, bool disagrees)
{
    // Where the sd does not exist (few observations), the median's error gives the row its
    // scale: a fixed place would show every digit of draws far from 1.
    const bool spreadKnown = p.sd > 0.0 && std::isfinite(p.sd);
    const bool medianErrorKnown = p.mcseMedian > 0.0 && std::isfinite(p.mcseMedian);
    const int fallback = !spreadKnown && medianErrorKnown ? placeOfError(p.mcseMedian) : placeOfSpread(p.sd);
    const int place = finestPlace({p.mcseMean, p.mcseMedian, p.mcseCi95.lower, p.mcseCi95.upper}, fallback);
    return {named(name, disagrees),
            monteCarloText(p.mean, p.mcseMean, fallback),
            errorText(p.mcseMean),
            monteCarloText(p.sd, p.mcseSd, fallback),
            monteCarloText(p.ci95.lower, p.mcseCi95.lower, fallback),
            monteCarloText(p.median, p.mcseMedian, fallback),
            monteCarloText(p.ci95.upper, p.mcseCi95.upper, fallback),
            whole(p.convergence.essBulk),
            whole(p.convergence.essTail),
            fixed(p.convergence.rhat, 4),
            exactInterval(p.exact.ci95, place)};
}

// A quantity worked out draw by draw, for which the summary has no sd or diagnostics.

Row derivedRow(std::string name, const DerivedSummary& s, const DerivedErrors& e,
               std::string exact = std::string(missing))
{
    const int fallback = placeOfSpread(s.ci95.upper - s.ci95.lower);
    const std::string none(missing);
    return {std::move(name),
            monteCarloText(s.mean, e.mean, fallback),
            errorText(e.mean),
            none,
            monteCarloText(s.ci95.lower, e.ci95.lower, fallback),
            monteCarloText(s.median, e.median, fallback),
            monteCarloText(s.ci95.upper, e.ci95.upper, fallback),
            none,
            none,
            none,
            std::move(exact)};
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

// Whether a Monte Carlo value whose field begins with `prefix` disagrees with the exact one.
bool disagrees(const RunSummary& s, std::string_view prefix)
{
    return std::any_of(s.disagreements.begin(), s.disagreements.end(),
                       [prefix](const Disagreement& d) { return d.quantity.starts_with(prefix); });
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

    std::vector<Row> rows{header, parameterRow("mu", s.mu, disagrees(s, "mu.")),
                          parameterRow("sgm", s.sgm, disagrees(s, "sgm."))};
    const PredictiveSummary& next = a.predictive;
    rows.push_back(derivedRow(named("new observation", disagrees(s, "predictive.")), next.draws, next.errors,
                              exactInterval(next.exact.ci95,
                                            finestPlace({next.errors.median, next.errors.ci95.lower,
                                                         next.errors.ci95.upper},
                                                        placeOfSpread(s.sgm.median)))));
    if (a.reference) {
        const EffectSize& e = a.reference->effectSize;
        rows.push_back(derivedRow("effect size", {e.mean, 0.0, e.median, 0.0, e.ci95}, e.errors));
    }
    if (a.limits) {
        const bool outsideDisagrees = disagrees(s, "limits.");
        rows.push_back(derivedRow(named("fraction outside", outsideDisagrees), a.limits->fractionOutside,
                                  a.limits->fractionOutsideErrors));
        rows.push_back(derivedRow("Cpk", a.limits->cpk, a.limits->cpkErrors));
        if (a.limits->cp)
            rows.push_back(derivedRow("Cp", *a.limits->cp, a.limits->cpErrors));
    }
    out += aligned(rows);

    std::vector<Row> p{{"", "Monte Carlo", "MCSE", "exact"}};
    const auto share = [&](std::string name, const char* field, double mc, double mcse, double exact) {
        p.push_back({named(name.c_str(), disagrees(s, field)), shareText(mc, mcse, s.iterations), errorText(mcse),
                     exactText(exact, 0)});
    };
    if (a.reference) {
        const ReferenceSummary& r = *a.reference;
        const std::string c = given(r.value);
        share("P(mu < " + c + ")", "reference.p_below", r.pBelow, r.mcseP, r.exactBelow);
        share("P(mu > " + c + ")", "reference.p_above", r.pAbove, r.mcseP, r.exactAbove);
        share("P(effect size > 0)", "reference.p_above", r.effectSize.pPositive, r.mcseP, r.exactAbove);
    }
    if (a.rope) {
        const RopeSummary& r = *a.rope;
        const std::string lo = given(r.range.low), hi = given(r.range.high);
        share("P(mu < " + lo + ")", "rope.p_below", r.pBelow, r.mcseBelow, r.exactBelow);
        share("P(" + lo + " ≤ mu ≤ " + hi + ")", "rope.p_inside", r.pInside, r.mcseInside, r.exactInside);
        share("P(mu > " + hi + ")", "rope.p_above", r.pAbove, r.mcseAbove, r.exactAbove);
    }
    if (a.limits) {
        share("P(new observation outside the limits)", "limits.", a.limits->fractionOutside.mean,
              a.limits->mcseFractionOutside, a.limits->exactOutside);
    }
    if (p.size() > 1) {
        out += '\n';
        out += aligned(p);
    }
    if (a.rope) {
        const RopeSummary& r = *a.rope;
        const int place = finestPlace({s.mu.mcseCi95.lower, s.mu.mcseCi95.upper}, placeOfSpread(s.mu.sd));
        const auto hdi = [place](const Interval& i) {
            return valueAtPlace(i.lower, place) + " – " + valueAtPlace(i.upper, place);
        };
        out += concat({"\nROPE [", given(r.range.low), ", ", given(r.range.high), "]: ", r.decision});
        // The exact posterior's own answer beside the draws' where they differ.
        if (std::string_view(r.decision) == r.exactDecision)
            out += concat({" (hdi95 of mu ", hdi(s.mu.hdi95), ")\n"});
        else
            out += concat({" by the draws (hdi95 of mu ", hdi(s.mu.hdi95), "), ", r.exactDecision,
                           " by the exact posterior (its 95% HDI ", exactInterval(s.mu.exact.ci95, place), ")\n"});
    }
    if (a.limits) {
        out += concat({a.rope ? "" : "\n", "limits: LSL ", limit(a.limits->limits.lower), ", USL ",
                       limit(a.limits->limits.upper), "\n"});
    }
    if (!s.disagreements.empty())
        out += "\n* the Monte Carlo disagrees with the exact posterior here (more than 4 MCSE apart, or a share "
               "of 0 or 1 far from it): do not trust these of its values\n";
    return out;
}

} // namespace Korvane
