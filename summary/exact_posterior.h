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

    // P(mu < x) and P(mu > x), each computed directly rather than as 1 minus the other, so
    // that small tail probabilities keep their digits.
    double muBelow(double x) const;
    double muAbove(double x) const;

    // A new observation: m + t(n - 2) * sqrt(S (1 + 1/n) / (n - 2)); its mean needs n >= 4.
    double predictiveQuantile(double p) const;
    std::optional<double> predictiveMean() const;
    double predictiveBelow(double x) const;
    double predictiveAbove(double x) const;

private:
    // The t variate of (x - m) / scale, scale given as scaled by 2^-scaleExponent_.
    double standardised(double x, double scaledScale) const;
    double scaledMuScale() const;
    double scaledPredictiveScale() const;

    double n_;
    // The mean of the observations as mean_ + meanLow_, to about twice a double's digits.
    double mean_;
    double meanLow_;
    // S is kept as S_scaled * 2^(2 scaleExponent_), so that spreads whose squares would
    // leave the range of doubles keep full precision.
    double scaledS_;
    int scaleExponent_;
};

} // namespace Korvane
