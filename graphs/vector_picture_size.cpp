/*
 * Rewrites the picture size inside the leading bytes of an SVG or PDF file held in a string. Each
 * entry point looks for its field and returns false with the string untouched when the field is
 * absent or cut off. Otherwise it replaces the field: the SVG tag may change length, the PDF box
 * may not.
 */
#include "graphs/vector_picture_size.h"

#include "common/message_text.h"

#include <array>
#include <cctype>
#include <charconv>
#include <stdexcept>
#include <string_view>

namespace Korvane {

namespace {

// A PDF point is 1/72 inch, so 1525 pixels are 1143.75 points.
constexpr double pointsPerPixel = 72.0 / 96.0;

// Sets the attribute `name` of the start tag `tag` to `value`, adding it when missing.
void setAttribute(std::string& tag, std::string_view name, std::string_view value)
{
    const std::string key = std::string(name) + "=\"";
    for (std::size_t at = tag.find(key); at != std::string::npos; at = tag.find(key, at + 1)) {
        // "stroke-width" is no width.
        if (at == 0 || !std::isspace(static_cast<unsigned char>(tag[at - 1])))
            continue;
        const std::size_t begin = at + key.size();
        const std::size_t end = tag.find('"', begin);
        if (end == std::string::npos)
            throw std::runtime_error(translate("the SVG picture's size is malformed"));
        tag.replace(begin, end - begin, value);
        return;
    }
    // Position 4 lies just behind "<svg", with which the tag must start.
    tag.insert(4, " " + key + std::string(value) + "\"");
}

// The shortest text that reads back as `value`, in any locale.
std::string numberText(double value)
{
    // The shortest form of a double takes at most 24 characters, so the conversion always fits.
    std::array<char, 32> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
    return std::string(text.data(), result.ptr);
}

} // namespace

bool stateSvgPixelSize(std::string& head, int width, int height)
{
    std::size_t begin = head.find("<svg");
    // Only "<svg" followed by white space counts, so a longer element name is passed over. A match
    // at the very end of head is undecided and yields false below.
    while (begin != std::string::npos && begin + 4 < head.size() &&
           !std::isspace(static_cast<unsigned char>(head[begin + 4])))
        begin = head.find("<svg", begin + 4);
    if (begin == std::string::npos || begin + 4 >= head.size())
        return false;
    const std::size_t end = head.find('>', begin);
    if (end == std::string::npos)
        return false;
    // Both attributes are set on a copy, so a malformed size throws before head has changed.
    std::string tag = head.substr(begin, end - begin);
    setAttribute(tag, "width", std::to_string(width));
    setAttribute(tag, "height", std::to_string(height));
    head.replace(begin, end - begin, tag);
    return true;
}

bool statePdfMediaBox(std::string& head, int width, int height)
{
    static constexpr std::string_view key = "/MediaBox [";
    const std::size_t at = head.find(key);
    if (at == std::string::npos)
        return false;
    const std::size_t begin = at + key.size();
    const std::size_t end = head.find(']', begin);
    if (end == std::string::npos)
        return false;

    // Left, bottom, right, top.
    std::array<double, 4> box{};
    const char* p = head.data() + begin;
    const char* const last = head.data() + end;
    for (double& value : box) {
        // from_chars does not skip leading blanks itself.
        while (p < last && *p == ' ')
            ++p;
        const auto result = std::from_chars(p, last, value);
        if (result.ec != std::errc())
            throw std::runtime_error(translate("the PDF page's size is malformed"));
        p = result.ptr;
    }
    const double left = box[0];
    const double top = box[3];
    // The top left corner stays fixed and the other two edges move. With left 0, top 601 and 1525
    // x 800 pixels, the text becomes "0 1 1143.75 601".
    std::string exact = numberText(left) + ' ' + numberText(top - height * pointsPerPixel) + ' ' +
                        numberText(left + width * pointsPerPixel) + ' ' + numberText(top);
    const std::size_t length = end - begin;
    if (exact.size() > length)
        throw std::runtime_error(translate("the PDF page's size could not be stated exactly"));
    // PDF allows blanks before the closing bracket, so they fill the unused bytes.
    exact.resize(length, ' ');
    head.replace(begin, length, exact);
    return true;
}

} // namespace Korvane
