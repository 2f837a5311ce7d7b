/*
 * Reduces a sample to its size, a two-part mean and a sum of squared deviations held at a
 * power-of-two scale, then answers quantile, tail and moment queries from those values alone. The
 * constructor does all the passes over the data. Location queries go through a Student t with n -
 * 2 degrees of freedom, spread queries through an inverse-gamma for the variance. Each result in
 * the data's units is worked out at the reduced scale and brought back by ldexp as its last
 * scaling step.
 */
#include "summary/exact_posterior.h"

#include "common/message_text.h"
#include "summary/centred_moments.h"

#include <boost/math/distributions/inverse_gamma.hpp>
#include <boost/math/distributions/students_t.hpp>
#include <boost/math/special_functions/gamma.hpp>

#include <cmath>
#include <stdexcept>

namespace Korvane {

ExactPosterior::ExactPosterior(std::span<const double> x) : n_(static_cast<double>(x.size()))
{
    if (x.size() < 3)
        throw std::domain_error(translate("the exact posterior needs at least three observations"));
    // The mean and S of the observations, not the report's plain sums: far from 0 those
    // lose digits of the spread, and the location with them.
    const CentredMoments moments = centredMoments(x);
    mean_ = moments.mean;
    meanLow_ = moments.meanLow;
    double largest = 0.0;
    for (double v : x)
        largest = std::fmax(largest, std::fabs(v - mean_));
    // fmax ignores NaN, so a NaN mean leaves largest at 0 and is refused here along with equal
    // observations.
    if (!(largest > 0.0) || !std::isfinite(largest))
        throw std::domain_error(translate("the exact posterior needs observations that differ"));
    // Brings the largest deviation to about [1, 2), so the squares cannot overflow: 1000 gives
    // exponent 9 and 1000 / 512 = 1.95.
    scaleExponent_ = std::ilogb(largest);
    CompensatedSum residuals;
    CompensatedSum squares;
    for (double v : x) {
        const double d = std::ldexp((v - mean_) - meanLow_, -scaleExponent_);
        residuals.add(d);
        squares.add(d * d);
    }
    // The deviations would sum to 0 about the exact mean; r * r / n_ takes out what the centre's
    // remaining error adds to the squares.
    const double r = residuals.value();
    scaledS_ = squares.value() - r * r / n_;
}

namespace {

boost::math::students_t_distribution<double> tWith(double degreesOfFreedom)
{
    return boost::math::students_t_distribution<double>(degreesOfFreedom);
}

double below(double t, double degreesOfFreedom)
{
    // An infinite t arises from an infinite x, so an open end gets probability 0 or 1 directly.
    if (std::isinf(t))
        return t < 0.0 ? 0.0 : 1.0;
    return boost::math::cdf(tWith(degreesOfFreedom), t);
}

} // namespace

double ExactPosterior::scaledMuScale() const
{
    // For 1, 2, 3, 4 the exponent is 0 and S is 5, giving sqrt(5 / 8) = 0.79.
    return std::sqrt(scaledS_ / (n_ * (n_ - 2.0)));
}

double ExactPosterior::scaledPredictiveScale() const
{
    return std::sqrt(scaledS_ * (1.0 + 1.0 / n_) / (n_ - 2.0));
}

double ExactPosterior::standardised(double x, double scaledScale) const
{
    // From the mean's two parts: far from 0 the double mean alone is off by up to half an
    // ulp, which is much of the posterior's spread for many observations.
    double d = (x - mean_) - meanLow_;
    // Far-apart values whose difference leaves the range of doubles.
    d = std::isfinite(d) ? std::ldexp(d, -scaleExponent_)
                         : std::ldexp(x, -scaleExponent_) - std::ldexp(mean_, -scaleExponent_);
    return d / scaledScale;
}

double ExactPosterior::muQuantile(double p) const
{
    // meanLow_ joins the small offset first; added straight to mean_ it would be rounded away.
    return mean_ + (meanLow_ + std::ldexp(scaledMuScale() * boost::math::quantile(tWith(n_ - 2.0), p),
                                          scaleExponent_));
}

double ExactPosterior::muBelow(double x) const
{
    return below(standardised(x, scaledMuScale()), n_ - 2.0);
}

double ExactPosterior::muAbove(double x) const
{
    // The t distribution is symmetric, so the upper tail is the lower tail at -t.
    return below(-standardised(x, scaledMuScale()), n_ - 2.0);
}

double ExactPosterior::predictiveQuantile(double p) const
{
    return mean_ + (meanLow_ + std::ldexp(scaledPredictiveScale() * boost::math::quantile(tWith(n_ - 2.0), p),
                                          scaleExponent_));
}

std::optional<double> ExactPosterior::predictiveMean() const
{
    return muMean();
}

double ExactPosterior::predictiveBelow(double x) const
{
    return below(standardised(x, scaledPredictiveScale()), n_ - 2.0);
}

double ExactPosterior::predictiveAbove(double x) const
{
    return below(-standardised(x, scaledPredictiveScale()), n_ - 2.0);
}

double ExactPosterior::sgmQuantile(double p) const
{
    const boost::math::inverse_gamma_distribution<double> sgm2(n_ / 2.0 - 1.0, scaledS_ / 2.0);
    // The square root is increasing, so it carries quantiles of the variance to sgm. It also
    // halves the variance's exponent, hence scaleExponent_ once, not twice.
    return std::ldexp(std::sqrt(boost::math::quantile(sgm2, p)), scaleExponent_);
}

std::optional<double> ExactPosterior::muMean() const
{
    if (n_ < 4.0)
        return std::nullopt;
    return mean_ + meanLow_;
}

std::optional<double> ExactPosterior::muSd() const
{
    if (n_ < 5.0)
        return std::nullopt;
    // The variance factor nu / (nu - 2) is finite only for nu > 2; at n = 5 it is 3.
    const double nu = n_ - 2.0;
    const double scaled = std::sqrt(scaledS_ / (n_ * (n_ - 2.0)) * (nu / (nu - 2.0)));
    return std::ldexp(scaled, scaleExponent_);
}

std::optional<double> ExactPosterior::sgmMean() const
{
    if (n_ < 4.0)
        return std::nullopt;
    // E[sgm] = sqrt(S / 2) Gamma(a - 1/2) / Gamma(a) for sgm^2 inverse-gamma with shape a.
    const double a = n_ / 2.0 - 1.0;
    // The ratio is taken as one call because Gamma(a) alone overflows a double from about n = 346.
    const double scaled = std::sqrt(scaledS_ / 2.0) * boost::math::tgamma_ratio(a - 0.5, a);
    return std::ldexp(scaled, scaleExponent_);
}

std::optional<double> ExactPosterior::sgmSd() const
{
    if (n_ < 5.0)
        return std::nullopt;
    const double a = n_ / 2.0 - 1.0;
    // The mean of sgm^2, which exists only for a > 1; n = 4 would divide by zero.
    const double meanSquare = (scaledS_ / 2.0) / (a - 1.0);
    const double mean = std::sqrt(scaledS_ / 2.0) * boost::math::tgamma_ratio(a - 0.5, a);
    return std::ldexp(std::sqrt(meanSquare - mean * mean), scaleExponent_);
}

} // namespace Korvane
