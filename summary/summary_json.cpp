/*
 * Writes the summary of a run as indented JSON text. Small builders turn each block into an
 * ordered JSON value, document joins them, addWarnings appends what needs attention, and dump
 * prints the finished tree recursively. Every floating-point value enters the tree through number,
 * which makes null of what is not finite, so dump meets finite doubles only. Keys come out in the
 * order in which they were inserted, so moving a line in a builder changes the text.
 */
#include "summary/summary_json.h"

#include "analysis/number_format.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace Korvane {

namespace {

using Json = nlohmann::ordered_json;

// JSON has no NaN or infinity. Moments that were blanked with NaN because they do not exist
// therefore read as null.
Json number(double v)
{
    return std::isfinite(v) ? Json(v) : Json(nullptr);
}

// An empty optional and one that holds NaN both become null, so a reader cannot tell them apart.
Json number(const std::optional<double>& v)
{
    return v ? number(*v) : Json(nullptr);
}

// A missing end keeps its place as null, so the array has two elements in any case.
Json pair(const Interval& i)
{
    return Json::array({number(i.lower), number(i.upper)});
}

// The library makes an object of a braced list whose elements are all pairs beginning with a
// string, and an array of any other list. One entry that breaks this pattern would turn the whole
// object into an array.
Json parameter(const ParameterSummary& p)
{
    const ExactSummary& e = p.exact;
    return {{"mean", number(p.mean)},
            {"sd", number(p.sd)},
            {"q1", number(p.q1)},
            {"median", number(p.median)},
            {"q3", number(p.q3)},
            {"ci95", pair(p.ci95)},
            {"hdi95", pair(p.hdi95)},
            {"kernel_width", number(p.kernelWidth)},
            {"mode", number(p.mode)},
            {"ess_bulk", number(p.convergence.essBulk)},
            {"ess_tail", number(p.convergence.essTail)},
            {"rhat", number(p.convergence.rhat)},
            {"mcse_mean", number(p.mcseMean)},
            {"mcse_sd", number(p.mcseSd)},
            {"mcse_median", number(p.mcseMedian)},
            {"mcse_ci95", pair(p.mcseCi95)},
            {"exact",
             {{"mean", number(e.mean)},
              {"sd", number(e.sd)},
              {"q1", number(e.q1)},
              {"median", number(e.median)},
              {"q3", number(e.q3)},
              {"ci95", pair(e.ci95)}}}};
}

// Data rather than sentences, so that the summary reads the same in every language.
void addWarnings(Json& doc, const std::vector<MisreadNumber>& misread,
                 const std::vector<Disagreement>& disagreements)
{
    // Without warnings the key is left out altogether, so a reader must not expect an empty array.
    if (misread.empty() && disagreements.empty())
        return;
    // ordered_json keeps the members of an object in a vector, so a new key in doc could move the
    // array this reference names. The loops below add to the array alone.
    Json& warnings = doc["warnings"] = Json::array();
    for (const MisreadNumber& m : misread) {
        warnings.push_back({{"kind", "misread_number"},
                            {"line", m.line},
                            {"text", m.text},
                            {"read_as", number(m.value)},
                            {"group_separator", m.groupSeparator}});
    }
    for (const Disagreement& d : disagreements) {
        // The mcse is null for a share of 0 or 1, which has no finite error.
        warnings.push_back({{"kind", "monte_carlo_disagrees"},
                            {"quantity", d.quantity},
                            {"monte_carlo", number(d.monteCarlo)},
                            {"exact", number(d.exact)},
                            {"mcse", number(d.mcse)}});
    }
}

// Estimates and their errors arrive in separate structs and are merged into one flat object, the
// errors under names with mcse_ in front.
Json spread(const DerivedSummary& d, const DerivedErrors& e)
{
    return {{"mean", number(d.mean)},
            {"median", number(d.median)},
            {"ci95", pair(d.ci95)},
            {"mcse_mean", number(e.mean)},
            {"mcse_median", number(e.median)},
            {"mcse_ci95", pair(e.ci95)}};
}

// mcse_p is worked out from the draws below the value. The share above differs from 1 - p_below
// only by draws equal to the value, so one error is given for both.
Json reference(const ReferenceSummary& r)
{
    const EffectSize& e = r.effectSize;
    return {{"value", number(r.value)},
            {"p_below", number(r.pBelow)},
            {"p_above", number(r.pAbove)},
            {"mcse_p", number(r.mcseP)},
            {"effect_size",
             {{"mean", number(e.mean)},
              {"median", number(e.median)},
              {"ci95", pair(e.ci95)},
              {"hdi95", pair(e.hdi95)},
              {"p_positive", number(e.pPositive)},
              {"mcse_mean", number(e.errors.mean)},
              {"mcse_median", number(e.errors.median)},
              {"mcse_ci95", pair(e.errors.ci95)}}},
            {"exact", {{"p_below", number(r.exactBelow)}, {"p_above", number(r.exactAbove)}}}};
}

// Both decisions are copied into JSON strings, and are empty strings if the exact answers have not
// been added yet.
Json rope(const RopeSummary& r)
{
    return {{"low", number(r.range.low)},
            {"high", number(r.range.high)},
            {"p_below", number(r.pBelow)},
            {"p_inside", number(r.pInside)},
            {"p_above", number(r.pAbove)},
            {"mcse_p_below", number(r.mcseBelow)},
            {"mcse_p_inside", number(r.mcseInside)},
            {"mcse_p_above", number(r.mcseAbove)},
            {"decision", r.decision},
            {"exact",
             {{"p_below", number(r.exactBelow)},
              {"p_inside", number(r.exactInside)},
              {"p_above", number(r.exactAbove)},
              {"decision", r.exactDecision}}}};
}

Json limits(const LimitsSummary& l)
{
    // A limit that was not given is null. Without a cp its whole entry is null rather than an
    // object of nulls, and cpErrors is not read.
    return {{"lower", number(l.limits.lower)},
            {"upper", number(l.limits.upper)},
            {"fraction_outside", spread(l.fractionOutside, l.fractionOutsideErrors)},
            {"cpk", spread(l.cpk, l.cpkErrors)},
            {"cp", l.cp ? spread(*l.cp, l.cpErrors) : Json(nullptr)},
            {"exact", {{"p_outside", number(l.exactOutside)}}}};
}

// The exact part has no sd, since addExactPredictive leaves that one empty.
Json predictive(const PredictiveSummary& p)
{
    const DerivedSummary& d = p.draws;
    const ExactSummary& e = p.exact;
    return {{"mean", number(d.mean)},
            {"median", number(d.median)},
            {"q1", number(d.q1)},
            {"q3", number(d.q3)},
            {"ci95", pair(d.ci95)},
            {"mcse_mean", number(p.errors.mean)},
            {"mcse_median", number(p.errors.median)},
            {"mcse_ci95", pair(p.errors.ci95)},
            {"exact",
             {{"mean", number(e.mean)},
              {"median", number(e.median)},
              {"q1", number(e.q1)},
              {"q3", number(e.q3)},
              {"ci95", pair(e.ci95)}}}};
}

Json document(const RunSummary& s)
{
    Json tuning = Json::array();
    for (const TuningStage& stage : s.tuning) {
        tuning.push_back({{"start_mu", number(stage.startMu)},
                          {"start_sgm", number(stage.startSgm)},
                          {"rate_mu", number(stage.rateMu)},
                          {"rate_sgm", number(stage.rateSgm)},
                          {"changed", stage.changed}});
    }
    // share_resolution is the smallest step a share of the draws can take: 0.0001 for 10000
    // iterations. With no iterations the quotient is infinite and becomes null. The tuning array
    // is moved into the document and must not be used after this.
    Json d = {{"korvane", s.version},
            {"data",
             {{"path", s.dataPath}, {"n", s.n}, {"mean", number(s.dataMean)}, {"sd", number(s.dataSd)}}},
            {"tuning", std::move(tuning)},
            {"main_run",
             {{"iterations", s.iterations},
              {"chains", s.chains},
              {"width_mu", number(s.widthMu)},
              {"width_sgm", number(s.widthSgm)},
              {"rate_mu", number(s.rateMu)},
              {"rate_sgm", number(s.rateSgm)},
              {"standardised", s.standardised},
              {"share_resolution", number(1.0 / static_cast<double>(s.iterations))}}},
            {"mu", parameter(s.mu)},
            {"sgm", parameter(s.sgm)}};
    // A question that was not asked leaves no key at all, unlike a value that does not exist,
    // which is null. The predictive block is written in any case.
    const QuestionBlocks& a = s.answers;
    if (a.reference)
        d["reference"] = reference(*a.reference);
    if (a.rope)
        d["rope"] = rope(*a.rope);
    if (a.limits)
        d["limits"] = limits(*a.limits);
    d["predictive"] = predictive(a.predictive);
    return d;
}

// Objects and arrays count as structured even when empty, so one of them is enough to spread the
// array over several lines.
bool isScalarArray(const Json& j)
{
    for (const Json& element : j) {
        if (element.is_structured())
            return false;
    }
    return true;
}

// Like Json::dump with an indent of two, but doubles in their shortest exact form, which
// the library's own conversion does not always find.
void dump(const Json& j, std::string& out, int depth)
{
    // Members stand two blanks deeper than the bracket that closes them: at depth 1 they get four
    // blanks, the bracket two. The value's own first line gets no indent here, because the caller
    // has already written the key or the blanks before it.
    const std::string indent(static_cast<std::size_t>(2 * (depth + 1)), ' ');
    const std::string closing(static_cast<std::size_t>(2 * depth), ' ');
    // Integers are not floats to the library, so counts such as n pass on to the last branch and
    // are printed without this conversion.
    if (j.is_number_float()) {
        out += formatShortest(j.get<double>());
    } else if (j.is_object() && !j.empty()) {
        out += "{\n";
        bool first = true;
        for (const auto& [key, value] : j.items()) {
            out += first ? "" : ",\n";
            first = false;
            // Going through Json puts the key in quotes and escapes it.
            out += indent + Json(key).dump() + ": ";
            dump(value, out, depth + 1);
        }
        out += "\n" + closing + "}";
    } else if (j.is_array() && !j.empty()) {
        // An interval is printed as [1.5, 2.5] on one line, while the tuning stages, being
        // objects, each begin on a line of their own.
        const bool inline_ = isScalarArray(j);
        out += inline_ ? "[" : "[\n";
        bool first = true;
        for (const Json& value : j) {
            out += first ? "" : (inline_ ? ", " : ",\n");
            first = false;
            if (!inline_)
                out += indent;
            dump(value, out, depth + 1);
        }
        out += inline_ ? "]" : "\n" + closing + "]";
    } else {
        // Strings, integers, booleans, null and empty containers end here. A data path or a
        // misread text may hold bytes that are not UTF-8, for which the library would throw by
        // default; with replace it writes the replacement character instead.
        out += j.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
}

} // namespace

std::string summaryJson(const RunSummary& summary)
{
    Json doc = document(summary);
    // The warnings go in after the document is complete, so they come last in the text.
    addWarnings(doc, summary.warnings, summary.disagreements);
    std::string out;
    dump(doc, out, 0);
    out += '\n';
    return out;
}

} // namespace Korvane
