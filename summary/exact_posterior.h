#pragma once

#include <optional>
#include <span>

namespace Korvane {

// The posterior of (mu, sgm) under the flat priors, in closed form: with m the mean and
// S the sum of squared deviations of n observations, mu is m + t(n - 2) * sqrt(S / (n (n - 2)))
// and sgm^2 is inverse-gamma with shape n / 2 - 1 and scale S / 2. Proper for n >= 3.
class ExactPosterior {
public:
    // Throws std::domain_error for fewer than three observations or no spread.
    explicit ExactPosterior(std::span<const double> x);

    double muQuantile(double p) const;
    double sgmQuantile(double p) const;
    // Moments that do not exist are empty: the means need n >= 4, the standard
    // deviations n >= 5.
    std::optional<double> muMean() const;
    std::optional<double> muSd() const;
    std::optional<double> sgmMean() const;
    std::optional<double> sgmSd() const;

private:
    double n_;
    double mean_;
    // S is kept as S_scaled * 2^(2 scaleExponent_), so that spreads whose squares would
    // leave the range of doubles keep full precision.
    double scaledS_;
    int scaleExponent_;
};

} // namespace Korvane
