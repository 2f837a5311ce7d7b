/*
 * Feeds TextLineReader files made of exact bytes and compares the UTF-8 lines that come back. The
 * table of cases goes through readAll, one test per case; separate tests cover skipLine, paths
 * that cannot be opened or read, and close. Several inputs are sized so that a character or a CR
 * LF pair straddles the border between two of the reader's chunks.
 */
#include "analysis/data_file_error.h"
#include "analysis/text_line_reader.h"
#include "support/test_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace Korvane {
namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;
using ::testing::HasSubstr;

// One string is reused for each call, so a readLine that appended instead of replacing would show
// up in the lines. Line numbers count from 1: after each read the number equals the lines returned
// so far.
std::vector<std::string> readAll(const std::string& path)
{
    TextLineReader reader(path);
    std::vector<std::string> lines;
    std::string line;
    while (reader.readLine(line)) {
        lines.push_back(line);
        EXPECT_EQ(reader.lineNumber(), static_cast<int>(lines.size()));
    }
    EXPECT_FALSE(reader.readLine(line)) << "the end of the file is final";
    return lines;
}

struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
};

// The view keeps NUL bytes if the caller's literal has the sv suffix: the UTF-16 pair 3D D8 00 DE
// is repeated whole, while a plain literal would be cut after D8.
std::string repeated(std::string_view text, int times)
{
    std::string result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

// The encoded bytes come from Python's cp932 and UTF codecs.
const std::string chunkOfX(65535, 'x'); // the reader's chunk is 64 KiB

// Bytes that include NUL need the s suffix, or the string ends at the first one. chunkOfX is one
// byte short of a chunk, so the byte after it is the last of the first chunk: the CR of a CR LF
// pair, or the lead byte 82 of a two-byte character whose other half comes with the next chunk.
const Case cases[] = {
    {"EmptyFile", "", {}},
    {"Cp932Japanese", "\x8E\x8E\x97\xBF\x82\xCC\x91\xAA\x92\xE8\x92\x6C\r\n/\r\n", {"試料の測定値", "/"}},
    {"Cp932BackslashAndTildeStayAscii", "\x83\x66\x81\x5B\x83\x5E\\~", {"データ\\~"}},
    {"Cp932ControlCodesMapToThemselves", "\x82\xA0\x7F\x1A\x1C", {"あ\x7F\x1A\x1C"}},
    {"Utf8Mark", "\xEF\xBB\xBF/\n\xE3\x81\x82\n", {"/", "あ"}},
    {"Utf16LeMark", "\xFF\xFE\x42\x30\x0D\x00\x0A\x00\x2F\x00\x0D\x00\x0A\x00\x31\x00\x2E\x00\x35\x00\x0D\x00\x0A\x00"s, {"あ", "/", "1.5"}},
    {"Utf16BeMark", "\xFE\xFF\x30\x42\x00\x0D\x00\x0A\x00\x2F\x00\x0D\x00\x0A\x00\x31\x00\x2E\x00\x35\x00\x0D\x00\x0A"s, {"あ", "/", "1.5"}},
    {"Utf32LeMark", "\xFF\xFE\x00\x00\x42\x30\x00\x00\x0D\x00\x00\x00\x0A\x00\x00\x00\x2F\x00\x00\x00\x0D\x00\x00\x00\x0A\x00\x00\x00\x31\x00\x00\x00\x2E\x00\x00\x00\x35\x00\x00\x00\x0D\x00\x00\x00\x0A\x00\x00\x00"s, {"あ", "/", "1.5"}},
    {"Utf32BeMark", "\x00\x00\xFE\xFF\x00\x00\x30\x42\x00\x00\x00\x0D\x00\x00\x00\x0A\x00\x00\x00\x2F\x00\x00\x00\x0D\x00\x00\x00\x0A\x00\x00\x00\x31\x00\x00\x00\x2E\x00\x00\x00\x35\x00\x00\x00\x0D\x00\x00\x00\x0A"s, {"あ", "/", "1.5"}},
    {"Utf16SurrogatePair", "\xFF\xFE\x3D\xD8\x00\xDE"s, {"😀"}},
    {"MarkAloneIsAnEmptyFile", "\xEF\xBB\xBF", {}},
    {"LfEnds", "a\nb\n", {"a", "b"}},
    {"CrEnds", "a\rb\r", {"a", "b"}},
    {"CrLfEnds", "a\r\nb\r\n", {"a", "b"}},
    {"LastLineWithoutTerminator", "a\r\nb", {"a", "b"}},
    {"EmptyLinesKept", "\r\n\n\r", {"", "", ""}},
    {"CrCrLfIsTwoLines", "a\r\r\nb", {"a", "", "b"}},
    {"LfCrIsTwoTerminators", "a\n\rb", {"a", "", "b"}},
    {"Utf16MixedEnds", "\xFF\xFE" "a\0\r\0\r\0\n\0b\0\n\0"s, {"a", "", "b"}},
    {"CrLfAcrossChunks", chunkOfX + "\r\ny", {chunkOfX, "y"}},
    {"Cp932CharacterAcrossChunks", chunkOfX + "\x82\xA0", {chunkOfX + "あ"}},
    {"Utf16CrLfAcrossChunks", "\xFF\xFE"s + [] {
         // The mark, 32766 units of x and the CR take 2 + 65532 + 2 = 65536 bytes, so the CR ends
         // the first chunk and its LF opens the second.
         std::string s;
         for (int i = 0; i < 32766; ++i)
             s += "x\0"s;
         return s + "\r\0\n\0y\0"s;
     }(), {std::string(32766, 'x'), "y"}},
    {"Cp932LeadByteBeforeTerminator", "\x82\r\n/", {"\xEF\xBF\xBD", "/"}},
    {"Cp932SingleBytesOutsideJis", "\x80\xA0\xFD\xFE\xFF", {"\u0080\uF8F0\uF8F1\uF8F2\uF8F3"}},
    {"Cp932InvalidTrailByte", "\x81 x", {"\xEF\xBF\xBD x"}},
    {"Utf8InvalidSequence", "\xEF\xBB\xBF" "a\xFF" "b", {"a\xEF\xBF\xBD" "b"}},
    {"Utf16OddLastByte", "\xFF\xFE" "a\0b"s, {"a\xEF\xBF\xBD"}},
    {"Utf16UnpairedSurrogate", "\xFF\xFE\x3D\xD8" "a\0"s, {"\xEF\xBF\xBD" "a"}},
    {"Utf16LeMarkThenNulIsUtf32", "\xFF\xFE\x00\x00" "a\0\0\0"s, {"a"}},
    // Lines longer than a chunk decode a chunk at a time: no character may break apart.
    {"Cp932LineOfManyChunks", "x" + repeated("\x82\xA0", 70000) + "\n/", {"x" + repeated("あ", 70000), "/"}},
    {"Utf8SurrogatePairsOverManyChunks", "\xEF\xBB\xBF" "x" + repeated("\xF0\x9F\x98\x80", 70000),
     {"x" + repeated("😀", 70000)}},
    {"Utf16SurrogatePairsOverManyChunks", "\xFF\xFEx\0"s + repeated("\x3D\xD8\x00\xDE"sv, 70000),
     {"x" + repeated("😀", 70000)}},
};

class TextLineReaderCases : public ::testing::TestWithParam<Case> {};

TEST_P(TextLineReaderCases, DecodesAndSplitsLines)
{
    // Inside Korvane the name testing finds the project's own helpers first, which is why gtest's
    // names are written with leading colons.
    const testing::TempDir dir;
    const std::string path = dir.file("data.txt");
    testing::writeBytes(path, GetParam().bytes);
    EXPECT_EQ(readAll(path), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(Files, TextLineReaderCases, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Passing over lines keeps the line numbers and the line ends of readLine, and tells the
// first character where it is ASCII, in every encoding.
TEST(TextLineReader, SkipsLinesOfAnyLength)
{
    // 3 * 65535 + 2 = 196607 bytes, one short of three chunks: in the Cp932 case the CR that
    // follows ends the third chunk and the LF begins the fourth.
    const std::string longLine = chunkOfX + chunkOfX + "\x82\xA0" + chunkOfX;
    struct Skip {
        const char* name;
        std::string bytes;
        // One entry for each line to skip, and its size drives the loop. NUL stands for a line
        // that is empty or begins with a non-ASCII character.
        std::string firsts; // of the lines before the last, which is read
        std::string last;
    };
    const Skip cases[] = {
        {"Cp932", longLine + "\r\n\x82\xA0/\r\r\n/x\r\nlast"s, "x\0\0/"s, "last"},
        {"Utf8", "\xEF\xBB\xBF" "\xE3\x81\x82\n/\nlast"s, "\0/"s, "last"},
        {"Utf16", "\xFF\xFE" "/\0a\0\r\0\n\0\x42\x30\n\0l\0"s, "/\0"s, "l"},
        {"Utf32", "\xFF\xFE\0\0" "/\0\0\0\r\0\0\0l\0\0\0"s, "/"s, "l"},
    };
    const testing::TempDir dir;
    for (const Skip& c : cases) {
        const std::string path = dir.file(c.name);
        testing::writeBytes(path, c.bytes);
        TextLineReader reader(path);
        for (std::size_t i = 0; i < c.firsts.size(); ++i) {
            // No case expects 'z', so a skipLine that leaves first untouched fails, even where NUL
            // is expected.
            char first = 'z';
            ASSERT_TRUE(reader.skipLine(first)) << c.name << " line " << i + 1;
            EXPECT_EQ(first, c.firsts[i]) << c.name << " line " << i + 1;
            EXPECT_EQ(reader.lineNumber(), static_cast<int>(i + 1)) << c.name;
        }
        std::string line;
        // Reading after the skips proves that they stopped exactly at the start of the last line,
        // with its encoding still known.
        ASSERT_TRUE(reader.readLine(line)) << c.name;
        EXPECT_EQ(line, c.last) << c.name;
        char first = 'z';
        EXPECT_FALSE(reader.skipLine(first)) << c.name;
    }
}

TEST(TextLineReader, RefusesMissingFileAndFolderNamingThePath)
{
    const testing::TempDir dir;
    const std::string missing = dir.file("missing.txt");
    try {
        TextLineReader reader(missing);
        FAIL() << "a missing file was opened";
    } catch (const DataFileError& e) {
        EXPECT_EQ(e.path(), missing);
        EXPECT_EQ(e.line(), 0);
        EXPECT_THAT(e.what(), HasSubstr(missing));
        EXPECT_THAT(e.what(), HasSubstr("No such file or directory"));
    }
    try {
        // Linux opens a folder for reading without an error and fails the later read, yet the
        // constructor itself has to refuse it.
        TextLineReader reader(dir.path().string());
        FAIL() << "a folder was opened";
    } catch (const DataFileError& e) {
        EXPECT_THAT(e.what(), HasSubstr(dir.path().string()));
        EXPECT_EQ(e.problem(), "cannot be opened: Is a directory");
    }
}

TEST(TextLineReader, ReadErrorIsADataFileError)
{
    // A regular file whose first read fails (EIO): the process's own memory at address 0.
    const std::string path = "/proc/self/mem";
    try {
        TextLineReader reader(path);
        std::string line;
        reader.readLine(line);
        // Reached if the read did not throw, which says nothing about how read errors are
        // reported, so the test is skipped rather than failed.
        GTEST_SKIP() << path << " was readable here";
    } catch (const DataFileError& e) {
        EXPECT_EQ(e.path(), path);
        EXPECT_THAT(e.problem(), HasSubstr("cannot be read: "));
    }
}

TEST(TextLineReader, ClosedReaderReadsNoMore)
{
    const testing::TempDir dir;
    const std::string path = dir.file("data.txt");
    testing::writeBytes(path, "a\nb\n");
    TextLineReader reader(path);
    std::string line;
    ASSERT_TRUE(reader.readLine(line));
    // The four bytes fit in one chunk, so "b" may already be in memory; close must keep it from
    // being returned, while the line number and path stay as they were.
    reader.close();
    EXPECT_FALSE(reader.readLine(line));
    EXPECT_EQ(reader.lineNumber(), 1);
    EXPECT_EQ(reader.path(), path);
}

} // namespace
} // namespace Korvane
