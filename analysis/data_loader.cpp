#include "analysis/data_loader.h"

#include "analysis/data_file_error.h"
#include "analysis/number_parse.h"
#include "common/message_text.h"

#include <algorithm>
#include <climits>
#include <new>
#include <string_view>

namespace Korvane {

namespace {

// A character of a quoted line that would cut the message or act on a terminal, in the
// form a C programmer reads: \0, \t, \x1b; control characters beyond ASCII as \u0085.
void appendEscaped(std::string& out, std::string_view text)
{
    static constexpr char hex[] = "0123456789abcdef";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
            const auto code = static_cast<unsigned char>(text[++i]); // U+0080 to U+009F
            out += "\\u00";
            out += hex[code >> 4];
            out += hex[code & 0xF];
            continue;
        }
        if (c >= 0x20 && c != 0x7F) {
            out += static_cast<char>(c);
            continue;
        }
        out += '\\';
        switch (c) {
        case 0x00: out += '0'; break;
        case '\a': out += 'a'; break;
        case '\b': out += 'b'; break;
        case '\t': out += 't'; break;
        case '\n': out += 'n'; break;
        case '\v': out += 'v'; break;
        case '\f': out += 'f'; break;
        case '\r': out += 'r'; break;
        default:
            out += 'x';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
}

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
    appendEscaped(out, std::string_view(text).substr(0, cut));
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
    throw DataFileError(reader.path(), 0, whenMissing);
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
                                "the data section holds more observations than can be counted");
        ++n;
    }
    throw DataFileError(reader.path(), 0,
                        "the data section after the separator line " +
                            std::to_string(separatorLine) + " has no closing separator line");
}

std::vector<double> readObservations(const std::string& path, std::size_t n,
                                     const RegionalSymbols& symbols)
{
    TextLineReader reader(path);
    skipHeader(reader, "the file changed while it was read: its separator line is gone");
    std::vector<double> x;
    std::string line;
    for (std::size_t i = 0; i < n; ++i) {
        const auto expected = [&] {
            return " where observation " + std::to_string(i + 1) + " of " + std::to_string(n) +
                   " was expected";
        };
        if (!reader.readLine(line))
            throw DataFileError(path, 0,
                                "the file changed while it was read: it ends" + expected());
        if (isSeparatorLine(line))
            throw DataFileError(path, reader.lineNumber(),
                                "the file changed while it was read: a separator line stands" +
                                    expected());
        const ParsedNumber number = parseNumber(line, symbols);
        switch (number.status) {
        case ParseStatus::ok:
            makeRoom(x, n);
            x.push_back(number.value);
            break;
        case ParseStatus::outOfRange:
            throw DataFileError(path, reader.lineNumber(),
                                quoted(line) + " is beyond the range of numbers");
        case ParseStatus::malformed:
            throw DataFileError(path, reader.lineNumber(),
                                line.empty() ? std::string("an empty line is not a number")
                                             : quoted(line) + " is not a number");
        }
    }
    return x;
}

std::vector<double> loadObservations(TextLineReader& firstReader, const RegionalSymbols& symbols)
{
    const std::string path = firstReader.path();
    try {
        const int n = countObservations(firstReader);
        firstReader.close();
        return readObservations(path, static_cast<std::size_t>(n), symbols);
    } catch (const std::bad_alloc&) {
        throw DataFileError(path, 0, "not enough memory to read the observations");
    }
}

} // namespace Korvane
