/*
 * Tests the reading of observation files, from raw bytes to values or an error that names the
 * place. The fixture writes the given bytes to a temporary file, a TextLineReader opens it, and
 * loadObservations counts the lines between two separators and then reads them. Some tests call
 * countObservations and readObservations by themselves, so that a wrong count or a changed file
 * can be put between the two passes. Tables of good and bad files cover encodings, line ends and
 * number forms, and the last tests cover numbers whose group separators look misplaced.
 */
#include "analysis/data_file_error.h"
#include "analysis/data_loader.h"
#include "support/test_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <string>
#include <vector>

namespace Korvane {
namespace {

using namespace std::string_literals;
using ::testing::HasSubstr;

// With these symbols the point is the decimal separator and the comma groups digits wherever it
// stands, so "1,234.5" reads as 1234.5 and "1,5" as 15.
const RegionalSymbols& symbols = RegionalSymbols::invariant();

// Gives each test its own directory and file. The non-ASCII file name makes sure that opening the
// file, and the path in the messages, work with such names.
class DataFile : public ::testing::Test {
protected:
    std::string write(const std::string& bytes)
    {
        testing::writeBytes(path, bytes);
        return path;
    }

    // Must be declared before path, whose initialiser uses it; members are initialised in the
    // order of declaration.
    testing::TempDir dir;
    std::string path = dir.file("データ.txt");
};

// One file and the values it must give, compared exactly. Entries that contain zero bytes need the
// s suffix, since a plain literal would end at the first one. Their literals are split before a
// digit, because \0 followed by 2 would be read as one octal escape.
struct GoodCase {
    const char* name;
    std::string bytes;
    std::vector<double> values;
};

// Japanese text in code page 932 bytes, from Python's cp932 codec: 試料の測定値, 単位: mm.
const GoodCase goodCases[] = {
    {"EmptyHeader", "/\n1\n2\n/\n", {1, 2}},
    {"JapaneseAndEmptyHeaderLines",
     "\x8E\x8E\x97\xBF\x82\xCC\x91\xAA\x92\xE8\x92\x6C\r\n\x92\x50\x88\xCA\x3A\x20\x6D\x6D\r\n\r\n"
     "/\r\n12.5\r\n13.25\r\n/\r\n",
     {12.5, 13.25}},
    {"DoubleSlashSeparators", "//\n3\n//\n", {3}},
    {"TextAfterSlash", "header\n/ data\n3\n/ end of data\n", {3}},
    {"NoObservations", "/\n/\n", {}},
    {"NoTerminatorAfterSecondSeparator", "/\r\n-4.5\r\n/", {-4.5}},
    {"CrLineEnds", "h\r/\r1\r2\r/\r", {1, 2}},
    {"AcceptedForms", "/\n 12.5 \n+3\n1e3\n1,234.5\n.5\n5.\n1,5\n\t-2E-1\n/\n",
     {12.5, 3, 1000, 1234.5, 0.5, 5, 15, -0.2}},
    {"LinesAfterSecondSeparatorIgnored", "/\n7\n/\n\xFF\xFE\x82\nabc\n/\n\n1\n", {7}},
    {"Utf8MarkAndSeparatorFirst", "\xEF\xBB\xBF/\n1.5\n/\n", {1.5}},
    {"Utf16LeMark", "\xFF\xFE/\0\r\0\n\0" "2\0\r\0\n\0/\0"s, {2}},
    {"Utf32BeMark", "\0\0\xFE\xFF\0\0\0/\0\0\0\n\0\0\0" "8\0\0\0\n\0\0\0/"s, {8}},
};

class LoadsGoodFiles : public DataFile, public ::testing::WithParamInterface<GoodCase> {};

// Goes through loadObservations, so the counting pass and the reading pass must agree on where the
// data begin and end, whatever the encoding.
TEST_P(LoadsGoodFiles, BothPasses)
{
    TextLineReader reader(write(GetParam().bytes));
    EXPECT_EQ(loadObservations(reader, symbols).values, GetParam().values);
}

// The case name becomes part of the test name, so it must be unique in its table and consist of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Files, LoadsGoodFiles, ::testing::ValuesIn(goodCases),
                         [](const auto& info) { return std::string(info.param.name); });

// line is the line that the error names, counted from 1 with header and separator included, or 0
// when the problem belongs to the file as a whole. problem may be just a part of the expected
// message.
struct BadCase {
    const char* name;
    std::string bytes;
    int line;
    std::string problem;
};

// In the case with the indented slash first, the line "  /" is a header line. The third line is
// then the first separator, and nothing is left to close the data. The same indented text inside
// the data is an observation that is not a number. Control characters must come out escaped, so
// that a message cannot act on a terminal, and text after a zero byte must still be shown.
const BadCase badCases[] = {
    {"EmptyFile", "", 0, "no separator line (\"/...\") found before the end of the file"},
    {"NoSeparator", "title\n1\n2\n", 0, "no separator line (\"/...\") found before the end of the file"},
    {"CsvShownTheLayout", "x,y\r\n1,2\r\n3,4\r\n", 0,
     "no separator line (\"/...\") found before the end of the file\n"
     "expected: header lines, then a line that begins with \"/\",\n"
     "one number per line,\n"
     "and a closing line that begins with \"/\""},
    {"BareNumbersShownTheLayout", "1.5\n2.5\n", 0, "file\nexpected: header lines"},
    {"IndentedSlashIsNoSeparator", "  /\n1\n/\n", 0, "has no closing separator line"},
    {"NoSecondSeparator", "title\n/\n1\n2\n", 0,
     "the data section after the separator line 2 has no closing separator line"},
    {"EmptyLine", "/\n1\n\n/\n", 3, "an empty line is not a number"},
    {"TrailingText", "h\n/\n1\n12abc\n/\n", 4, "\"12abc\" is not a number"},
    {"TwoNumbers", "/\n1 2\n/\n", 2, "\"1 2\" is not a number"},
    {"FullWidthDigits", "/\n\x82\x50\x82\x51\n/\n", 2, "\"１２\" is not a number"},
    {"IndentedSlashInData", "/\n1\n  /\n/\n", 3, "\"  /\" is not a number"},
    {"BeyondRange", "/\n1e999\n/\n", 2, "\"1e999\" is beyond the range of numbers"},
    {"InvalidBytes", "/\n1\x82\n/\n", 2, "\"1\xEF\xBF\xBD\" is not a number"},
    {"ControlCharactersEscapedNotCut", "/\n1\n2\0x\t\x1b[2J\x7f\n/\n"s, 3,
     "\"2\\0x\\t\\x1b[2J\\x7f\" is not a number"},
    {"ControlCharactersBeyondAsciiEscaped", "\xEF\xBB\xBF/\n\xC2\x9B" "1\xC2\xA0\n/\n", 2,
     "\"\\u009b1\xC2\xA0\" is not a number"},
};

class RefusesBadFiles : public DataFile, public ::testing::WithParamInterface<BadCase> {};

TEST_P(RefusesBadFiles, WithLineAndText)
{
    TextLineReader reader(write(GetParam().bytes));
    try {
        loadObservations(reader, symbols);
        // FAIL leaves the test at once without throwing, so it cannot be mistaken for the error
        // caught below.
        FAIL() << "no error";
    } catch (const DataFileError& e) {
        EXPECT_EQ(e.path(), path);
        EXPECT_EQ(e.line(), GetParam().line);
        // HasSubstr lets an entry check one part of a message, such as the place where the
        // expected layout is appended.
        EXPECT_THAT(e.problem(), HasSubstr(GetParam().problem));
    }
}

INSTANTIATE_TEST_SUITE_P(Files, RefusesBadFiles, ::testing::ValuesIn(badCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataFile, MessageNamesFileLineAndText)
{
    TextLineReader reader(write("/\n12abc\n/\n"));
    try {
        loadObservations(reader, symbols);
        FAIL() << "no error";
    } catch (const DataFileError& e) {
        // The full message is the path, the line and the problem in one; the other tests check
        // these parts separately.
        EXPECT_EQ(std::string(e.what()), path + ": line 2: \"12abc\" is not a number");
    }
}

TEST_F(DataFile, LongOffendingTextIsCut)
{
    // The character after the 59 digits takes more than one byte, and the expected message stops
    // right before it. The cut must not leave half a character behind. The dots stand outside the
    // quotes, so they cannot be taken for file content.
    const std::string text = std::string(59, '1') + "あ" + std::string(100, 'x');
    TextLineReader reader(write("/\n" + text + "\n/\n"));
    try {
        loadObservations(reader, symbols);
        FAIL() << "no error";
    } catch (const DataFileError& e) {
        EXPECT_EQ(e.problem(), "\"" + std::string(59, '1') + "\"... is not a number");
    }
}

// A million empty lines announce a million observations; the reading pass reports the
// first one, without room for the rest (the benchmarks show the memory).
TEST_F(DataFile, EmptyLineAtLineThreeOfAHugeFile)
{
    TextLineReader reader(write("/\n1\n" + std::string(1'000'000, '\n') + "/\n"));
    try {
        loadObservations(reader, symbols);
        FAIL() << "no error";
    } catch (const DataFileError& e) {
        EXPECT_EQ(e.line(), 3);
        EXPECT_EQ(e.problem(), "an empty line is not a number");
    }
}

// Header lines are passed over unread, so their length and their bytes do not matter
// (in the UTF-16 file, 0x30 0x30 is the character U+3030).
TEST_F(DataFile, HeaderLinesOfAnyLengthAndEncoding)
{
    const std::string longText(200'000, 'h');
    // The first file has bytes that are invalid in its encoding, and the second is marked as
    // UTF-8. The third is UTF-16, where 200,000 bytes make 100,000 characters; an odd number would
    // shift all the later byte pairs by one. Its closing separator also has no line end.
    const std::string cases[] = {
        longText + "\x82\xA0\xFF\r\n/\n1\n2\n/\n",
        "\xEF\xBB\xBF" + longText + "\xE3\x81\x82\n/\n1\n2\n/\n",
        "\xFF\xFE"s + std::string(200'000, '\x30') + "\n\0/\0\n\0" "1\0\n\0" "2\0\n\0/\0"s,
    };
    for (const std::string& bytes : cases) {
        TextLineReader reader(write(bytes));
        EXPECT_EQ(loadObservations(reader, symbols).values, (std::vector<double>{1, 2}));
    }
}

TEST_F(DataFile, CountingPassStopsAtSecondSeparator)
{
    TextLineReader reader(write("a\nb\n/\n1\n2\n3\n/\n/\njunk\n"));
    EXPECT_EQ(countObservations(reader), 3);
    EXPECT_EQ(reader.lineNumber(), 7);
}

TEST_F(DataFile, ReadingPassStopsAtTheClosingSeparator)
{
    TextLineReader reader(write("/\n1\n2\n/\nnot read\n"));
    // The count of 2 is passed in directly; the line after the closing separator must cause no
    // error.
    EXPECT_EQ(readObservations(reader, 2, symbols).values, (std::vector<double>{1, 2}));
}

TEST_F(DataFile, ReadingPassNoticesAFileThatDisagreesWithTheCount)
{
    struct Case {
        std::string bytes;
        int line;
        std::string problem;
    };
    const Case cases[] = {
        {"/\n1\n/\n", 3,
         "the file changed while it was read: a separator line stands where observation 2 of "
         "2 was expected"},
        {"/\n1\n", 0,
         "the file changed while it was read: it ends where observation 2 of 2 was expected"},
        {"1\n2\n", 0, "the file changed while it was read: its separator line is gone"},
        {"/\n1\n2\n3\n/\n", 0,
         "the file changed while it was read: no separator line follows observation 2"},
        {"/\n1\n2\n", 0,
         "the file changed while it was read: no separator line follows observation 2"},
    };
    for (const auto& c : cases) {
        TextLineReader reader(write(c.bytes));
        try {
            readObservations(reader, 2, symbols);
            ADD_FAILURE() << "no error for " << c.bytes;
        } catch (const DataFileError& e) {
            EXPECT_EQ(e.line(), c.line);
            EXPECT_EQ(e.problem(), c.problem);
        }
    }
}

// Changes the file between the two passes, in ways that the values alone could not always reveal.
// The overwritten file has the same data section and the replacement has the very same bytes, yet
// both must be refused. Unlike the test above, the message gives no details.
TEST_F(DataFile, ReadingPassNoticesAFileChangedAfterTheCount)
{
    namespace fs = std::filesystem;
    const auto overwrite = [this] { testing::writeBytes(path, "/\n1\n2\n/\n" "more\n"); };
    const auto replace = [this] {
        testing::writeBytes(path + ".new", "/\n1\n2\n/\n");
        fs::rename(path + ".new", path);
    };
    const auto remove = [this] { fs::remove(path); };
    // Six bytes keep the separator and both numbers and drop just the closing separator.
    const auto truncate = [this] { fs::resize_file(path, 6); };
    const std::function<void()> changes[] = {overwrite, replace, remove, truncate};
    for (const auto& change : changes) {
        // Writes the file anew in each round, which also restores it after the round that removed
        // it.
        TextLineReader reader(write("/\n1\n2\n/\n"));
        const int n = countObservations(reader);
        change();
        try {
            readObservations(reader, static_cast<std::size_t>(n), symbols);
            ADD_FAILURE() << "no error for a changed file";
        } catch (const DataFileError& e) {
            EXPECT_EQ(e.path(), path);
            EXPECT_EQ(e.problem(), "the file changed while it was read");
        }
    }
}

TEST_F(DataFile, LoadClosesTheCountingReader)
{
    TextLineReader reader(write("/\n1\n/\n"));
    loadObservations(reader, symbols);
    std::string line;
    // A reader that was passed to loadObservations has nothing more to give, so another load needs
    // a new one.
    EXPECT_FALSE(reader.readLine(line));
}

TEST(ExampleDataFile, LoadsItsFortyEightLengths)
{
    // The macro is a string literal that is joined with the relative path, so the test does not
    // depend on the working directory.
    TextLineReader reader(KORVANE_SOURCE_DIR "/examples/sample-data.txt");
    const std::vector<double> x = loadObservations(reader, symbols).values;
    ASSERT_EQ(x.size(), 48u);
    EXPECT_EQ(x.front(), 51.26);
    EXPECT_EQ(x.back(), 53.09);
}

// The first oddly grouped number is named with its line, as it stands and as read; numbers
// grouped in threes are no misreading.
TEST_F(DataFile, NamesTheFirstMisreadNumber)
{
    TextLineReader reader(write("header\r\n/\r\n1,234\r\n 51,26 \r\n1,5\r\n/\r\n"));
    const ObservationsRead read = loadObservations(reader, symbols);
    EXPECT_EQ(read.values, (std::vector<double>{1234, 5126, 15}));
    ASSERT_TRUE(read.firstMisread);
    const MisreadNumber& m = *read.firstMisread;
    EXPECT_EQ(m.line, 4);
    // The text keeps its blanks as they stand in the file, while the value is read without them.
    EXPECT_EQ(m.text, " 51,26 ");
    EXPECT_EQ(m.quotedText, "\" 51,26 \"");
    EXPECT_EQ(m.value, 5126.0);
    EXPECT_EQ(m.groupSeparator, ",");
    // The placeholders stand for the path, the line, the quoted text, the value and the quoted
    // group separator, in that order.
    EXPECT_EQ(describeMisreading("%1: line %2: %3 was read as %4, since %5 groups", path, m),
              path + ": line 4: \" 51,26 \" was read as 5126, since \",\" groups");

    TextLineReader grouped(write("/\n1,234\n-12,345.5\n1e3\n/\n"));
    EXPECT_FALSE(loadObservations(grouped, symbols).firstMisread);
}

TEST(ExampleDataFile, IsMisreadOnlyWhereDotsGroupDigits)
{
    // The comma comes first as the decimal separator and the point second as the group separator,
    // the reverse of the invariant symbols. The same "51.26" therefore reads as 5126.
    const RegionalSymbols german{",", ".", "NaN", "Infinity", "-Infinity"};
    TextLineReader reader(KORVANE_SOURCE_DIR "/examples/sample-data.txt");
    EXPECT_FALSE(loadObservations(reader, symbols).firstMisread);

    TextLineReader again(KORVANE_SOURCE_DIR "/examples/sample-data.txt");
    const ObservationsRead read = loadObservations(again, german);
    ASSERT_TRUE(read.firstMisread);
    EXPECT_EQ(read.firstMisread->line, 6);
    EXPECT_EQ(read.firstMisread->text, "51.26");
    EXPECT_EQ(read.firstMisread->value, 5126.0);
    // A template may leave placeholders out: without %1 the empty path does not show.
    EXPECT_EQ(describeMisreading("%4 %5", "", *read.firstMisread), "5126 \".\"");
    // A value with a fraction is written as the same settings write it.
    MisreadNumber fraction = *read.firstMisread;
    fraction.value = 125.5;
    // The misread number carries what is needed to write its value with the settings it was read
    // with, so no symbols are passed here.
    EXPECT_EQ(describeMisreading("%4", "", fraction), "125,5");
}

// Only the first character counts. What follows the slash is free, but a blank or a tab before it
// makes the line an ordinary one.
TEST(SeparatorLine, FirstCharacterIsSlash)
{
    EXPECT_TRUE(isSeparatorLine("/"));
    EXPECT_TRUE(isSeparatorLine("//"));
    EXPECT_TRUE(isSeparatorLine("/ end"));
    EXPECT_FALSE(isSeparatorLine(""));
    EXPECT_FALSE(isSeparatorLine("  /"));
    EXPECT_FALSE(isSeparatorLine("\t/"));
    EXPECT_FALSE(isSeparatorLine("1/2"));
}

} // namespace
} // namespace Korvane
