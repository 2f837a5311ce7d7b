#include "analysis/data_loader.h"

#include "analysis/data_file_error.h"
#include "analysis/number_parse.h"
#include "analysis/resolved_path.h"
#include "common/message_text.h"
#include "common/safe_text.h"

#include <algorithm>
#include <climits>
#include <new>
#include <string_view>

namespace Korvane {

namespace {

// The offending text of a line, quoted and cut to a length that fits in a message box.
std::string quoted(const std::string& text)
{
    constexpr std::size_t maxBytes = 60;
    std::size_t cut = text.size();
    if (cut > maxBytes) {
        cut = maxBytes;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut; // never inside a UTF-8 sequence
    }
    std::string out = "\"";
    appendSafeText(out, std::string_view(text).substr(0, cut));
    out += '"';
    if (cut < text.size())
        out += "...";
    return out;
}

// A CSV, a bare list of numbers or an empty file: the layout that was expected, in short lines
// that fit a terminal and a message box.
const char* const noFirstSeparator = KORVANE_NOOP_TRANSLATE(
    "no separator line (\"/...\") found before the end of the file\n"
    "expected: header lines, then a line that begins with \"/\",\n"
    "one number per line,\n"
    "and a closing line that begins with \"/\"");

bool startsSeparatorLine(char first) noexcept
{
    return first == '/';
}

// Reads up to and including the first separator line. Header lines are passed over
// unread, so that one of any length costs no memory.
void skipHeader(TextLineReader& reader, const char* whenMissing)
{
    char first = 0;
    while (reader.skipLine(first))
        if (startsSeparatorLine(first))
            return;
    throw DataFileError(reader.path(), 0, translate(whenMissing));
}

// Room for the next observation: the array grows with the lines that have passed the
// check, never past n, so that a file that announces many lines and fails early costs
// little memory.
void makeRoom(std::vector<double>& x, std::size_t n)
{
    constexpr std::size_t firstCapacity = 64 * 1024;
    if (x.size() < x.capacity())
        return;
    x.reserve(std::min(n, std::max(firstCapacity, 2 * x.capacity())));
}

} // namespace

bool isSeparatorLine(const std::string& line) noexcept
{
    return !line.empty() && startsSeparatorLine(line.front());
}

int countObservations(TextLineReader& reader)
{
    skipHeader(reader, translate(noFirstSeparator));
    const int separatorLine = reader.lineNumber();
    int n = 0;
    char first = 0;
    while (reader.skipLine(first)) {
        if (startsSeparatorLine(first))
            return n;
        if (n == INT_MAX)
            throw DataFileError(reader.path(), reader.lineNumber(),
                                translate("the data section holds more observations than can be counted"));
        ++n;
    }
    throw DataFileError(reader.path(), 0,
                        fillMessage(translate("the data section after the separator line %1 has no closing "
                                              "separator line"),
                                    {std::to_string(separatorLine)}));
}

namespace {

ObservationsRead readCountedLines(TextLineReader& reader, std::size_t n,
                                  const RegionalSymbols& symbols)
{
    const std::string& path = reader.path();
    reader.rewind();
    skipHeader(reader, KORVANE_NOOP_TRANSLATE("the file changed while it was read: its separator line is gone"));
    ObservationsRead read;
    std::vector<double>& x = read.values;
    std::string line;
    for (std::size_t i = 0; i < n; ++i) {
        const auto expected = [&](const char* pattern) {
            return fillMessage(translate(pattern), {std::to_string(i + 1), std::to_string(n)});
        };
        if (!reader.readLine(line))
            throw DataFileError(path, 0,
                                expected("the file changed while it was read: it ends where "
                                         "observation %1 of %2 was expected"));
        if (isSeparatorLine(line))
            throw DataFileError(path, reader.lineNumber(),
                                expected("the file changed while it was read: a separator line "
                                         "stands where observation %1 of %2 was expected"));
        const ParsedNumber number = parseNumber(line, symbols);
        switch (number.status) {
        case ParseStatus::ok:
            makeRoom(x, n);
            x.push_back(number.value);
            if (number.oddlyGrouped && !read.firstMisread)
                read.firstMisread = MisreadNumber{reader.lineNumber(), line, quoted(line),
                                                  number.value, symbols.groupSeparator,
                                                  symbols.decimalSeparator};
            break;
        case ParseStatus::outOfRange:
            throw DataFileError(path, reader.lineNumber(),
                                fillMessage(translate("%1 is beyond the range of numbers"), {quoted(line)}));
        case ParseStatus::malformed:
            throw DataFileError(path, reader.lineNumber(),
                                line.empty() ? std::string(translate("an empty line is not a number"))
                                             : fillMessage(translate("%1 is not a number"), {quoted(line)}));
        }
    }
    char first = 0;
    if (!reader.skipLine(first) || !startsSeparatorLine(first))
        throw DataFileError(
            path, 0,
            fillMessage(translate("the file changed while it was read: no separator line follows "
                                  "observation %1"),
                        {std::to_string(n)}));
    return read;
}

} // namespace

ObservationsRead readObservations(TextLineReader& reader, std::size_t n,
                                  const RegionalSymbols& symbols)
{
    ObservationsRead x;
    try {
        x = readCountedLines(reader, n, symbols);
    } catch (const DataFileError&) {
        // A line that is no number may be a line that was written meanwhile: that says more.
        reader.checkUnchanged();
        throw;
    }
    reader.checkUnchanged();
    return x;
}

ObservationsRead loadObservations(TextLineReader& reader, const RegionalSymbols& symbols)
{
    const std::string path = reader.path();
    try {
        const int n = countObservations(reader);
        ObservationsRead x = readObservations(reader, static_cast<std::size_t>(n), symbols);
        reader.close();
        return x;
    } catch (const std::bad_alloc&) {
        throw DataFileError(path, 0, translate("not enough memory to read the observations"));
    }
}

DataFileRead readDataFile(const std::string& name)
{
    TextLineReader reader(name);
    DataFileRead file;
    file.resolvedName = resolvedPath(name);
    file.read = loadObservations(reader);
    return file;
}

} // namespace Korvane
