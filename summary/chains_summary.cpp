#include "summary/chains_summary.h"

#include "common/scheduler.h"

namespace Korvane {

ChainsSummary summariseChains(const ParameterDraws& mu, const ParameterDraws& sgm,
                              const PosteriorQuestions& questions)
{
    ChainsSummary s;
    parallelInvoke([&] { s.mu = summariseDraws(mu); }, [&] { s.sgm = summariseDraws(sgm); },
                   [&] {
                       const std::vector<double> z = predictiveVariates(mu.firstChain.size());
                       s.answers = answerQuestions(mu.firstChain, sgm.firstChain, questions, z);
                   });
    return s;
}

} // namespace Korvane
