// Arbitrary bytes as an observation line, read with two sets of regional symbols. A number
// that parses must come back from the general format to the same double, up to the 15
// significant digits that the format keeps, and is never called oddly grouped there.
#include "analysis/number_format.h"
#include "analysis/number_parse.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

void checkRoundTrip(std::string_view text, const Korvane::RegionalSymbols& symbols)
{
    const Korvane::ParsedNumber parsed = Korvane::parseNumber(text, symbols);
    if (!parsed)
        return;
    if (parsed.oddlyGrouped && text.find(symbols.groupSeparator) == std::string_view::npos)
        fail("a number without group separators is called oddly grouped");
    const double v = parsed.value;
    const Korvane::ParsedNumber again = Korvane::parseNumber(Korvane::formatGeneral(v, symbols), symbols);
    if (again.oddlyGrouped)
        fail("a number as the program writes it is called oddly grouped");
    if (std::isnan(v)) {
        if (!again || !std::isnan(again.value))
            fail("NaN does not come back");
        return;
    }
    // Rounded to 15 digits, the largest doubles become a decimal beyond the range.
    if (std::fabs(v) > 1.797693134862315e308) {
        if (again && again.value != v)
            fail("a largest double comes back changed");
        return;
    }
    if (!again)
        fail("the general format of a number does not parse");
    if (std::isinf(v) ? again.value != v
                      : std::fabs(again.value - v) > std::fabs(v) * 1e-14 + DBL_TRUE_MIN)
        fail("the general format changes the value beyond 15 digits");
    // A zero of either sign reads back as a zero.
    if (v == 0 && again.value != 0)
        fail("a zero comes back as no zero");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    checkRoundTrip(text, Korvane::RegionalSymbols::invariant());
    static const Korvane::RegionalSymbols german{",", ".", "NaN", "∞", "-∞"};
    checkRoundTrip(text, german);
    return 0;
}
