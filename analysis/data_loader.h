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

// Reading pass: goes back to the start of the file through the reader that counted, skips
// the header, converts the next n lines and checks that the closing separator line follows
// them. Throws DataFileError naming the line that is no number, or saying that the file
// changed since it was opened. Holds no more than the observations read so far and one line.
ObservationsRead readObservations(TextLineReader& reader, std::size_t n,
                                  const RegionalSymbols& symbols = RegionalSymbols::user());

// Both passes through the one descriptor of the reader that the caller opened, which is
// closed once the file has been read and found unchanged. Running out of memory is a
// DataFileError too, which says so.
ObservationsRead loadObservations(TextLineReader& reader,
                                     const RegionalSymbols& symbols = RegionalSymbols::user());

// A data file read for an analysis: the observations and the first likely misreading, as
// loadObservations() gives them, and the file's name as the system found it, which the
// report gives. The file is opened by `name` as given. Throws DataFileError.
struct DataFileRead {
    std::string resolvedName;
    ObservationsRead read;
};
DataFileRead readDataFile(const std::string& name);

} // namespace Korvane
