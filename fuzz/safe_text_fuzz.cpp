// Arbitrary bytes as a file name or data line shown in a message or a report line: the
// safe text holds no control character, no bidirectional control and no line separator,
// and a text with none of them is shown unchanged.
#include "common/safe_text.h"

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

bool holdsUnsafe(std::string_view text)
{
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
    return 0;
}
