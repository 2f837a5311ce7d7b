// Arbitrary bytes as a file name or data line shown in a message, a report line or the
// header of the summary's table: the safe text holds no control character, no
// bidirectional control, no line separator and no raw C1 byte, and a text with none of
// them is shown unchanged.
#include "common/safe_text.h"
#include "summary/summary_json.h"
#include "summary/summary_table.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// The length of the well-formed UTF-8 character at `i`, 0 for none: checked against the
// table of well-formed byte sequences, each byte's range by itself.
std::size_t characterLength(std::string_view text, std::size_t i)
{
    struct Form {
        unsigned char low[4];
        unsigned char high[4];
        std::size_t length;
    };
    static constexpr Form forms[] = {
        {{0xC2, 0x80}, {0xDF, 0xBF}, 2},
        {{0xE0, 0xA0, 0x80}, {0xE0, 0xBF, 0xBF}, 3},
        {{0xE1, 0x80, 0x80}, {0xEC, 0xBF, 0xBF}, 3},
        {{0xED, 0x80, 0x80}, {0xED, 0x9F, 0xBF}, 3},
        {{0xEE, 0x80, 0x80}, {0xEF, 0xBF, 0xBF}, 3},
        {{0xF0, 0x90, 0x80, 0x80}, {0xF0, 0xBF, 0xBF, 0xBF}, 4},
        {{0xF1, 0x80, 0x80, 0x80}, {0xF3, 0xBF, 0xBF, 0xBF}, 4},
        {{0xF4, 0x80, 0x80, 0x80}, {0xF4, 0x8F, 0xBF, 0xBF}, 4},
    };
    for (const Form& form : forms) {
        if (i + form.length > text.size())
            continue;
        bool fits = true;
        for (std::size_t k = 0; k < form.length && fits; ++k) {
            const auto b = static_cast<unsigned char>(text[i + k]);
            fits = b >= form.low[k] && b <= form.high[k];
        }
        if (fits)
            return form.length;
    }
    return 0;
}

bool holdsRawC1(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = characterLength(text, i);
        const auto b = static_cast<unsigned char>(text[i]);
        if (length == 0 && b >= 0x80 && b <= 0x9F)
            return true;
        i += length > 0 ? length : 1;
    }
    return false;
}

bool holdsUnsafe(std::string_view text)
{
    if (holdsRawC1(text))
        return true;
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return true;
    static constexpr std::string_view sequences[] = {
        "\xd8\x9c",     "\xe2\x80\x8e", "\xe2\x80\x8f", "\xe2\x80\xa8", "\xe2\x80\xa9", "\xe2\x80\xaa",
        "\xe2\x80\xab", "\xe2\x80\xac", "\xe2\x80\xad", "\xe2\x80\xae", "\xe2\x81\xa6", "\xe2\x81\xa7",
        "\xe2\x81\xa8", "\xe2\x81\xa9"};
    for (const std::string_view s : sequences)
        if (text.find(s) != std::string_view::npos)
            return true;
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        if (static_cast<unsigned char>(text[i]) == 0xC2 && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(text[i + 1]) <= 0x9F)
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string shown = Korvane::safeText(text);
    if (holdsUnsafe(shown))
        fail("the safe text holds a character that acts on a terminal or a line");
    if (!holdsUnsafe(text) && shown != text)
        fail("a text with nothing to escape was changed");
    if (shown.size() < text.size())
        fail("the safe text lost bytes");
    // The table's first line names the data file, and only that line may carry it.
    Korvane::RunSummary summary;
    summary.dataPath = std::string(text);
    const std::string table = Korvane::summaryTable(summary);
    if (table.substr(0, table.find('\n')) != shown)
        fail("the table's header is not the safe text of the path");
    return 0;
}
