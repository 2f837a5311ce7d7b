#include "sampler/mcmc.h"

#include "sampler/metropolis_math.h"

#include <cmath>
#include <string>
#include <utility>

namespace Korvane {

MCMC::MCMC(std::unique_ptr<ProgressDisplay> display) : dmf(std::move(display)) {}

MCMC::~MCMC()
{
    Clear();
}

void MCMC::Clear() noexcept
{
    rn.reset();
    mean = {};
    sd = {};
}

void MCMC::Init(int nJump, int vn, const double* vX, int vNSimu, double InitMean, double InitSD,
                double vGenMuSgm, double vGenSDSgm)
{
    // A new generator always starts from the same seed, so nJump alone selects the stream: each
    // jump skips 2^100 steps, and equal values repeat the same numbers.
    rn = std::make_unique<rnp2to191::RNP2to191>();
    for (int k = 0; k < nJump; ++k)
        rn->Jump2toj(100);

    GenMuSgm = vGenMuSgm;
    GenSDSgm = vGenSDSgm;
    X = vX;
    n = vn;
    NSimu = vNSimu;

    // Widening before adding 1 avoids int overflow. A negative NSimu gives length 1, so element 0
    // exists for the starting point.
    const auto length = static_cast<std::size_t>(NSimu < 0 ? 0 : NSimu) + 1;
    mean.assign(length, 0.0);
    sd.assign(length, 0.0);
    mean[0] = InitMean;
    sd[0] = InitSD;

    acpt_sd = 0;
    acpt_mean = 0;
    ssumX = 0.0;
    sumX = 0.0;
    // The likelihood needs the observations only through these sums and n, so an iteration costs
    // the same for any n.
    for (int k = 0; k < n; ++k) {
        sumX = sumX + X[k];
        ssumX = ssumX + X[k] * X[k];
    }
}

void MCMC::do_mcmc()
{
    dmf.Show();
    // The generator as a local for the loop, whose state then stays in registers.
    rnp2to191::RNP2to191 g = *rn;
    const double dn = static_cast<double>(n);
    const std::string total = std::to_string(NSimu);
    for (int i = 0; i < NSimu; ++i) {
        if (i % 1000 == 0) {
            std::string text(1, ' ');
            text.append(std::to_string(i)).append(1, '/').append(total);
            dmf.ShowMessage(text, " ", i, NSimu);
        }

        const auto cur = static_cast<std::size_t>(i);
        const auto next = cur + 1;

        // mu given the current sgm; the grouping of both log ratios fixes their last bits.
        {
            const double mu = mean[cur];
            const double sgm = sd[cur];
            const double mu_new = g.normalMS(mu, GenMuSgm);
            const double r = (dn * (mu_new * mu_new - mu * mu) - (sumX * 2.0) * (mu_new - mu)) /
                             ((sgm * sgm) * -2.0);
            const double p = Exp0(r);
            const double u = g.uni();
            if (u < p) {
                mean[next] = mu_new;
                ++acpt_mean;
            } else {
                mean[next] = mean[cur];
            }
        }

        // sgm given the mu just decided. A proposal not above 0 is rejected but still
        // consumes its uniform, so the stream stays where an ordinary rejection leaves it.
        {
            const double mu = mean[next];
            const double sgm = sd[cur];
            const double sgm_new = g.normalMS(sgm, GenSDSgm);
            double p;
            if (sgm_new <= 0.0) {
                p = -1.0;
            } else {
                const double r =
                    std::log(sgm / sgm_new) * dn +
                    ((ssumX - (mu * 2.0) * sumX) + (mu * mu) * dn) *
                        ((1.0 / (sgm * sgm) - 1.0 / (sgm_new * sgm_new)) * 0.5);
                p = Exp0(r);
            }
            const double u = g.uni();
            if (u < p) {
                sd[next] = sgm_new;
                ++acpt_sd;
            } else {
                sd[next] = sd[cur];
            }
        }
    }
    *rn = g;
    dmf.Close();
}

} // namespace Korvane
