/*
 * Gives the start of a PDF or SVG file to the functions that write a picture's exact size into it,
 * and compares the resulting text byte for byte. Both functions answer alike: true when the size
 * is written, false while more of the head is needed, an exception when it cannot be written. Each
 * test is a table of cases that check runs through one of them.
 */
#include "graphs/vector_picture_size.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

namespace Korvane {
namespace {

// nullopt: the head is not complete yet; "throws": it cannot be changed.
struct Case {
    const char* name;
    std::string head;
    int width, height;
    std::optional<std::string> expected;
};

void check(const Case& c, bool (*state)(std::string&, int, int))
{
    SCOPED_TRACE(c.name);
    std::string head = c.head;
    // An empty optional is unequal to any string, so nullopt goes on to the checks below.
    if (c.expected == "throws") {
        EXPECT_THROW(state(head, c.width, c.height), std::runtime_error);
        return;
    }
    EXPECT_EQ(state(head, c.width, c.height), c.expected.has_value());
    // An incomplete head must come back unchanged.
    EXPECT_EQ(head, c.expected.value_or(c.head));
}

// Spaces fill the box to its old length, since a PDF's cross-reference table holds byte offsets.
// In the first case the bottom edge is 736 - 735.75 = 0.25, and the 18 new characters need 8
// spaces to fill the old 26.
TEST(PdfMediaBox, IsTheExactSizeAtTheTopOfTheRoundedPageInTheSameBytes)
{
    // 1525 x 981 pixels are 1143.75 x 735.75 points; Qt's page of 1144 x 736 points has the
    // picture's top edge at its top.
    const Case cases[] = {
        {"rounded up", "<<\n/MediaBox [0 0 1144.000000 736.000000]\n>>", 1525, 981,
         "<<\n/MediaBox [0 0.25 1143.75 736        ]\n>>"},
        {"rounded down", "/MediaBox [0 0 387.000000 250.000000]", 517, 333,
         "/MediaBox [0 0.25 387.75 250        ]"},
        {"a whole number of points", "/MediaBox [0 0 750.000000 450.000000]", 1000, 600,
         "/MediaBox [0 0 750 450              ]"},
        {"one digit more when rounded", "/MediaBox [0 0 1000.000000 583.000000]", 1333, 777,
         "/MediaBox [0 0.25 999.75 583         ]"},
        {"box not complete yet", "%PDF-1.4\n/MediaBox [0 0 1144.000000 73", 1525, 981, std::nullopt},
        {"no box yet", "%PDF-1.4\n1 0 obj\n", 1525, 981, std::nullopt},
        {"no room for the exact size", "/MediaBox [0 0 1 1]", 1525, 981, "throws"},
        {"no number", "/MediaBox [0 0 wide 736]", 1525, 981, "throws"},
    };
    for (const Case& c : cases)
        check(c, statePdfMediaBox);
}

// The length may change here. stroke-width and svgx must not be mistaken for width and svg, and
// missing attributes go right after the tag name.
TEST(SvgPixelSize, ReplacesTheRootElementsWidthAndHeight)
{
    const Case cases[] = {
        {"millimetres", "<?xml?>\n<svg width=\"403.49mm\" height=\"259.556mm\"\n viewBox=\"0 0 1525 981\">\n<g stroke-width=\"1\">",
         1525, 981, "<?xml?>\n<svg width=\"1525\" height=\"981\"\n viewBox=\"0 0 1525 981\">\n<g stroke-width=\"1\">"},
        {"no size", "<svg viewBox=\"0 0 3 2\" stroke-width=\"1\">", 3, 2,
         "<svg height=\"2\" width=\"3\" viewBox=\"0 0 3 2\" stroke-width=\"1\">"},
        {"another element first", "<svgx width=\"1\"/><svg width=\"1mm\" height=\"1mm\">", 40, 30,
         "<svgx width=\"1\"/><svg width=\"40\" height=\"30\">"},
        {"root element not complete yet", "<?xml?>\n<svg width=\"403.49mm\" height=", 1525, 981, std::nullopt},
        {"no root element yet", "<?xml?>\n<sv", 1525, 981, std::nullopt},
        {"unterminated value", "<svg width=\"1 height=2>", 3, 2, "throws"},
    };
    for (const Case& c : cases)
        check(c, stateSvgPixelSize);
}

} // namespace
} // namespace Korvane
