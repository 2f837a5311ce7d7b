/*
 * Maps a file name's ending to a picture format and a format to its ending, with
 * pictureFormatSuffix as the one table behind both directions.
 */
#include "graphs/picture_format.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace Korvane {

namespace {

constexpr std::array formats{PictureFormat::bmp, PictureFormat::png, PictureFormat::svg,
                             PictureFormat::pdf};

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) noexcept
{
    // Taking the bytes as unsigned char keeps those above 127 from reaching tolower as negative
    // values, for which it is undefined.
    return std::ranges::equal(a, b, [](unsigned char x, unsigned char y) {
        return std::tolower(x) == std::tolower(y);
    });
}

} // namespace

std::optional<PictureFormat> pictureFormatOfName(std::string_view fileName) noexcept
{
    const std::size_t dot = fileName.find_last_of('.');
    // A slash after the last dot puts that dot in a folder's name: "v1.2/plot" has no ending,
    // while "v1.2/plot.SVG" gives svg.
    if (dot == std::string_view::npos || fileName.find('/', dot) != std::string_view::npos)
        return std::nullopt;
    const std::string_view ending = fileName.substr(dot + 1);
    for (const PictureFormat format : formats)
        if (equalIgnoringAsciiCase(ending, pictureFormatSuffix(format)))
            return format;
    return std::nullopt;
}

std::string_view pictureFormatSuffix(PictureFormat format) noexcept
{
    switch (format) {
    case PictureFormat::bmp: return "bmp";
    case PictureFormat::png: return "png";
    case PictureFormat::svg: return "svg";
    case PictureFormat::pdf: return "pdf";
    }
    return "bmp";
}

} // namespace Korvane
