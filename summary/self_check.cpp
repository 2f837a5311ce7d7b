#include "summary/self_check.h"

#include "summary/exact_posterior.h"
#include "summary/summary_json.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace Korvane {

namespace {

class Checker {
public:
    explicit Checker(double draws) : resolution_(10.0 / draws) {}

    // A value with its error, or none where either does not exist.
    void value(const char* quantity, double mc, std::optional<double> exact, double mcse)
    {
        if (!exact || !std::isfinite(mc) || !std::isfinite(*exact) || !std::isfinite(mcse))
            return;
        // The draws and the exact value are doubles: a few ulps apart is no disagreement,
        // even where the error is smaller (far from 0).
        const double largest = std::max(std::fabs(mc), std::fabs(*exact));
        const double ulps = 4.0 * (std::nextafter(largest, INFINITY) - largest);
        if (std::fabs(mc - *exact) > 4.0 * mcse + ulps)
            found_.push_back({quantity, mc, *exact, mcse});
    }

    // A share of draws, whose error is NaN where it is 0 or 1; the exact probability lies
    // between `low` and `high` for thresholds an ulp to either side.
    void share(const char* quantity, double mc, double exact, double mcse, double low, double high)
    {
        if (!std::isfinite(mc) || !std::isfinite(exact))
            return;
        if (low > high)
            std::swap(low, high);
        low = std::min(low, exact);
        high = std::max(high, exact);
        if (mc == 0.0 || mc == 1.0) {
            if (mc < low - resolution_ || mc > high + resolution_)
                found_.push_back({quantity, mc, exact, NAN});
            return;
        }
        if (std::isfinite(mcse) && (mc < low - 4.0 * mcse || mc > high + 4.0 * mcse))
            found_.push_back({quantity, mc, exact, mcse});
    }

    void share(const char* quantity, double mc, double exact, double mcse)
    {
        share(quantity, mc, exact, mcse, exact, exact);
    }

    std::vector<Disagreement> found() && { return std::move(found_); }

private:
    double resolution_;
    std::vector<Disagreement> found_;
};

void checkParameter(Checker& c, const char* mean, const char* sd, const char* median, const char* lower,
                    const char* upper, const ParameterSummary& p)
{
    c.value(mean, p.mean, p.exact.mean, p.mcseMean);
    c.value(sd, p.sd, p.exact.sd, p.mcseSd);
    c.value(median, p.median, p.exact.median, p.mcseMedian);
    c.value(lower, p.ci95.lower, p.exact.ci95.lower, p.mcseCi95.lower);
    c.value(upper, p.ci95.upper, p.exact.ci95.upper, p.mcseCi95.upper);
}

// The next doubles below and above x, where draws that round to x may come from.
double below(double x)
{
    return std::nextafter(x, -INFINITY);
}

double above(double x)
{
    return std::nextafter(x, INFINITY);
}

} // namespace

std::vector<Disagreement> monteCarloDisagreements(const RunSummary& s, const ExactPosterior& exact)
{
    Checker c(static_cast<double>(s.iterations));
    checkParameter(c, "mu.mean", "mu.sd", "mu.median", "mu.ci95[0]", "mu.ci95[1]", s.mu);
    checkParameter(c, "sgm.mean", "sgm.sd", "sgm.median", "sgm.ci95[0]", "sgm.ci95[1]", s.sgm);
    const QuestionBlocks& a = s.answers;
    if (a.reference) {
        const ReferenceSummary& r = *a.reference;
        const double v = r.value;
        c.share("reference.p_below", r.pBelow, r.exactBelow, r.mcseP, exact.muBelow(below(v)), exact.muBelow(above(v)));
        c.share("reference.p_above", r.pAbove, r.exactAbove, r.mcseP, exact.muAbove(below(v)), exact.muAbove(above(v)));
    }
    if (a.rope) {
        const RopeSummary& r = *a.rope;
        const double lo = r.range.low, hi = r.range.high;
        c.share("rope.p_below", r.pBelow, r.exactBelow, r.mcseBelow, exact.muBelow(below(lo)), exact.muBelow(above(lo)));
        // Inside: from the narrowest region the grid allows to the widest.
        const auto inside = [&exact](double l, double h) {
            return h <= l ? 0.0 : 1.0 - exact.muBelow(l) - exact.muAbove(h);
        };
        c.share("rope.p_inside", r.pInside, r.exactInside, r.mcseInside, inside(above(lo), below(hi)),
                inside(below(lo), above(hi)));
        c.share("rope.p_above", r.pAbove, r.exactAbove, r.mcseAbove, exact.muAbove(below(hi)), exact.muAbove(above(hi)));
    }
    if (a.limits) {
        const LimitsSummary& l = *a.limits;
        // A mean of per-draw probabilities rather than a share, but as bounded: 0 means
        // every draw put the limits beyond a double's reach.
        c.share("limits.fraction_outside.mean", l.fractionOutside.mean, l.exactOutside, l.mcseFractionOutside);
    }
    const PredictiveSummary& p = a.predictive;
    c.value("predictive.mean", p.draws.mean, p.exact.mean, p.errors.mean);
    c.value("predictive.median", p.draws.median, p.exact.median, p.errors.median);
    c.value("predictive.ci95[0]", p.draws.ci95.lower, p.exact.ci95.lower, p.errors.ci95.lower);
    c.value("predictive.ci95[1]", p.draws.ci95.upper, p.exact.ci95.upper, p.errors.ci95.upper);
    return std::move(c).found();
}

} // namespace Korvane
