#pragma once

#include "summary/posterior_questions.h"

#include <string>

namespace Korvane::batch {

// The texts of --reference C, --rope LO,HI and --limits LSL,USL, empty when not given.
struct QuestionTexts {
    std::string reference;
    std::string rope;
    std::string limits;
    bool hasReference = false;
    bool hasRope = false;
    bool hasLimits = false;
};

// Reads the given texts into `questions`; returns the usage error that says what is
// expected, or an empty text.
std::string parseQuestions(const QuestionTexts& texts, PosteriorQuestions& questions);

} // namespace Korvane::batch
