#pragma once

#include <unicode/ucnv.h>

#include <memory>
#include <string>
#include <string_view>

// ICU converters as the data file reader and the report writer use them.
namespace Korvane::detail {

struct ConverterCloser {
    void operator()(UConverter* converter) const noexcept { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// A decoder for `name` that turns every invalid or unmapped byte sequence into U+FFFD.
// Throws std::runtime_error when ICU lacks the converter.
Converter openDecoder(const char* name);

// The ICU name of code page 932.
inline constexpr const char* cp932Name = "windows-932";

// ICU's table for code page 932 exchanges the control codes 0x1A, 0x1C and 0x7F with
// each other (an IBM convention); Windows maps them to themselves. These undo it on the
// UTF-16 side of a conversion.
char16_t cp932ControlFromIcu(char16_t unit) noexcept;
char16_t cp932ControlToIcu(char16_t unit) noexcept;

// Appends a UTF-16 text as UTF-8; unpaired surrogates become U+FFFD.
void appendUtf8(std::string& out, std::u16string_view text);

} // namespace Korvane::detail
