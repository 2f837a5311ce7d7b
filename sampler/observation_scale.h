#pragma once

#include <span>
#include <vector>

namespace Korvane {

// The units the sampler computes in. Its log ratios use the uncentred sums of the
// observations and of their squares; those cancel catastrophically when the mean is many
// standard deviations from 0, and sgm * sgm leaves the range of doubles at extreme
// spreads. Such data are handed to the sampler standardised, y = (x - centre) * 2^-exponent,
// and everything it gives back is turned into the observations' units again. Scaling by a
// power of two is exact, so only the centring rounds.
class ObservationScale {
public:
    // Ordinary data keep the observations' own units, so their reports stay as they were:
    // the plain sums lose less than about 2^40 ulps while n (m / s)^2 <= 2^40, and the
    // squares of sgm stay far from the ends of the range while 2^-300 <= s <= 2^300.
    static ObservationScale forData(int n, double mean, double sd) noexcept;

    bool standardised() const noexcept { return standardised_; }
    double centre() const noexcept { return centre_; }
    int exponent() const noexcept { return exponent_; }

    // The observations as the sampler sees them.
    std::vector<double> toSampler(std::span<const double> x) const;
    // A location (mu or an average of it) between the two units.
    double locationToSampler(double mu) const noexcept;
    double locationFromSampler(double mu) const noexcept;
    // A spread (sgm, a proposal width) between the two units.
    double spreadToSampler(double sgm) const noexcept;
    double spreadFromSampler(double sgm) const noexcept;

private:
    bool standardised_ = false;
    double centre_ = 0.0;
    int exponent_ = 0;
};

} // namespace Korvane
