/*
 * Turns the texts of the three question options into numbers and refuses whatever is not exactly
 * in the expected form. parseQuestions takes the options in turn and stops at the first bad one
 * with its usage error. rope and limits both cut their text with splitAtComma and read each side
 * with finiteNumber; they differ in that limits lets one side be empty.
 */
#include "batch/question_options.h"

#include "common/message_text.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

namespace Korvane::batch {

namespace {

// A finite number in C notation ("52", "-0.5", "+1e3"), the whole text and nothing else.
std::optional<double> finiteNumber(std::string_view text)
{
    // std::from_chars takes a minus sign but no plus sign, so a leading plus is removed first.
    if (text.starts_with('+'))
        text.remove_prefix(1);
    double value = 0.0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
    // Each test stops something else: "1e999" is out of range, "52x" leaves text unread, and "inf"
    // and "nan" are read without error but are not finite.
    if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Views into the text that was split, which must outlive them.
struct Pair {
    std::string_view first;
    std::string_view second;
};

std::optional<Pair> splitAtComma(std::string_view text)
{
    const auto comma = text.find(',');
    // Exactly one comma is allowed: "1,2,3" is refused, while "50," gives "50" and an empty second
    // part.
    if (comma == std::string_view::npos || text.find(',', comma + 1) != std::string_view::npos)
        return std::nullopt;
    return Pair{text.substr(0, comma), text.substr(comma + 1)};
}

std::optional<RopeRange> rope(std::string_view text)
{
    const auto parts = splitAtComma(text);
    if (!parts)
        return std::nullopt;
    const auto low = finiteNumber(parts->first);
    const auto high = finiteNumber(parts->second);
    // Equal bounds are refused too, as in "1,1"; an empty side has already failed in finiteNumber.
    if (!low || !high || !(*low < *high))
        return std::nullopt;
    return RopeRange{*low, *high};
}

std::optional<SpecificationLimits> limits(std::string_view text)
{
    const auto parts = splitAtComma(text);
    if (!parts || (parts->first.empty() && parts->second.empty()))
        return std::nullopt;
    SpecificationLimits l;
    // Tests whether a number was read, not its value, so a limit of 0 counts. "50," sets only the
    // lower limit, ",55" only the upper one, and "," was refused above.
    if (!parts->first.empty() && !(l.lower = finiteNumber(parts->first)))
        return std::nullopt;
    if (!parts->second.empty() && !(l.upper = finiteNumber(parts->second)))
        return std::nullopt;
    if (l.lower && l.upper && !(*l.lower < *l.upper))
        return std::nullopt;
    return l;
}

} // namespace

std::string parseQuestions(const QuestionTexts& texts, PosteriorQuestions& questions)
{
    // The flag, not the text, says whether the option was given, so an empty argument is reported
    // as an error rather than passed over.
    if (texts.hasReference && !(questions.reference = finiteNumber(texts.reference)))
        return fillMessage(translate("--reference needs a finite number, such as 52 or -0.5, not \"%1\""),
                           {texts.reference});
    if (texts.hasRope && !(questions.rope = rope(texts.rope)))
        return fillMessage(translate("--rope needs LOW,HIGH: two finite numbers with LOW below HIGH, "
                                     "such as -1,1, not \"%1\""),
                           {texts.rope});
    if (texts.hasLimits && !(questions.limits = limits(texts.limits)))
        return fillMessage(translate("--limits needs LSL,USL: two finite numbers with LSL below USL, "
                                     "such as 50,55, or one of them for a one-sided limit (50, or ,55), "
                                     "not \"%1\""),
                           {texts.limits});
    return {};
}

} // namespace Korvane::batch
