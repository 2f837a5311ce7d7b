/*
 * Answers the questions asked of the posterior, first from the draws and then from the exact
 * distribution. addExactAnswers goes by which blocks answerQuestions has filled, not by the
 * questions, so it has to run second.
 */
#include "summary/question_blocks.h"

#include "common/scheduler.h"

namespace Korvane {

QuestionBlocks answerQuestions(std::span<const double> mu, std::span<const double> sgm,
                               const PosteriorQuestions& questions, std::span<const double> z)
{
    QuestionBlocks b;
    // Each task writes members of b that no other task touches, so they need no lock.
    parallelInvoke(
        [&] {
            if (questions.reference)
                b.reference = referenceSummary(mu, sgm, *questions.reference);
        },
        [&] {
            if (questions.limits)
                b.limits = limitsSummary(mu, sgm, *questions.limits);
        },
        [&] {
            b.predictive = predictiveSummary(mu, sgm, z);
            if (questions.rope)
                b.rope = ropeSummary(mu, *questions.rope);
        });
    return b;
}

void addExactAnswers(QuestionBlocks& b, const ExactPosterior& exact, Interval muHdi95)
{
    if (b.reference)
        addExactReference(*b.reference, exact);
    if (b.rope) {
        addExactRope(*b.rope, exact);
        // ropeSummary sees only the draws, so the decision stays an empty string until mu's hdi95
        // arrives here.
        b.rope->decision = ropeDecision(muHdi95, b.rope->range);
    }
    if (b.limits)
        addExactLimits(*b.limits, exact);
    addExactPredictive(b.predictive, exact);
}

} // namespace Korvane
