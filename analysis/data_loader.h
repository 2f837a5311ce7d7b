#pragma once

#include "analysis/misread_number.h"
#include "analysis/regional_symbols.h"
#include "analysis/text_line_reader.h"

#include <optional>
#include <string>
#include <vector>

namespace Korvane {

// A separator line begins with "/"; blanks before the slash make it an ordinary line.
bool isSeparatorLine(const std::string& line) noexcept;

// Counting pass: skips the header up to the first separator line and counts the lines
// up to the second. Throws DataFileError when a separator line is missing.
int countObservations(TextLineReader& reader);

// The observations in file order, and the first of them whose group separators suggest
// that it was written with other regional settings (see ParsedNumber::oddlyGrouped).
struct ObservationsRead {
    std::vector<double> values;
    std::optional<MisreadNumber> firstMisread;
};

// Reading pass: opens the file anew, skips the header and converts the next n lines.
// Throws DataFileError naming the line that is no number, or that the file changed since
// the counting pass. Holds no more than the observations read so far and one line.
ObservationsRead readObservations(const std::string& path, std::size_t n,
                                     const RegionalSymbols& symbols = RegionalSymbols::user());

// Both passes: counts on the reader that the caller opened, closes it, then reads. Running
// out of memory is a DataFileError too, which says so.
ObservationsRead loadObservations(TextLineReader& firstReader,
                                     const RegionalSymbols& symbols = RegionalSymbols::user());

} // namespace Korvane
