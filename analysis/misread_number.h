#pragma once

#include <string>

namespace Korvane {

// An observation whose group separators do not part groups of three digits, so that it was
// most likely written with other regional settings and read as another number than meant:
// "51,26" read as 5126 where "," groups digits.
struct MisreadNumber {
    int line = 0;                 // 1-based line of the data file
    std::string text;             // the line as it stands in the file, in UTF-8
    std::string quotedText;       // the same as messages quote it: escaped, cut when long
    double value = 0.0;           // what it was read as
    std::string groupSeparator;   // the separator that was ignored
    std::string decimalSeparator; // of the same settings, for writing the value
};

// `pattern`, an already translated sentence, with %1 the data file's name, %2 the line, %3
// the quoted text, %4 the value in the same regional format without group separators and
// %5 the quoted group separator.
std::string describeMisreading(const char* pattern, const std::string& dataFile,
                               const MisreadNumber& misread);

} // namespace Korvane
