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

// The character of a well-formed UTF-8 sequence of two to four bytes at `i` and its
// length; 0 when there is none (a cut sequence, an overlong form, a surrogate).
std::size_t decode(std::string_view text, std::size_t i, char32_t& c) noexcept
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    const unsigned char b0 = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80; // the range of the second byte, narrower after some leads
    unsigned char high = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        low = b0 == 0xE0 ? 0xA0 : 0x80;
        high = b0 == 0xED ? 0x9F : 0xBF;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        low = b0 == 0xF0 ? 0x90 : 0x80;
        high = b0 == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (i + length > text.size() || byte(1) < low || byte(1) > high)
        return 0;
    char32_t value = b0 & (0xFF >> (length + 1));
    for (std::size_t k = 1; k < length; ++k) {
        if (!continuation(byte(k)))
            return 0;
        value = (value << 6) | (byte(k) & 0x3F);
    }
    c = value;
    return length;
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
        // A byte of 0x80 to 0x9F outside a character is a C1 control on an 8-bit
        // terminal (0x9B starts a command there).
        if (length == 0 && b >= 0x80 && b <= 0x9F) {
            appendControl(out, b);
            ++i;
            continue;
        }
        if (length > 0 && unsafe(c)) {
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += hex[(c >> shift) & 0xF];
        } else {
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
