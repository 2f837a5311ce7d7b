/*
 * Writes reports to a temporary folder and compares the raw bytes, because encoding and line ends
 * are part of what is promised. The tests also follow when lines reach the final path: a file
 * already there stays untouched until close() or publish(). Errors in creating or writing must
 * come out as ReportWriteError, with the path and the system's reason in the text.
 */
#include "analysis/report_writer.h"
#include "support/test_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace Korvane {
namespace {

using ::testing::HasSubstr;

// Expected bytes from Python's cp932 codec: データ = 83 66 81 5B 83 5E, 試料 = 8E 8E 97 BF;
// from Windows' best-fit table for code page 932: U+301C = 81 60, U+00A5 = 5C.
TEST(ReportWriter, WritesCodePage932WithCrLfAndQuestionMarks)
{
    const testing::TempDir dir;
    const std::string path = dir.file("report.txt");
    ReportWriter out(path, RegionalSymbols::invariant());
    out.writeLine("Data file...C:\\データ\\試料.txt");
    out.writeEmptyLine();
    // A character without a code in the page becomes one question mark, however many bytes it has
    // in UTF-8: the four-byte emoji gives a single "?", and so does the stray byte FF.
    out.writeLine("😀 é \u200B \xFF! \u301C\u00A5");
    out.close();
    EXPECT_THROW(out.writeLine("more"), ReportWriteError);
    EXPECT_EQ(testing::readBytes(path),
              "Data file...C:\\\x83\x66\x81\x5B\x83\x5E\\\x8E\x8E\x97\xBF.txt\r\n"
              "\r\n"
              "? ? ? ?! \x81\x60\\\r\n");
}

TEST(ReportWriter, ReplacesAnExistingFileOnlyWhenPublished)
{
    const testing::TempDir dir;
    const std::string path = dir.file("report.txt");
    testing::writeBytes(path, "an old report\r\n");
    {
        ReportWriter out(path);
        out.writeLine("new");
        // The written line must not show at the path while the writer is open and unpublished.
        EXPECT_EQ(testing::readBytes(path), "an old report\r\n");
    } // a run that failed: never published
    EXPECT_EQ(testing::readBytes(path), "an old report\r\n");
    {
        ReportWriter out(path);
        out.writeLine("new");
        out.close(); // publishes
    }
    EXPECT_EQ(testing::readBytes(path), "new\r\n");
}

TEST(ReportWriter, KeepsEveryLineOfALongReport)
{
    const testing::TempDir dir;
    const std::string path = dir.file("report.txt");
    std::string expected;
    {
        ReportWriter out(path);
        for (int i = 0; i < 20000; ++i) {
            const std::string line = std::to_string(i) + (i % 7 == 0 ? ": 長さ" : ": 12.5");
            out.writeLine(line);
            // The two characters are spelled out as code page bytes, so the expected text does not
            // depend on the writer's own conversion.
            expected += std::to_string(i) + (i % 7 == 0 ? ": \x92\xB7\x82\xB3" : ": 12.5") + "\r\n";
            if (i == 9999)
                out.publish(); // the rest is appended to the published report
        }
    } // the destructor closes
    EXPECT_EQ(testing::readBytes(path), expected);
}

TEST(ReportWriter, CreateFailureNamesPathAndReason)
{
    const testing::TempDir dir;
    const std::string path = (dir.path() / "no such folder" / "report.txt").string();
    try {
        ReportWriter out(path);
        FAIL() << "created in a missing folder";
    } catch (const ReportWriteError& e) {
        EXPECT_THAT(e.what(), HasSubstr(path));
        EXPECT_THAT(e.what(), HasSubstr("No such file or directory"));
    }
    // A path that names an existing folder must fail in the constructor as well.
    EXPECT_THROW(ReportWriter out(dir.path().string()), ReportWriteError);
}

TEST(ReportWriter, FullDiskIsReportedByClose)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    ReportWriter out("/dev/full");
    // /dev/full refuses each write with "no space left". This short line stays in the buffer, so
    // writeLine does not throw and the error appears when close() flushes.
    out.writeLine("Data file...x");
    try {
        out.close();
        FAIL() << "the lost line went unnoticed";
    } catch (const ReportWriteError& e) {
        EXPECT_THAT(e.what(), HasSubstr("/dev/full"));
        EXPECT_THAT(e.what(), HasSubstr("No space left on device"));
    }
    // A failed close() still ends the writer: later lines are refused, not silently dropped.
    EXPECT_THROW(out.writeLine("more"), ReportWriteError);
}

TEST(ReportWriter, FullDiskIsReportedByWriteLineOnceTheBufferIsFull)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    ReportWriter out("/dev/full");
    // Each line is nine bytes with its CR LF, 900,000 in all, so the buffer must be flushed, and
    // the failure noticed, before the loop ends.
    EXPECT_THROW(
        for (int i = 0; i < 100000; ++i) out.writeLine("1: 12.5"), ReportWriteError);
}

TEST(ReportWriter, KeepsItsSymbols)
{
    const testing::TempDir dir;
    // Braces rather than assignments: GCC 12 warns falsely (-Wrestrict) on the latter.
    const RegionalSymbols german{",", ".", "NaN", "Infinity", "-Infinity"};
    ReportWriter out(dir.file("report.txt"), german);
    EXPECT_EQ(out.symbols().decimalSeparator, ",");
    EXPECT_EQ(out.path(), dir.file("report.txt"));
}

} // namespace
} // namespace Korvane
