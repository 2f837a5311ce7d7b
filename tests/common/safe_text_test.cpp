#include "common/safe_text.h"

#include <gtest/gtest.h>

#include <string>

namespace Korvane {
namespace {

TEST(SafeText, EscapesWhatCouldEndALineMoveTheCursorOrReorderText)
{
    struct Case {
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"r.txt", "r.txt"},
        {"データ 1.txt", "データ 1.txt"},           // ordinary names stay byte for byte
        {"a\\b", "a\\b"},                           // a backslash stays as it is
        {"x\r\nNumber of data = 999\r\n.txt", "x\\r\\nNumber of data = 999\\r\\n.txt"},
        {std::string("a\0b", 3), "a\\0b"},
        {"\x1b[2K\x1b[1Gsaved\x7f", "\\x1b[2K\\x1b[1Gsaved\\x7f"},
        {"\t\a\b\v\f", "\\t\\a\\b\\v\\f"},
        {"\xc2\x85\xc2\x9b", "\\u0085\\u009b"},      // C1 controls: NEL, CSI
        {"\xc2\xa0", "\xc2\xa0"},                   // no-break space is text
        {"abc\xe2\x80\xaetxt.exe", "abc\\u202etxt.exe"}, // right-to-left override
        {"\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad", "\\u202a\\u202b\\u202c\\u202d"},
        {"\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9", "\\u2066\\u2067\\u2068\\u2069"},
        {"\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c", "\\u200e\\u200f\\u061c"}, // bidi marks
        {"a\xe2\x80\xa8" "b\xe2\x80\xa9", "a\\u2028b\\u2029"},
        {"\xe2\x80\xa7\xe2\x80\xaf", "\xe2\x80\xa7\xe2\x80\xaf"}, // neighbours are text
        {"\xff\xfe\xe9t\xe9", "\xff\xfe\xe9t\xe9"},  // bytes that are not UTF-8 are kept
        {"\xe2\x80", "\xe2\\x80"},                 // a cut sequence too, but for its C1 byte
        // Raw bytes 0x80 to 0x9F are C1 controls on an 8-bit terminal (0x9B is CSI).
        {"a\x9b" "31mb\x85\x80\x9f", "a\\x9b31mb\\x85\\x80\\x9f"},
        {"\xe0\x82\x82\xc1\x9b", "\xe0\\x82\\x82\xc1\\x9b"}, // overlong forms are no characters
        {"\xed\xa0\x80", "\xed\xa0\\x80"},           // nor is a surrogate
        {"\xf0\x9f\x98\x80 \xe3\x81\x82 \xf4\x8f\xbf\xbf", "\xf0\x9f\x98\x80 \xe3\x81\x82 \xf4\x8f\xbf\xbf"},
        {"\xf0\x9f\x98", "\xf0\\x9f\\x98"}, // a cut emoji
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(safeText(c.text), c.shown);
    }
}

} // namespace
} // namespace Korvane
