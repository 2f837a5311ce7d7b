#pragma once

#include <optional>
#include <string_view>

namespace Korvane {

enum class PictureFormat { bmp, png, svg, pdf };

// The format that a file name's ending names (".bmp", ".png", ".svg", ".pdf", in any case),
// or nothing for any other ending or none.
std::optional<PictureFormat> pictureFormatOfName(std::string_view fileName) noexcept;

// The ending without its dot, in lower case: "bmp", "png", "svg", "pdf".
std::string_view pictureFormatSuffix(PictureFormat format) noexcept;

} // namespace Korvane
