#pragma once

#include <string>
#include <string_view>

namespace Korvane {

// A text from outside (a file name, a data line) as it may be shown in a message or a
// report line: every character that would end the line, act on a terminal or reorder
// what follows is written in the form a C programmer reads (\0, \t, \r, \x1b); control
// characters beyond ASCII, the bidirectional controls (U+061C, U+200E, U+200F,
// U+202A–U+202E, U+2066–U+2069) and the line and paragraph separators (U+2028, U+2029)
// as \u0085, \u202e; a byte of 0x80 to 0x9F that is no part of a UTF-8 character as
// \x9b. Every other byte, a Japanese name or a Latin-1 letter that is not UTF-8, is kept
// as it is, and a backslash too, so that an ordinary name is shown unchanged.
void appendSafeText(std::string& out, std::string_view text);
std::string safeText(std::string_view text);

} // namespace Korvane
