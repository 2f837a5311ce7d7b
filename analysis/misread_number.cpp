#include "analysis/misread_number.h"

#include "analysis/number_format.h"
#include "common/message_text.h"
#include "common/safe_text.h"

namespace Korvane {

namespace {

// The shortest exact decimal with the regional decimal separator: what the user would have
// to write to mean this number.
std::string regionalShortest(double value, const std::string& decimalSeparator)
{
    const std::string plain = formatShortest(value);
    std::string out;
    for (const char c : plain) {
        if (c == '.')
            out += decimalSeparator;
        else
            out += c;
    }
    return out;
}

} // namespace

std::string describeMisreading(const char* pattern, const std::string& dataFile,
                               const MisreadNumber& misread)
{
    return fillMessage(pattern, {safeText(dataFile), std::to_string(misread.line), misread.quotedText,
                                 regionalShortest(misread.value, misread.decimalSeparator),
                                 "\"" + misread.groupSeparator + "\""});
}

} // namespace Korvane
