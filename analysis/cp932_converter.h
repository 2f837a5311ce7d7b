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

// The ICU name of code page 932.
inline constexpr const char* cp932Name = "windows-932";

// A decoder for `name` that turns every invalid or unmapped byte sequence into U+FFFD;
// for code page 932 it decodes every byte as Windows does.
// Throws std::runtime_error when ICU lacks the converter.
Converter openDecoder(const char* name);

// An encoder to code page 932 that writes the nearest character where Windows has one
// (U+301C WAVE DASH as 0x8160) and "?" for every other character it cannot hold.
Converter openCp932Encoder();

// ICU's table for code page 932 exchanges the control codes 0x1A, 0x1C and 0x7F with
// each other (an IBM convention); Windows maps them to themselves. This undoes it on a
// decoded character.
char16_t cp932ControlFromIcu(char16_t unit) noexcept;

// Appends a UTF-16 text as UTF-8; unpaired surrogates become U+FFFD.
void appendUtf8(std::string& out, std::u16string_view text);

} // namespace Korvane::detail
