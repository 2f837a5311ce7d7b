#pragma once

#include <string>
#include <vector>

namespace Korvane::paint {

// The file of the first of `families` that fontconfig knows by that very name (no
// substitutes), its regular upright face where there are several; empty when none is
// installed. Reads fontconfig's configuration and caches, no font file.
std::string findFontFile(const std::vector<std::string>& families);

// Makes `file` the only font that fontconfig offers from now on, under the system's rules of
// rendering, so that Qt opens no other and never draws a text in a fallback font. False when fontconfig cannot read it.
bool offerOnlyFontFile(const std::string& file);

} // namespace Korvane::paint
