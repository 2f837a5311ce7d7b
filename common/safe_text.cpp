/*
 * Copies text while replacing the characters that could disturb a line or a terminal with visible
 * escapes. ASCII controls are handled by byte; other input is first decoded as UTF-8, and the
 * decoded character decides between escaping and copying. Bytes that form no two- or three-byte
 * character are copied singly, so malformed input passes through without stopping the loop.
 */
#include "common/safe_text.h"

namespace Korvane {

namespace {

constexpr char hex[] = "0123456789abcdef";

bool unsafe(char32_t c) noexcept
{
    return (c >= 0x80 && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool continuation(unsigned char b) noexcept
{
    return (b & 0xC0) == 0x80;
}

// The character of a two- or three-byte UTF-8 sequence at `i` and its length; 0 when there
// is none. The characters escaped all have two or three bytes.
std::size_t decode(std::string_view text, std::size_t i, char32_t& c) noexcept
{
    const auto b0 = static_cast<unsigned char>(text[i]);
    // C0 and C1 are left out because they could only begin overlong forms of ASCII.
    if (b0 >= 0xC2 && b0 <= 0xDF && i + 1 < text.size() &&
        continuation(static_cast<unsigned char>(text[i + 1]))) {
        // C2 85 gives (0x02 << 6) | 0x05 = 0x85.
        c = static_cast<char32_t>(((b0 & 0x1F) << 6) | (text[i + 1] & 0x3F));
        return 2;
    }
    // E0 80 to E0 9F begin overlong forms, which are no characters.
    if ((b0 & 0xF0) == 0xE0 && i + 2 < text.size() &&
        continuation(static_cast<unsigned char>(text[i + 1])) &&
        continuation(static_cast<unsigned char>(text[i + 2])) &&
        (b0 != 0xE0 || static_cast<unsigned char>(text[i + 1]) >= 0xA0)) {
        // E2 80 AE gives 0x2000 | 0 | 0x2E = 0x202E.
        c = static_cast<char32_t>(((b0 & 0x0F) << 12) | ((text[i + 1] & 0x3F) << 6) |
                                  (text[i + 2] & 0x3F));
        return 3;
    }
    return 0;
}

void appendControl(std::string& out, unsigned char c)
{
    out += '\\';
    switch (c) {
    case 0x00: out += '0'; break;
    case '\a': out += 'a'; break;
    case '\b': out += 'b'; break;
    case '\t': out += 't'; break;
    case '\n': out += 'n'; break;
    case '\v': out += 'v'; break;
    case '\f': out += 'f'; break;
    case '\r': out += 'r'; break;
    default:
        out += 'x';
        // Two digits, high half first: 0x1B becomes \x1b.
        out += hex[c >> 4];
        out += hex[c & 0xF];
    }
}

} // namespace

void appendSafeText(std::string& out, std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x20 || b == 0x7F) {
            appendControl(out, b);
            ++i;
            continue;
        }
        char32_t c = 0;
        const std::size_t length = b < 0x80 ? 0 : decode(text, i, c);
        if (length > 0 && unsafe(c)) {
            out += "\\u";
            // Four digits suffice, as unsafe() accepts nothing above U+2069.
            for (int shift = 12; shift >= 0; shift -= 4)
                out += hex[(c >> shift) & 0xF];
        } else {
            // A four-byte character has length 0 here and is copied in four turns, unchanged.
            out.append(text.substr(i, length > 0 ? length : 1));
        }
        i += length > 0 ? length : 1;
    }
}

std::string safeText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    appendSafeText(out, text);
    return out;
}

} // namespace Korvane
