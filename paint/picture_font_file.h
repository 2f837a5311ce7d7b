#pragma once

#include <string>
#include <vector>

namespace Korvane::paint {

// Makes the file of the first of `families` that the system's fontconfig knows by that
// very name (no substitute; its regular upright face where there are several) the only font
// that fontconfig offers from now on, under the system's rules of rendering, so that Qt opens
// no other and never draws a text in a fallback font. Reads the configuration once and the
// caches, no other font file. Returns the file; empty when none of the families is installed
// or fontconfig cannot be set up.
std::string offerOnlyPictureFont(const std::vector<std::string>& families);

} // namespace Korvane::paint
