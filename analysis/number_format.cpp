#include "analysis/number_format.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace Korvane {

namespace {

constexpr int significantDigits = 15;

// A positive value rounded to 15 significant digits: d0.d1…d14 × 10^exponent.
struct Decimal15 {
    std::array<char, significantDigits> digits;
    int exponent = 0;
};

// Reads the exponent that follows the 'e' of a to_chars scientific text.
int readExponent(const char* e, const char* end) noexcept
{
    const bool negative = e[1] == '-';
    int value = 0;
    for (const char* p = e + 2; p < end; ++p)
        value = value * 10 + (*p - '0');
    return negative ? -value : value;
}

// Adds one unit in the last digit; false when the digits were all nines (now all zeros).
bool increment(char* first, char* last) noexcept
{
    for (char* p = last; p != first;) {
        --p;
        if (*p != '9') {
            ++*p;
            return true;
        }
        *p = '0';
    }
    return false;
}

// Takes the first 15 digits of a to_chars scientific text "d.ddd…e±x" and raises the
// last one when `up`.
Decimal15 keepFifteen(const char* text, const char* e, const char* end, bool up) noexcept
{
    Decimal15 result;
    result.digits[0] = text[0];
    std::memcpy(result.digits.data() + 1, text + 2, significantDigits - 1);
    result.exponent = readExponent(e, end);
    if (up && !increment(result.digits.data(), result.digits.data() + significantDigits)) {
        result.digits[0] = '1';
        ++result.exponent;
    }
    return result;
}

// Rounds to 15 significant digits with halves away from zero, judged on the exact
// binary value: 0.123455 lies slightly below the half but rounds as one because its
// 15-digit form is the half, and 123456789012344.5 is an exact half that must go up.
Decimal15 roundTo15(double magnitude) noexcept
{
    std::array<char, 32> text;

    if (magnitude >= std::numeric_limits<double>::min()) {
        const auto shortest = std::to_chars(text.data(), text.data() + text.size(), magnitude,
                                            std::chars_format::scientific);
        const char* e = static_cast<const char*>(std::memchr(text.data(), 'e', shortest.ptr - text.data()));
        const int count = e - text.data() == 1 ? 1 : static_cast<int>(e - text.data()) - 1;
        // A shortest form of at most 15 digits is the 15-digit decimal itself: the
        // 15-digit grid is several ulps wide, so no other grid point lies as close.
        if (count <= significantDigits) {
            Decimal15 result;
            result.digits.fill('0');
            result.digits[0] = text[0];
            if (count > 1)
                std::memcpy(result.digits.data() + 1, text.data() + 2, count - 1);
            result.exponent = readExponent(e, shortest.ptr);
            return result;
        }
        // Otherwise its digits 16 and 17 give the position between two grid points to
        // within half an ulp, which is below 0.111 of the grid spacing (10^15 / 2^53);
        // only a position near the half needs a closer look.
        const int position = (text[2 + 14] - '0') * 10 + (count > 16 ? text[2 + 15] - '0' : 0);
        if (position <= 38 || position >= 62)
            return keepFifteen(text.data(), e, shortest.ptr, position >= 62);
    }
    // Subnormals are too coarse for the arguments above.

    // 17 correctly rounded digits: digits 16 and 17 decide unless they are "50", where
    // the rounding to 17 digits may have hidden on which side of the half the value lies.
    const auto long17 = std::to_chars(text.data(), text.data() + text.size(), magnitude,
                                      std::chars_format::scientific, 16);
    const char d16 = text[2 + 14];
    const char d17 = text[2 + 15];
    bool up = d16 > '5' || (d16 == '5' && d17 != '0');
    if (d16 == '5' && d17 == '0') {
        // Every double has a finite decimal expansion of at most 767 significant digits.
        std::array<char, 800> exact;
        std::to_chars(exact.data(), exact.data() + exact.size(), magnitude,
                      std::chars_format::scientific, 780);
        up = exact[2 + 14] >= '5';
    }
    return keepFifteen(text.data(), text.data() + 18, long17.ptr, up);
}

// Output text built on the stack; long texts (huge fixed values, long symbols) go to
// the heap once.
class TextBuffer {
public:
    explicit TextBuffer(std::size_t bound)
    {
        if (bound > small_.size()) {
            large_.resize(bound);
            begin_ = large_.data();
        } else {
            begin_ = small_.data();
        }
        end_ = begin_;
    }
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;

    void put(char c) noexcept { *end_++ = c; }
    void put(const char* text, std::size_t size) noexcept
    {
        std::memcpy(end_, text, size);
        end_ += size;
    }
    void put(std::string_view text) noexcept { put(text.data(), text.size()); }
    void zeros(std::size_t count) noexcept
    {
        std::memset(end_, '0', count);
        end_ += count;
    }
    std::string str() const { return std::string(begin_, end_); }

private:
    std::array<char, 160> small_;
    std::string large_;
    char* begin_;
    char* end_;
};

const std::string* specialSymbol(double value, const RegionalSymbols& symbols) noexcept
{
    if (std::isnan(value))
        return &symbols.nanSymbol;
    if (std::isinf(value))
        return value > 0 ? &symbols.positiveInfinitySymbol : &symbols.negativeInfinitySymbol;
    return nullptr;
}

} // namespace

