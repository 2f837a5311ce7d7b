#include "analysis/number_parse.h"

#include <array>
#include <climits>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <system_error>

namespace Korvane {

namespace {

bool isWhiteSpace(char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

bool isDigit(char c) noexcept
{
    return c >= '0' && c <= '9';
}

std::string_view trim(std::string_view text) noexcept
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && isWhiteSpace(text[first]))
        ++first;
    while (last > first && isWhiteSpace(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

// Separators are mostly one byte; the first byte rules out most positions cheaply.
bool startsWith(std::string_view text, std::size_t at, std::string_view prefix) noexcept
{
    return !prefix.empty() && at < text.size() && text[at] == prefix[0]
        && (prefix.size() == 1
            || (text.size() - at >= prefix.size()
                && text.compare(at, prefix.size(), prefix) == 0));
}

// The other spelling of the locale's group separator that people type for it: a no-break
// space for fr_FR's narrow one and back, an apostrophe for de_CH's U+2019 and back.
std::string_view alikeSeparator(std::string_view group) noexcept
{
    if (group == "\u202F")
        return "\u00A0";
    if (group == "\u00A0")
        return "\u202F";
    if (group == "\u2019")
        return "'";
    if (group == "'")
        return "\u2019";
    return {};
}

// The length of the group separator at `at`, in either spelling; 0 for none.
std::size_t groupSeparatorAt(std::string_view s, std::size_t at, std::string_view group,
                             std::string_view alike) noexcept
{
    if (startsWith(s, at, group))
        return group.size();
    return startsWith(s, at, alike) ? alike.size() : 0;
}

// Where the pieces of an accepted number lie in the trimmed text.
struct NumberForm {
    bool negative = false;
    bool grouped = false;        // group separators stood in the integer part
    bool pointIsDot = true;      // the decimal separator, if any, was "."
    std::size_t mantissa = 0;    // first character after the sign
    std::size_t integerEnd = 0;  // first character after the integer part
    std::size_t point = std::string_view::npos;
    std::size_t exponent = std::string_view::npos; // the 'e' or 'E'
};

bool scan(std::string_view s, const RegionalSymbols& symbols, NumberForm& form) noexcept
{
    const std::string_view decimal = symbols.decimalSeparator;
    const std::string_view group = symbols.groupSeparator;
    const std::string_view alike = alikeSeparator(group);
    const std::size_t n = s.size();
    std::size_t i = 0;
    if (i < n && (s[i] == '+' || s[i] == '-')) {
        form.negative = s[i] == '-';
        ++i;
    }
    form.mantissa = i;

    std::size_t digits = 0;
    while (i < n) {
        if (isDigit(s[i])) {
            ++i;
            ++digits;
        } else if (const std::size_t length = digits > 0 && !startsWith(s, i, decimal)
                                                  ? groupSeparatorAt(s, i, group, alike)
                                                  : 0;
                   length > 0) {
            form.grouped = true;
            i += length;
        } else {
            break;
        }
    }
    form.integerEnd = i;
    if (startsWith(s, i, decimal)) {
        form.point = i;
        form.pointIsDot = decimal.size() == 1 && decimal[0] == '.';
        i += decimal.size();
        while (i < n && isDigit(s[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        form.exponent = i++;
        if (i < n && (s[i] == '+' || s[i] == '-'))
            ++i;
        if (i == n || !isDigit(s[i]))
            return false;
        while (i < n && isDigit(s[i]))
            ++i;
    }
    return i == n;
}

// from_chars leaves the value alone on a range error, both for a magnitude too large
// and for one that rounds to zero; the decimal exponent of the first significant digit
// tells them apart.
bool overflows(std::string_view s, const NumberForm& form) noexcept
{
    const std::size_t mantissaEnd = form.exponent == std::string_view::npos ? s.size() : form.exponent;
    std::int64_t integerDigits = 0;
    std::int64_t position = 0; // digit index counted from the first digit
    std::int64_t firstSignificant = -1;
    for (std::size_t i = form.mantissa; i < mantissaEnd; ++i) {
        if (i == form.point)
            integerDigits = position;
        if (!isDigit(s[i]))
            continue;
        if (firstSignificant < 0 && s[i] != '0')
            firstSignificant = position;
        ++position;
    }
    if (form.point == std::string_view::npos || form.point >= mantissaEnd)
        integerDigits = position;
    if (firstSignificant < 0)
        return false;

    std::int64_t exponent = 0;
    if (form.exponent != std::string_view::npos) {
        std::size_t i = form.exponent + 1;
        const bool negative = s[i] == '-';
        if (s[i] == '+' || s[i] == '-')
            ++i;
        for (; i < s.size() && exponent < 1'000'000'000; ++i)
            exponent = exponent * 10 + (s[i] - '0');
        if (negative)
            exponent = -exponent;
    }
    return integerDigits - 1 - firstSignificant + exponent >= 0;
}

ParsedNumber convert(std::string_view s, const NumberForm& form) noexcept
{
    // from_chars wants "." and no group separators; the common case is passed as it is.
    std::string_view plain = s.substr(form.mantissa);
    std::array<char, 128> small;
    std::string large;
    if (form.grouped || !form.pointIsDot) {
        char* out = small.data();
        if (plain.size() > small.size()) {
            large.resize(plain.size());
            out = large.data();
        }
        char* const begin = out;
        const std::size_t mantissaEnd = form.exponent == std::string_view::npos ? s.size() : form.exponent;
        for (std::size_t i = form.mantissa; i < mantissaEnd; ++i) {
            if (isDigit(s[i]))
                *out++ = s[i];
            else if (i == form.point)
                *out++ = '.';
        }
        for (std::size_t i = mantissaEnd; i < s.size(); ++i)
            *out++ = s[i];
        plain = std::string_view(begin, static_cast<std::size_t>(out - begin));
    }

    double value = 0.0;
    const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    ParsedNumber result;
    if (ec == std::errc::result_out_of_range) {
        if (overflows(s, form)) {
            result.status = ParseStatus::outOfRange;
            return result;
        }
        value = 0.0;
    } else if (ec != std::errc() || end != plain.data() + plain.size()) {
        return result;
    }
    result.status = ParseStatus::ok;
    result.value = form.negative ? -value : value;
    return result;
}

// Whether the groups of digits of the integer part, read from the right, are as `grouping`
// gives them: each byte the size of the next group, the last one repeated, 0 or CHAR_MAX
// for no further grouping. The leftmost group may be shorter, but not empty.
bool groupedAs(std::string_view s, const NumberForm& form, std::string_view group,
               std::string_view alike, std::string_view grouping) noexcept
{
    if (grouping.empty())
        return false;
    std::size_t index = 0; // of the group being read
    std::size_t size = 0;  // the size it must have
    std::size_t run = 0;
    const auto next = [&]() noexcept {
        if (index < grouping.size()) {
            const auto given = static_cast<unsigned char>(grouping[index]);
            size = given == 0 || given >= CHAR_MAX ? 0 : given;
        }
        ++index;
    };
    next();
    for (std::size_t i = form.integerEnd; i > form.mantissa;) {
        if (isDigit(s[i - 1])) {
            ++run;
            --i;
            continue;
        }
        // A separator ends here: the group to its right must be whole.
        if (size == 0 || run != size)
            return false;
        const auto endsWith = [&](std::string_view sep) {
            return !sep.empty() && i - form.mantissa >= sep.size() && s.compare(i - sep.size(), sep.size(), sep) == 0;
        };
        i -= endsWith(group) ? group.size() : endsWith(alike) ? alike.size() : 1;
        run = 0;
        next();
    }
    return run > 0 && (size == 0 ? false : run <= size);
}

// Only asked of grouped numbers, so that the common case costs nothing. The integer part
// holds digits and group separators alone, and begins with a digit.
bool groupedAsTheLocaleGroups(std::string_view s, const NumberForm& form,
                              const RegionalSymbols& symbols) noexcept
{
    if (s[form.mantissa] == '0')
        return false; // "0,5": no grouped number starts with a zero
    const std::string_view group = symbols.groupSeparator;
    const std::string_view alike = alikeSeparator(group);
    return groupedAs(s, form, group, alike, symbols.grouping) ||
           groupedAs(s, form, group, alike, symbols.moneyGrouping);
}

} // namespace

ParsedNumber parseNumber(std::string_view text, const RegionalSymbols& symbols) noexcept
{
    const std::string_view s = trim(text);
    NumberForm form;
    if (scan(s, symbols, form)) {
        ParsedNumber result = convert(s, form);
        result.oddlyGrouped = result && form.grouped && !groupedAsTheLocaleGroups(s, form, symbols);
        return result;
    }

    ParsedNumber result;
    if (s.empty())
        return result;
    if (s == symbols.nanSymbol) {
        result.status = ParseStatus::ok;
        result.value = std::numeric_limits<double>::quiet_NaN();
    } else if (s == symbols.positiveInfinitySymbol) {
        result.status = ParseStatus::ok;
        result.value = std::numeric_limits<double>::infinity();
    } else if (s == symbols.negativeInfinitySymbol) {
        result.status = ParseStatus::ok;
        result.value = -std::numeric_limits<double>::infinity();
    }
    return result;
}

} // namespace Korvane
