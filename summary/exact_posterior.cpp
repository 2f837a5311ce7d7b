#include "summary/exact_posterior.h"

#include <boost/math/distributions/inverse_gamma.hpp>
#include <boost/math/distributions/students_t.hpp>
#include <boost/math/special_functions/gamma.hpp>

#include <cmath>
#include <stdexcept>

namespace Korvane {

ExactPosterior::ExactPosterior(std::span<const double> x) : n_(static_cast<double>(x.size()))
{
    if (x.size() < 3)
        throw std::domain_error("the exact posterior needs at least three observations");
    double sum = 0.0;
    for (double v : x)
        sum += v;
    mean_ = sum / n_;
    double largest = 0.0;
    for (double v : x)
        largest = std::fmax(largest, std::fabs(v - mean_));
    if (!(largest > 0.0) || !std::isfinite(largest))
        throw std::domain_error("the exact posterior needs observations that differ");
    scaleExponent_ = std::ilogb(largest);
    scaledS_ = 0.0;
    for (double v : x) {
        const double d = std::ldexp(v - mean_, -scaleExponent_);
        scaledS_ += d * d;
    }
}

double ExactPosterior::muQuantile(double p) const
{
    const boost::math::students_t_distribution<double> t(n_ - 2.0);
    const double scale = std::sqrt(scaledS_ / (n_ * (n_ - 2.0)));
    return mean_ + std::ldexp(scale * boost::math::quantile(t, p), scaleExponent_);
}

double ExactPosterior::sgmQuantile(double p) const
{
    const boost::math::inverse_gamma_distribution<double> sgm2(n_ / 2.0 - 1.0, scaledS_ / 2.0);
    return std::ldexp(std::sqrt(boost::math::quantile(sgm2, p)), scaleExponent_);
}

std::optional<double> ExactPosterior::muMean() const
{
    if (n_ < 4.0)
        return std::nullopt;
    return mean_;
}

std::optional<double> ExactPosterior::muSd() const
{
    if (n_ < 5.0)
        return std::nullopt;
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
    const double scaled = std::sqrt(scaledS_ / 2.0) * boost::math::tgamma_ratio(a - 0.5, a);
    return std::ldexp(scaled, scaleExponent_);
}

std::optional<double> ExactPosterior::sgmSd() const
{
    if (n_ < 5.0)
        return std::nullopt;
    const double a = n_ / 2.0 - 1.0;
    const double meanSquare = (scaledS_ / 2.0) / (a - 1.0);
    const double mean = std::sqrt(scaledS_ / 2.0) * boost::math::tgamma_ratio(a - 0.5, a);
    return std::ldexp(std::sqrt(meanSquare - mean * mean), scaleExponent_);
}

} // namespace Korvane
