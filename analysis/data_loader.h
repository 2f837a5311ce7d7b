#pragma once

#include "analysis/regional_symbols.h"
#include "analysis/text_line_reader.h"

#include <span>
#include <string>
#include <vector>

namespace Korvane {

// A separator line begins with "/"; blanks before the slash make it an ordinary line.
bool isSeparatorLine(const std::string& line) noexcept;

// Counting pass: skips the header up to the first separator line and counts the lines
// up to the second. Throws DataFileError when a separator line is missing.
int countObservations(TextLineReader& reader);

// Reading pass: opens the file anew, skips the header and converts the next x.size()
// lines. Throws DataFileError naming the line that is no number, or that the file
// changed since the counting pass.
void readObservations(const std::string& path, std::span<double> x,
                      const RegionalSymbols& symbols = RegionalSymbols::user());

// Both passes: counts on the reader that the caller opened, closes it, then reads.
std::vector<double> loadObservations(TextLineReader& firstReader,
                                     const RegionalSymbols& symbols = RegionalSymbols::user());

} // namespace Korvane
