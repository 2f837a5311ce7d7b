/*
 * Opens ICU converters whose substitution callbacks replace what cannot be converted, so that
 * conversion goes on past bad input, and offers two helpers for text already decoded. openDecoder
 * tells its callback through the context pointer whether code page 932 is being read. The control
 * codes that ICU exchanges are not corrected by that callback, since they are mapped and do not
 * reach it; cp932ControlFromIcu is a separate step before appendUtf8.
 */
#include "analysis/cp932_converter.h"

#include "common/message_text.h"

#include <unicode/ucnv_cb.h>

#include <stdexcept>

namespace Korvane::detail {

namespace {

// ICU's own substitution writes U+001A for an unmapped single byte; a reader of the text
// should see the replacement character instead.
void substituteReplacementCharacter(const void* context, UConverterToUnicodeArgs* args,
                                    const char* codeUnits, int32_t length,
                                    UConverterCallbackReason reason, UErrorCode* error)
{
    if (reason > UCNV_IRREGULAR)
        return; // reset, close or clone: nothing to write
    UChar replacement = 0xFFFD;
    // Five single bytes that ICU leaves unmapped and Windows maps.
    if (context == &cp932Name && length == 1) {
        // Without the cast a signed char would make these bytes negative and no case would match.
        switch (static_cast<unsigned char>(codeUnits[0])) {
        case 0x80: replacement = 0x0080; break;
        case 0xA0: replacement = 0xF8F0; break;
        case 0xFD: replacement = 0xF8F1; break;
        case 0xFE: replacement = 0xF8F2; break;
        case 0xFF: replacement = 0xF8F3; break;
        default: break;
        }
    }
    *error = U_ZERO_ERROR;
    // The error that led here had to be cleared first: ICU's write functions do nothing on a
    // failure code, and the conversion would stop at this sequence.
    ucnv_cbToUWriteUChars(args, &replacement, 1, 0, error);
}

// ICU's own substitution drops default-ignorable characters such as U+200B without a
// trace; here every character that has no mapping becomes "?".
void substituteQuestionMark(const void*, UConverterFromUnicodeArgs* args, const UChar*, int32_t,
                            UChar32, UConverterCallbackReason reason, UErrorCode* error)
{
    if (reason > UCNV_IRREGULAR)
        return;
    *error = U_ZERO_ERROR;
    // ICU calls back once per code point, so a surrogate pair yields a single "?".
    ucnv_cbFromUWriteBytes(args, "?", 1, 0, error);
}

} // namespace

Converter openDecoder(const char* name)
{
    UErrorCode error = U_ZERO_ERROR;
    Converter converter(ucnv_open(name, &error));
    if (U_FAILURE(error) || !converter)
        throw std::runtime_error(fillMessage(translate("ICU has no converter %1: %2"), {name, u_errorName(error)}));
    // The name is compared as text, but the callback compares the address of cp932Name, which has
    // static storage and so outlives the converter. Another alias of the code page gets U+FFFD for
    // the five bytes.
    const void* context = std::string_view(name) == cp932Name ? &cp932Name : nullptr;
    ucnv_setToUCallBack(converter.get(), substituteReplacementCharacter, context, nullptr,
                        nullptr, &error);
    if (U_FAILURE(error))
        throw std::runtime_error(
            fillMessage(translate("cannot set up the ICU converter %1: %2"), {name, u_errorName(error)}));
    return converter;
}

Converter openCp932Encoder()
{
    UErrorCode error = U_ZERO_ERROR;
    Converter converter(ucnv_open(cp932Name, &error));
    if (U_FAILURE(error) || !converter)
        throw std::runtime_error(fillMessage(translate("ICU has no converter %1: %2"), {cp932Name, u_errorName(error)}));
    // Enables one-way mappings; without them the nearest-character cases would reach the callback
    // and become "?".
    ucnv_setFallback(converter.get(), true);
    ucnv_setFromUCallBack(converter.get(), substituteQuestionMark, nullptr, nullptr, nullptr,
                          &error);
    if (U_FAILURE(error))
        throw std::runtime_error(
            fillMessage(translate("cannot set up the ICU converter %1: %2"), {cp932Name, u_errorName(error)}));
    return converter;
}

// The three codes form a cycle, not a swap: byte 0x1A arrives as 0x1C and is returned as 0x1A.
// Apply it exactly once, and only to text decoded from code page 932.
char16_t cp932ControlFromIcu(char16_t unit) noexcept
{
    switch (unit) {
    case 0x1A: return 0x7F;
    case 0x1C: return 0x1A;
    case 0x7F: return 0x1C;
    default: return unit;
    }
}

void appendUtf8(std::string& out, std::u16string_view text)
{
    // Three bytes per unit is the upper bound, as a surrogate pair needs four bytes for its two
    // units.
    out.reserve(out.size() + text.size() * 3);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written below as F0 9F 98
            // 80.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            // The low surrogate is consumed here; otherwise the next pass would add a U+FFFD for
            // it.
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
