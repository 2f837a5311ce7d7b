// Runs the korvane-batch program as a user would and checks its files and exit status.
#include "batch_program.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace Korvane {
namespace {

using namespace std::string_literals;

using testing::batchCommand;
using testing::Outcome;
using testing::quoted;
using testing::runBatch;
using testing::runShell;
using testing::TempDir;

const std::string exampleFile = std::string(KORVANE_SOURCE_DIR) + "/examples/sample-data.txt";

TEST(KorvaneBatch, AnalysesTheExampleFileAndAppendsOneGraphBlockEach)
{
    TempDir dir;
    const std::string report = dir.file("report.txt");
    const Outcome run = runBatch(quoted(exampleFile) + " " + quoted(report));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, report + " was saved.\n");

    const auto lines = testing::readCrLfLines(report);
    ASSERT_GT(lines.size(), 6u);
    EXPECT_EQ(lines[0], "Data file..." + std::filesystem::canonical(exampleFile).string());
    const std::size_t last = lines.size() - 1;
    EXPECT_EQ(lines[last - 5], "");
    EXPECT_TRUE(lines[last - 4].starts_with("k_w(mu) = ")) << lines[last - 4];
    EXPECT_TRUE(lines[last - 3].starts_with("Mod(mu) = ")) << lines[last - 3];
    EXPECT_EQ(lines[last - 2], "");
    EXPECT_TRUE(lines[last - 1].starts_with("k_w(sgm) = ")) << lines[last - 1];
    EXPECT_TRUE(lines[last].starts_with("Mod(sgm) = ")) << lines[last];
}

TEST(KorvaneBatch, ReportOfTheExampleFileIsReproducedByteForByte)
{
    // The reference was made once and checked by hand; any change of a digit is a
    // change of the program's results and must be deliberate.
    TempDir dir;
    const std::filesystem::path data = dir.path() / "sample-data.txt";
    std::filesystem::copy_file(exampleFile, data);
    const std::string report = dir.file("report.txt");
    // A relative data path, which a dialog never returns: the report names it resolved.
    const std::string command = "cd " + quoted(dir.path().string()) + " && " + batchCommand() +
                                " sample-data.txt report.txt >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);

    std::string expected = testing::readBytes(std::string(KORVANE_SOURCE_DIR) +
                                              "/tests/batch/sample-data-report.txt");
    const std::string placeholder = "@DATA_FILE@";
    const auto at = expected.find(placeholder);
    ASSERT_NE(at, std::string::npos);
    expected.replace(at, placeholder.size(), std::filesystem::canonical(data).string());
    EXPECT_EQ(testing::readBytes(report), expected);
}

TEST(KorvaneBatch, RefusedDataCreatesNoReportAndKeepsAnExistingOne)
{
    TempDir dir;
    const std::string oneObservation = dir.file("one.txt");
    testing::writeBytes(oneObservation, "header\r\n/\r\n4.5\r\n/\r\n");
    const std::string notANumber = dir.file("bad.txt");
    testing::writeBytes(notANumber, "/\r\n1\r\n12abc\r\n/\r\n");

    const std::string fresh = dir.file("fresh.txt");
    Outcome run = runBatch(quoted(oneObservation) + " " + quoted(fresh));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("fewer than two observations (n = 1)"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(oneObservation), std::string::npos) << run.output;
    EXPECT_FALSE(std::filesystem::exists(fresh));

    const std::string twoObservations = dir.file("two.txt");
    testing::writeBytes(twoObservations, "/\r\n4.5\r\n5\r\n/\r\n");
    run = runBatch(quoted(twoObservations) + " " + quoted(fresh));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("two observations give an improper posterior"), std::string::npos)
        << run.output;
    EXPECT_FALSE(std::filesystem::exists(fresh));

    const std::string existing = dir.file("existing.txt");
    testing::writeBytes(existing, "an earlier report\r\n");
    run = runBatch(quoted(notANumber) + " " + quoted(existing));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("12abc"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("was saved"), std::string::npos) << run.output;
    EXPECT_EQ(testing::readBytes(existing), "an earlier report\r\n");
}