std::string formatInt(std::int64_t value)
{
    std::array<char, 24> text;
    const auto end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
    return std::string(text.data(), end);
}

std::string formatGeneral(double value, const RegionalSymbols& symbols)
{
    if (const std::string* special = specialSymbol(value, symbols))
        return *special;
    if (value == 0.0)
        return "0";

    const Decimal15 d = roundTo15(std::fabs(value));
    int count = significantDigits;
    while (count > 1 && d.digits[count - 1] == '0')
        --count;
    const int e = d.exponent;
    const std::string_view separator = symbols.decimalSeparator;

    // Longest forms: "-0.000" + 15 digits, and "-d" + 14 digits + "E-308".
    TextBuffer out(24 + separator.size());
    if (value < 0)
        out.put('-');
    if (e > -5 && e < significantDigits) {
        if (e >= 0) {
            const int integerDigits = e + 1;
            if (count <= integerDigits) {
                out.put(d.digits.data(), count);
                out.zeros(integerDigits - count);
            } else {
                out.put(d.digits.data(), integerDigits);
                out.put(separator);
                out.put(d.digits.data() + integerDigits, count - integerDigits);
            }
        } else {
            out.put('0');
            out.put(separator);
            out.zeros(-e - 1);
            out.put(d.digits.data(), count);
        }
    } else {
        out.put(d.digits[0]);
        if (count > 1) {
            out.put(separator);
            out.put(d.digits.data() + 1, count - 1);
        }
        out.put('E');
        out.put(e < 0 ? '-' : '+');
        const int magnitude = e < 0 ? -e : e;
        if (magnitude < 10)
            out.put('0');
        std::array<char, 4> exponent;
        const auto end = std::to_chars(exponent.data(), exponent.data() + exponent.size(), magnitude).ptr;
        out.put(exponent.data(), end - exponent.data());
    }
    return out.str();
}

std::string formatFixed(double value, int decimals, const RegionalSymbols& symbols)
{
    if (const std::string* special = specialSymbol(value, symbols))
        return *special;
    if (decimals < 0)
        decimals = 0;
    const std::string_view separator = symbols.decimalSeparator;

    // The result as an integer count of units of 10^-decimals, in decimal digits;
    // one spare place in front for a carry.
    Decimal15 d;
    d.digits.fill('0');
    int kept = 0;
    if (value != 0.0) {
        d = roundTo15(std::fabs(value));
        kept = d.exponent + decimals + 1;
    }
    const std::size_t unitsSize = kept > 0 ? static_cast<std::size_t>(kept) + 1 : 1;
    std::string unitsStore;
    std::array<char, 160> unitsSmall;
    char* units = unitsSmall.data();
    if (unitsSize > unitsSmall.size()) {
        unitsStore.resize(unitsSize);
        units = unitsStore.data();
    }
    units[0] = '0';
    bool up = false;
    if (kept > 0) {
        const int copied = kept < significantDigits ? kept : significantDigits;
        std::memcpy(units + 1, d.digits.data(), copied);
        std::memset(units + 1 + copied, '0', kept - copied);
        up = kept < significantDigits && d.digits[kept] >= '5';
    } else if (kept == 0 && value != 0.0) {
        up = d.digits[0] >= '5';
    }
    if (up)
        increment(units, units + unitsSize);

    // Drop the leading zeros but keep one before the separator.
    std::size_t first = 0;
    while (first + 1 < unitsSize && units[first] == '0')
        ++first;
    const char* digits = units + first;
    const std::size_t size = unitsSize - first;
    const bool zero = size == 1 && digits[0] == '0';
    const std::size_t fraction = static_cast<std::size_t>(decimals);

    TextBuffer out(2 + size + separator.size() + fraction + 1);
    if (value < 0 && !zero)
        out.put('-');
    if (size > fraction) {
        out.put(digits, size - fraction);
        if (fraction > 0) {
            out.put(separator);
            out.put(digits + size - fraction, fraction);
        }
    } else {
        out.put('0');
        if (fraction > 0) {
            out.put(separator);
            out.zeros(fraction - size);
            out.put(digits, size);
        }
    }
    return out.str();
}

std::string alignRight(std::string_view text, std::size_t width)
{
    // Width counts characters, so the continuation bytes of UTF-8 do not count.
    std::size_t characters = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++characters;
    if (characters >= width)
        return std::string(text);
    std::string result(width - characters, ' ');
    result.append(text);
    return result;
}

char* formatShortest(char* first, char* last, double value) noexcept
{
    return std::to_chars(first, last, value).ptr;
}

std::string formatShortest(double value)
{
    // 24 characters hold the longest shortest form, "-2.2250738585072014e-308".
    char buffer[32];
    return std::string(buffer, formatShortest(buffer, buffer + sizeof buffer, value));
}

} // namespace Korvane
