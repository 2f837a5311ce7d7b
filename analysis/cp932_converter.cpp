#include "analysis/cp932_converter.h"

#include <unicode/ucnv_cb.h>

#include <stdexcept>

namespace Korvane::detail {

namespace {

// ICU's own substitution writes U+001A for an unmapped single byte; a reader of the text
// should see the replacement character instead.
void substituteReplacementCharacter(const void*, UConverterToUnicodeArgs* args, const char*,
                                    int32_t, UConverterCallbackReason reason,
                                    UErrorCode* error)
{
    if (reason > UCNV_IRREGULAR)
        return; // reset, close or clone: nothing to write
    static const UChar replacement[] = {0xFFFD};
    *error = U_ZERO_ERROR;
    ucnv_cbToUWriteUChars(args, replacement, 1, 0, error);
}

} // namespace

Converter openDecoder(const char* name)
{
    UErrorCode error = U_ZERO_ERROR;
    Converter converter(ucnv_open(name, &error));
    if (U_FAILURE(error) || !converter)
        throw std::runtime_error(std::string("ICU has no converter ") + name + ": " +
                                 u_errorName(error));
    ucnv_setToUCallBack(converter.get(), substituteReplacementCharacter, nullptr, nullptr,
                        nullptr, &error);
    if (U_FAILURE(error))
        throw std::runtime_error(std::string("cannot set up the ICU converter ") + name +
                                 ": " + u_errorName(error));
    return converter;
}

char16_t cp932ControlFromIcu(char16_t unit) noexcept
{
    switch (unit) {
    case 0x1A: return 0x7F;
    case 0x1C: return 0x1A;
    case 0x7F: return 0x1C;
    default: return unit;
    }
}

char16_t cp932ControlToIcu(char16_t unit) noexcept
{
    switch (unit) {
    case 0x7F: return 0x1A;
    case 0x1A: return 0x1C;
    case 0x1C: return 0x7F;
    default: return unit;
    }
}

void appendUtf8(std::string& out, std::u16string_view text)
{
    out.reserve(out.size() + text.size() * 3);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
}

} // namespace Korvane::detail