TEST(KorvaneBatch, ReportsFileFailuresWithoutClaimingASave)
{
    TempDir dir;
    struct Case {
        std::string arguments;
    };
    const Case cases[] = {
        {quoted(dir.file("missing.txt")) + " " + quoted(dir.file("r.txt"))},
        {quoted(dir.path().string()) + " " + quoted(dir.file("r.txt"))}, // a directory
        {quoted(exampleFile) + " " + quoted(dir.file("no/such/folder/r.txt"))},
        {quoted(exampleFile) + " /dev/full"},
        {quoted(exampleFile) + " /proc/version"}, // refused even to root
    };
    for (const Case& c : cases) {
        const Outcome run = runBatch(c.arguments);
        EXPECT_EQ(run.status, 1) << c.arguments << "\n" << run.output;
        EXPECT_EQ(run.output.find("was saved"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("korvane-batch: "), std::string::npos) << run.output;
    }
}

// The data file is opened by the name as given and named in the report as the system
// resolved it; odd names and odd bytes reach the system and the messages unchanged.
TEST(KorvaneBatch, DataFileNamesAndMessages)
{
    TempDir dir;
    const std::filesystem::path top = std::filesystem::canonical(dir.path());
    std::filesystem::create_directories(top / "real" / "sub");
    std::filesystem::copy_file(exampleFile, top / "real" / "data.txt");
    testing::writeBytes((top / "data.txt").string(), "/\r\nnot the file meant\r\n/\r\n");
    std::filesystem::create_directory_symlink(top / "real" / "sub", top / "link");
    std::filesystem::copy_file(exampleFile, top / "-x.txt");
    testing::writeBytes((top / "nul.txt").string(), "/\n1\n2\n2\0x\x1b[31m\n/\n"s);

    struct Case {
        std::string arguments;
        int status;
        std::string output;     // found in the output
        std::string reportName; // the report's first line, when one is written
    };
    const Case cases[] = {
        {"link/../data.txt r1.txt", 0, "r1.txt was saved.", (top / "real" / "data.txt").string()},
        {"./real/sub/../data.txt r2.txt", 0, "r2.txt was saved.", (top / "real" / "data.txt").string()},
        {"-- -x.txt r3.txt", 0, "r3.txt was saved.", (top / "-x.txt").string()},
        {"-x.txt r4.txt", 2, "unknown option -x.txt", ""},
        {"nul.txt r5.txt", 1, "nul.txt: line 4: \"2\\0x\\x1b[31m\" is not a number", ""},
    };
    for (const Case& c : cases) {
        const Outcome run = runShell("cd " + quoted(top.string()) + " && " + batchCommand() + " " +
                                     c.arguments + " 2>&1");
        EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.output;
        EXPECT_NE(run.output.find(c.output), std::string::npos) << c.arguments << "\n" << run.output;
        const std::string report = (top / c.arguments.substr(c.arguments.rfind(' ') + 1)).string();
        if (c.reportName.empty()) {
            EXPECT_FALSE(std::filesystem::exists(report)) << c.arguments;
            continue;
        }
        const auto lines = testing::readCrLfLines(report);
        ASSERT_FALSE(lines.empty()) << c.arguments;
        EXPECT_EQ(lines[0], "Data file..." + c.reportName) << c.arguments;
    }
}

// Out of memory while reading the data: a message and status 1, no abort, and the report
// is not yet touched. The limit lets the program start but not hold the 2 * 10^7
// observations (160 MB); AddressSanitizer reserves far more address space than any limit.
TEST(KorvaneBatch, RunningOutOfMemoryIsAMessage)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer cannot run under an address space limit";
#endif
    TempDir dir;
    const std::string data = dir.file("many.txt");
    std::string observations(40'000'000, '\n'); // "1", "2", "1", ... on lines of their own
    for (std::size_t i = 0; i < observations.size(); i += 2)
        observations[i] = i % 4 == 0 ? '1' : '2';
    testing::writeBytes(data, "/\n" + observations + "/\n");
    const std::string report = dir.file("report.txt");
    testing::writeBytes(report, "an earlier report\r\n");
    const Outcome run = runShell("ulimit -v 140000; " + batchCommand() + " " + quoted(data) + " " +
                                 quoted(report) + " 2>&1");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_EQ(run.output, "korvane-batch: " + data + ": not enough memory to read the observations\n");
    EXPECT_EQ(testing::readBytes(report), "an earlier report\r\n");
}

