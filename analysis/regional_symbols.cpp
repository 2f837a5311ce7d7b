#include "analysis/regional_symbols.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <memory>
#include <string_view>
#include <utility>
#include <type_traits>

namespace Korvane {

namespace {

bool isAscii(std::string_view text) noexcept
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The locale's symbols come in its own character set (ISO-8859-1 has a one-byte
// no-break space as the group separator); everything else in Korvane is UTF-8.
// An empty result means that the text cannot be converted.
std::string toUtf8(std::string_view text, const char* codeset)
{
    // Plain "." and "," leave here, so iconv is opened only for the rarer separators.
    if (isAscii(text))
        return std::string(text);
    const std::string_view set = codeset ? codeset : "";
    if (set == "UTF-8" || set == "utf-8" || set == "UTF8")
        return std::string(text);

    iconv_t cd = iconv_open("UTF-8", codeset);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    // Four bytes is the longest UTF-8 character. From ISO-8859-1, the single byte A0 gets 8 bytes
    // of room and becomes C2 A0; 6 stay unused and are cut off below.
    std::string out(text.size() * 4 + 4, '\0');
    std::string in(text);
    char* inPtr = in.data();
    std::size_t inLeft = in.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    const std::size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<std::size_t>(-1) || inLeft != 0)
        return {};
    out.resize(out.size() - outLeft);
    return out;
}

RegionalSymbols readUserSymbols()
{
    RegionalSymbols symbols;
    const locale_t loc = newlocale(LC_NUMERIC_MASK | LC_MONETARY_MASK, "", static_cast<locale_t>(nullptr));
    if (loc == static_cast<locale_t>(nullptr))
        return symbols;
    const std::unique_ptr<std::remove_pointer_t<locale_t>, decltype(&freelocale)> owner(
        loc, &freelocale);

    // The character set of the numeric category itself: CODESET is that of LC_CTYPE, which
    // this locale leaves at "C", and would refuse fr_FR's U+202F.
    const char* codeset = nl_langinfo_l(_NL_NUMERIC_CODESET, loc);
    auto adopt = [&](nl_item item, std::string& symbol) {
        const char* raw = nl_langinfo_l(item, loc);
        if (raw == nullptr || *raw == '\0')
            return;
        std::string text = toUtf8(raw, codeset);
        if (!text.empty())
            symbol = std::move(text);
    };
    adopt(RADIXCHAR, symbols.decimalSeparator);
    adopt(THOUSEP, symbols.groupSeparator);
    for (const auto& [item, grouping] : {std::pair{GROUPING, &symbols.grouping},
                                         std::pair{MON_GROUPING, &symbols.moneyGrouping}}) {
        const char* raw = nl_langinfo_l(item, loc);
        if (raw != nullptr && *raw != '\0')
            *grouping = raw;
    }
    return symbols;
}

} // namespace

const RegionalSymbols& RegionalSymbols::invariant()
{
    static const RegionalSymbols symbols;
    return symbols;
}

const RegionalSymbols& RegionalSymbols::user()
{
    static const RegionalSymbols symbols = readUserSymbols();
    return symbols;
}

} // namespace Korvane
