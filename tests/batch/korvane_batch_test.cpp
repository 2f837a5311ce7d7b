// Runs the korvane-batch program as a user would and checks its files and exit status.
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace Korvane {
namespace {

using testing::TempDir;

struct Outcome {
    int status = -1;
    std::string output; // stdout and stderr together
};

// The program under settings whose numbers read "." and ",", as the expected texts do.
std::string batchCommand()
{
    return "LC_ALL=C.UTF-8 " + std::string(KORVANE_BINARY_DIR) + "/batch/korvane-batch";
}

Outcome runBatch(const std::string& arguments)
{
    const std::string command =
        batchCommand() + " " + arguments + " 2>&1";
    Outcome outcome;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return outcome;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        outcome.output.append(buffer, n);
    const int status = pclose(pipe);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

std::string quoted(const std::string& path)
{
    return "'" + path + "'";
}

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
    EXPECT_EQ(lines[0], "Data file..." + exampleFile);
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
    // A relative data path, which a dialog never returns: the report names it absolute.
    const std::string command = "cd " + quoted(dir.path().string()) + " && " + batchCommand() +
                                " sample-data.txt report.txt >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);

    std::string expected = testing::readBytes(std::string(KORVANE_SOURCE_DIR) +
                                              "/tests/batch/sample-data-report.txt");
    const std::string placeholder = "@DATA_FILE@";
    const auto at = expected.find(placeholder);
    ASSERT_NE(at, std::string::npos);
    expected.replace(at, placeholder.size(), data.string());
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

TEST(KorvaneBatch, UsageAndHelp)
{
    const Outcome help = runBatch("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.output.starts_with("Usage: korvane-batch")) << help.output;
    const Outcome wrong = runBatch("only-one-file");
    EXPECT_EQ(wrong.status, 2);
    EXPECT_NE(wrong.output.find("Usage: korvane-batch"), std::string::npos);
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

    // The ending chooses the format; a name with none, or another, is a bitmap.
    struct Case {
        std::string mu, sgm, muStart, sgmStart;
    };
    const Case cases[] = {{"mu.svg", "sgm.PDF", "<?xml", "%PDF-"},
                          {"mu", "sgm.jpg", "BM", "BM"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mu + " " + c.sgm);
        const Outcome vector = runBatch("--mu-picture " + quoted(dir.file(c.mu)) + " --sgm-picture " +
                                        quoted(dir.file(c.sgm)) + " " + quoted(exampleFile) + " " +
                                        quoted(dir.file("r.txt")));
        ASSERT_EQ(vector.status, 0) << vector.output;
        EXPECT_EQ(testing::readBytes(dir.file(c.mu)).substr(0, c.muStart.size()), c.muStart);
        EXPECT_EQ(testing::readBytes(dir.file(c.sgm)).substr(0, c.sgmStart.size()), c.sgmStart);
        // Each picture is announced once, mu first, then the report.
        const auto muSaved = vector.output.find(c.mu + " was saved.");
        const auto sgmSaved = vector.output.find(c.sgm + " was saved.");
        EXPECT_LT(muSaved, sgmSaved) << vector.output;
        EXPECT_LT(sgmSaved, vector.output.find("r.txt was saved.")) << vector.output;
    }

    const Outcome unwritable = runBatch("--mu-picture " + quoted(dir.file("none/mu.bmp")) + " " +
                                        quoted(exampleFile) + " " + quoted(dir.file("r2.txt")));
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_NE(unwritable.output.find(dir.file("none/mu.bmp")), std::string::npos) << unwritable.output;
    EXPECT_EQ(unwritable.output.find("mu.bmp was saved"), std::string::npos) << unwritable.output;
}
#endif

} // namespace
} // namespace Korvane