TEST(KorvaneBatch, AnalysesTenMillionObservations)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "a scale test: minutes under AddressSanitizer, seconds without";
#endif
    TempDir dir;
    const std::string data = dir.file("big.txt");
    {
        std::string bytes = "ten million lengths\r\n/\r\n";
        bytes.reserve(100'000'000);
        char line[32];
        for (int i = 0; i < 10'000'000; ++i) {
            const int n = std::snprintf(line, sizeof line, "%d.%03d\r\n", 50 + i % 7, (i * 37) % 1000);
            bytes.append(line, static_cast<std::size_t>(n));
        }
        bytes += "/\r\n";
        testing::writeBytes(data, bytes);
    }
    const std::string report = dir.file("report.txt");
    const Outcome run = runBatch(quoted(data) + " " + quoted(report));
    ASSERT_EQ(run.status, 0) << run.output;
    const auto lines = testing::readCrLfLines(report);
    ASSERT_GT(lines.size(), 10'000'006u);
    EXPECT_EQ(lines[3], "Number of data = 10000000");
    EXPECT_EQ(lines[6 + 9'999'999], "10000000:     52.963");
}

TEST(KorvaneBatch, UsageHelpAndVersion)
{
    const Outcome help = runBatch("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.output.starts_with("Usage: korvane-batch")) << help.output;
    const Outcome wrong = runBatch("only-one-file");
    EXPECT_EQ(wrong.status, 2);
    EXPECT_NE(wrong.output.find("Usage: korvane-batch"), std::string::npos);

    // The version the build was configured with, nothing else on the line, and no run.
    const Outcome version = runBatch("--version only-one-file");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, "korvane-batch " KORVANE_PROJECT_VERSION "\n");

    // Output that is lost is no success.
    for (const char* request : {"--help", "--version"})
        EXPECT_EQ(runBatch(std::string(request) + " >/dev/full").status, 1) << request;
}

#ifdef KORVANE_TEST_PICTURES
std::uint32_t littleEndian32(const std::string& bytes, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
}

TEST(KorvaneBatch, WritesBothPicturesAtTheRequestedSize)
{
    TempDir dir;
    const std::string mu = dir.file("mu.bmp");
    const std::string sgm = dir.file("sgm.png");
    const Outcome run = runBatch("--picture-size 640x400 --mu-picture " + quoted(mu) +
                                 " --sgm-picture " + quoted(sgm) + " " + quoted(exampleFile) + " " +
                                 quoted(dir.file("r.txt")));
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string bmp = testing::readBytes(mu);
    ASSERT_GT(bmp.size(), 26u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(littleEndian32(bmp, 18), 640u);
    EXPECT_EQ(littleEndian32(bmp, 22), 400u);
    EXPECT_EQ(testing::readBytes(sgm).substr(1, 3), "PNG");

    const Outcome unwritable = runBatch("--mu-picture " + quoted(dir.file("none/mu.bmp")) + " " +
                                        quoted(exampleFile) + " " + quoted(dir.file("r2.txt")));
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_NE(unwritable.output.find(dir.file("none/mu.bmp")), std::string::npos) << unwritable.output;
    EXPECT_EQ(unwritable.output.find("mu.bmp was saved"), std::string::npos) << unwritable.output;
}

// Qt names files in UTF-8 only: a picture name of other bytes is refused, not written
// under the name Qt would make of it.
TEST(KorvaneBatch, PictureNameThatIsNoUtf8IsRefused)
{
    TempDir dir;
    const Outcome run = runShell("cd " + quoted(dir.path().string()) + " && " + batchCommand() +
                                 " --mu-picture $(printf 'p\\351.bmp') " + quoted(exampleFile) +
                                 " r.txt 2>&1");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("Cannot write the picture p\xE9.bmp: the name is not valid UTF-8"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("bmp was saved"), std::string::npos) << run.output;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"r.txt"});
}
#endif

} // namespace
} // namespace Korvane
