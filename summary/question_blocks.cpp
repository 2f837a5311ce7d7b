/*
 * Works out the blocks the user asked for and gathers them. The reference and limits blocks are
 * started beside the calling thread, which does the predictive and region blocks itself before it
 * collects the others; addExactAnswers then completes the blocks that exist, so it comes second.
 */
#include "summary/question_blocks.h"

#include "common/beside.h"

#include <future>

namespace Korvane {

QuestionBlocks answerQuestions(std::span<const double> mu, std::span<const double> sgm,
                               const PosteriorQuestions& questions, std::span<const double> z)
{
    QuestionBlocks b;
    std::future<ReferenceSummary> reference;
    // The lambda copies the spans, not the draws, which must stay alive until get() below.
    if (questions.reference)
        reference = startBeside([=, c = *questions.reference] { return referenceSummary(mu, sgm, c); });
    std::future<LimitsSummary> limits;
    if (questions.limits)
        limits = startBeside([=, l = *questions.limits] { return limitsSummary(mu, sgm, l); });
    b.predictive = predictiveSummary(mu, sgm, z);
    if (questions.rope)
        b.rope = ropeSummary(mu, *questions.rope);
    // A future left unassigned is not valid and marks a question not asked.
    if (reference.valid())
        b.reference = reference.get();
    if (limits.valid())
        b.limits = limits.get();
    return b;
}

void addExactAnswers(QuestionBlocks& b, const ExactPosterior& exact, Interval muHdi95)
{
    if (b.reference)
        addExactReference(*b.reference, exact);
    if (b.rope) {
        addExactRope(*b.rope, exact);
        b.rope->decision = ropeDecision(muHdi95, b.rope->range);
    }
    if (b.limits)
        addExactLimits(*b.limits, exact);
    addExactPredictive(b.predictive, exact);
}

} // namespace Korvane
