#pragma once

#include "rng/rnp2to191.h"
#include "sampler/disp_message.h"

#include <memory>
#include <vector>

namespace Korvane {

// One random-walk Metropolis chain of (mu, sgm) for normal observations under flat
// priors. Element 0 of each chain is the starting point; element i + 1 the state after
// iteration i.
class MCMC {
public:
    explicit MCMC(std::unique_ptr<ProgressDisplay> display = nullptr);
    ~MCMC();
    MCMC(const MCMC&) = delete;
    MCMC& operator=(const MCMC&) = delete;

    void Init(int nJump, int vn, const double* vX, int vNSimu, double InitMean, double InitSD,
              double vGenMuSgm, double vGenSDSgm);
    void do_mcmc();
    // Frees the generator and the chains.
    void Clear() noexcept;

    std::vector<double> mean; // chain of mu, NSimu + 1 elements
    std::vector<double> sd;   // chain of sgm, NSimu + 1 elements
    double GenMuSgm = 0.0;
    double GenSDSgm = 0.0;
    int acpt_mean = 0;
    int acpt_sd = 0;
    DispMessage dmf;

private:
    const double* X = nullptr; // the caller's observations, not owned
    int n = 0;
    double sumX = 0.0;
    double ssumX = 0.0;
    std::unique_ptr<rnp2to191::RNP2to191> rn;
    int NSimu = 0;
};

} // namespace Korvane
