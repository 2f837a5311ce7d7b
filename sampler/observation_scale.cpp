/*
 * Chooses the units for one data set and converts values between them. forData fixes centre and
 * exponent once, and the conversions only read them, so results must come back through the same
 * settings the data went in with. Locations are shifted and scaled, spreads only scaled.
 */
#include "sampler/observation_scale.h"

#include <cmath>

namespace Korvane {

namespace {

constexpr double maxConditioning = 0x1p40;
constexpr double minSpread = 0x1p-300;
constexpr double maxSpread = 0x1p300;

} // namespace

ObservationScale ObservationScale::forData(int n, double mean, double sd) noexcept
{
    ObservationScale scale;
    const bool spreadInRange = sd >= minSpread && sd <= maxSpread;
    // For n = 100 and sd = 1, a mean of 1e5 gives 1e12, below 2^40 (about 1.1e12), and keeps the
    // units; a mean of 1e6 gives 1e14 and standardises.
    if (spreadInRange && static_cast<double>(n) * ((mean / sd) * (mean / sd)) <= maxConditioning)
        return scale;
    scale.standardised_ = true;
    scale.centre_ = mean;
    // An sd of 10 gives exponent 3, so the sampler sees a spread of 10 / 8 = 1.25.
    scale.exponent_ = std::ilogb(sd);
    return scale;
}

std::vector<double> ObservationScale::toSampler(std::span<const double> x) const
{
    std::vector<double> y(x.begin(), x.end());
    if (standardised_) {
        for (double& v : y) {
            const double plain = std::ldexp(v - centre_, -exponent_);
            // Observations far out at both ends of the doubles' range are further from the
            // centre than the largest double; then the difference is taken after scaling.
            v = std::isfinite(plain) ? plain : std::ldexp(v, -exponent_) - std::ldexp(centre_, -exponent_);
        }
    }
    return y;
}

double ObservationScale::locationToSampler(double mu) const noexcept
{
    if (!standardised_)
        return mu;
    const double plain = std::ldexp(mu - centre_, -exponent_);
    return std::isfinite(plain) ? plain : std::ldexp(mu, -exponent_) - std::ldexp(centre_, -exponent_);
}

double ObservationScale::locationFromSampler(double mu) const noexcept
{
    return standardised_ ? centre_ + std::ldexp(mu, exponent_) : mu;
}

double ObservationScale::spreadToSampler(double sgm) const noexcept
{
    return standardised_ ? std::ldexp(sgm, -exponent_) : sgm;
}

double ObservationScale::spreadFromSampler(double sgm) const noexcept
{
    return standardised_ ? std::ldexp(sgm, exponent_) : sgm;
}

} // namespace Korvane
