#include "analysis/number_parse.h"

#include <array>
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
        } else if (digits > 0 && !startsWith(s, i, decimal) && startsWith(s, i, group)) {
            form.grouped = true;
            i += group.size();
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

// Only asked of grouped numbers, so that the common case costs nothing. The integer part
// holds digits and group separators alone, and begins with a digit.
bool groupsOfThree(std::string_view s, const NumberForm& form, std::string_view group) noexcept
{
    if (s[form.mantissa] == '0')
        return false; // "0,5": no grouped number starts with a zero
    std::size_t run = 0;
    bool first = true;
    for (std::size_t i = form.mantissa; i < form.integerEnd;) {
        if (isDigit(s[i])) {
            ++run;
            ++i;
            continue;
        }
        if (first ? run > 3 : run != 3)
            return false;
        first = false;
        run = 0;
        i += group.size();
    }
    return run == 3;
}

} // namespace

ParsedNumber parseNumber(std::string_view text, const RegionalSymbols& symbols) noexcept
{
    const std::string_view s = trim(text);
    NumberForm form;
    if (scan(s, symbols, form)) {
        ParsedNumber result = convert(s, form);
        result.oddlyGrouped = result && form.grouped && !groupsOfThree(s, form, symbols.groupSeparator);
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
