// Runs the korvane-batch program as a user would and checks its files and exit status.
#include "batch_program.h"
#include "analysis/number_format.h"
#include "summary/posterior_summary.h"
#include "common/version.h"
#include "support/test_files.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <set>
#include <string>
#include <sys/wait.h>
#include <vector>

// GCC 12 warns falsely about overlapping copies when short strings are concatenated in the
// case tables below (its bug 105329); the code is fine.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

namespace Korvane {
namespace {

using namespace std::string_literals;

using testing::batchCommand;
using testing::Outcome;
using testing::quoted;
using testing::runBatch;
using testing::runShell;
using testing::TempDir;

using testing::SplitOutcome;

// The program with its standard output and standard error apart.
SplitOutcome runBatchSplit(const std::string& arguments, const TempDir& dir)
{
    // Standard error is captured in stderr.txt inside the test's own directory, and each call uses
    // that same name. A test that calls this must not keep a file of its own there, and one that
    // checks for an empty directory has to use runBatch instead.
    return testing::runBatchSplit(arguments, dir.file("stderr.txt"));
}

// The path starts from the source directory set at build time, so the tests find the data whatever
// directory they are run from. Tests that could damage the data, or that need it under another
// name, copy it into a TempDir first.
const std::string exampleFile = std::string(KORVANE_SOURCE_DIR) + "/examples/sample-data.txt";

// Checks the shape of the report rather than its digits: the first line, the resolved data path,
// and the two blocks of graph lines at the end, mu before sgm, with an empty line before each.
TEST(KorvaneBatch, AnalysesTheExampleFileAndAppendsOneGraphBlockEach)
{
    TempDir dir;
    const std::string report = dir.file("report.txt");
    const Outcome run = runBatch(quoted(exampleFile) + " " + quoted(report));
    ASSERT_EQ(run.status, 0) << run.output;
    // Standard output and standard error arrive together in run.output, so exact equality also
    // proves that no warning was printed.
    EXPECT_EQ(run.output, report + " was saved.\n");

    const auto lines = testing::readCrLfLines(report);
    // The checks below index back to last - 5. With more than six lines that index is at least 1,
    // so it cannot wrap below zero in unsigned arithmetic or land on the data file line.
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

// Compares the whole report with a stored reference, in which just the data path is left open,
// since the temporary directory differs between runs.
TEST(KorvaneBatch, ReportOfTheExampleFileIsReproducedByteForByte)
{
    // The reference was made once and checked by hand; any change of a digit is a
    // change of the program's results and must be deliberate.
    TempDir dir;
    const std::filesystem::path data = dir.path() / "sample-data.txt";
    // The data is copied so that it can be named relative to the directory the program runs in.
    // The report then has to show a path that differs from the argument typed.
    std::filesystem::copy_file(exampleFile, data);
    const std::string report = dir.file("report.txt");
    // A relative data path, which a dialog never returns: the report names it resolved.
    const std::string command = "cd " + quoted(dir.path().string()) + " && " + batchCommand() +
                                " sample-data.txt report.txt >/dev/null 2>&1";
    // A failed cd also gives a nonzero status because of the &&, so a zero here means the program
    // itself ran and succeeded. The output is discarded because the report's bytes are what count.
    ASSERT_EQ(std::system(command.c_str()), 0);

    std::string expected = testing::readBytes(std::string(KORVANE_SOURCE_DIR) +
                                              "/tests/batch/sample-data-report.txt");
    const std::string placeholder = "@DATA_FILE@";
    const auto at = expected.find(placeholder);
    // Without this stop, a reference that lacks the placeholder would make replace throw
    // std::out_of_range at npos and hide the real cause.
    ASSERT_NE(at, std::string::npos);
    // Just the first occurrence is replaced, so the reference may name the data file once.
    // canonical is used because the report shows the path with symbolic links resolved, and the
    // temporary directory may itself lie behind one.
    expected.replace(at, placeholder.size(), std::filesystem::canonical(data).string());
    EXPECT_EQ(testing::readBytes(report), expected);
}

// Data is refused at two stages: text that is not a number, and a valid sample too small to
// analyse. In both, the status is 1 and the report path must be left as it was, whether absent or
// holding an older report.
TEST(KorvaneBatch, RefusedDataCreatesNoReportAndKeepsAnExistingOne)
{
    TempDir dir;
    const std::string oneObservation = dir.file("one.txt");
    // The observations stand between the two lines holding a slash, and the text before the first
    // slash is a heading. This file therefore has one observation, 4.5, which is the n = 1 of the
    // expected message.
    testing::writeBytes(oneObservation, "header\r\n/\r\n4.5\r\n/\r\n");
    const std::string notANumber = dir.file("bad.txt");
    // The bad line begins with a valid number, so a reader that stopped at the first odd character
    // would take it as 12. The refusal has to quote the whole text, 12abc.
    testing::writeBytes(notANumber, "/\r\n1\r\n12abc\r\n/\r\n");

    const std::string fresh = dir.file("fresh.txt");
    Outcome run = runBatch(quoted(oneObservation) + " " + quoted(fresh));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("fewer than two observations (n = 1)"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(oneObservation), std::string::npos) << run.output;
    EXPECT_FALSE(std::filesystem::exists(fresh));

    const std::string twoObservations = dir.file("two.txt");
    // Two observations read without error but are still refused, with a message of their own, so
    // three is the smallest sample the program analyses. The same fresh path is used again, which
    // works because the first refusal did not create it.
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
    // Comparing the bytes, and not just checking that the file exists, shows that the old report
    // was not truncated before the data had been read and judged.
    EXPECT_EQ(testing::readBytes(existing), "an earlier report\r\n");
}

// Covers failures on both sides of a run: data that cannot be read, a report that cannot be
// created, and a report that opens but cannot be written. Each must give status 1, a message under
// the program's name and no notice of a save.
TEST(KorvaneBatch, ReportsFileFailuresWithoutClaimingASave)
{
    TempDir dir;
    struct Case {
        std::string arguments;
    };
    // /dev/full opens normally and fails on writing with no space left, so it catches a program
    // that checks the open but not the write or the flush. The missing folder fails earlier, when
    // the report is created.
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
    // This tree tells two readings of link/../data.txt apart. The system follows link to real/sub
    // first, so the parent is real and the file is real/data.txt. Shortening the text alone would
    // give data.txt at the top.
    std::filesystem::create_directories(top / "real" / "sub");
    std::filesystem::copy_file(exampleFile, top / "real" / "data.txt");
    // A decoy at the place the shortened path would lead to. Its content is not a number, so
    // opening it by mistake fails the run instead of passing with the wrong data.
    testing::writeBytes((top / "data.txt").string(), "/\r\nnot the file meant\r\n/\r\n");
    std::filesystem::create_directory_symlink(top / "real" / "sub", top / "link");
    std::filesystem::copy_file(exampleFile, top / "-x.txt");
    testing::writeBytes((top / "nul.txt").string(), "/\n1\n2\n2\0x\x1b[31m\n/\n"s);
    // The file starts with a UTF-8 byte order mark, which must not stop the first slash from being
    // recognised. The literal is split before the 3 because 3 is a hexadecimal digit and would
    // otherwise become part of the escape \xae.
    testing::writeBytes((top / "bidi.txt").string(), "\xef\xbb\xbf/\n1\n2\n\xe2\x80\xae" "3\xe2\x80\xa8\n/\n");
    // Names that would forge a report line or a "was saved." line on the terminal.
    const std::string forging = "x\r\nNumber of data = 999\r\n.txt";
    std::filesystem::copy_file(exampleFile, top / forging);

    struct Case {
        std::string arguments;
        int status;
        std::string output;     // found in the output
        std::string reportName; // the report's first line, when one is written
    };
    // An empty reportName means that no report may exist afterwards. Status and report are
    // independent: the case with an unwritable summary ends with status 1 and still has a report.
    // The report's name must be the last word, without quotes or spaces, because the loop cuts it
    // from the arguments.
    const Case cases[] = {
        {"link/../data.txt r1.txt", 0, "r1.txt was saved.", (top / "real" / "data.txt").string()},
        {"./real/sub/../data.txt r2.txt", 0, "r2.txt was saved.", (top / "real" / "data.txt").string()},
        {"-- -x.txt r3.txt", 0, "r3.txt was saved.", (top / "-x.txt").string()},
        {"-x.txt r4.txt", 2, "unknown option -x.txt", ""},
        {"nul.txt r5.txt", 1, "nul.txt: line 4: \"2\\0x\\x1b[31m\" is not a number", ""},
        {"bidi.txt r6.txt", 1, "bidi.txt: line 4: \"\\u202e3\\u2028\" is not a number", ""},
        {quoted("-\x1b[2Jx") + " a.txt r.txt", 2, "unknown option -\\x1b[2Jx\n", ""},
        {"--summary " + quoted("no/s\r.json") + " real/data.txt r9.txt", 1,
         "cannot create the summary file no/s\\r.json: No such file or directory\n",
         (top / "real" / "data.txt").string()},
        {quoted(forging) + " r7.txt", 0, "r7.txt was saved.",
         (top / "x\\r\\nNumber of data = 999\\r\\n.txt").string()},
    };
    for (const Case& c : cases) {
        // The command first changes into the test directory, because most of these cases are about
        // relative names. The arguments go to the shell as they stand, so names with control
        // characters have been quoted in the table.
        const Outcome run = runShell("cd " + quoted(top.string()) + " && " + batchCommand() + " " +
                                     c.arguments + " 2>&1");
        EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.output;
        EXPECT_NE(run.output.find(c.output), std::string::npos) << c.arguments << "\n" << run.output;
        // Takes what follows the last space: for "-- -x.txt r3.txt" that is r3.txt. Spaces inside
        // a quoted data name do no harm, since the report comes after them.
        const std::string report = (top / c.arguments.substr(c.arguments.rfind(' ') + 1)).string();
        if (c.reportName.empty()) {
            // A refused run must not even leave an empty report behind.
            EXPECT_FALSE(std::filesystem::exists(report)) << c.arguments;
            continue;
        }
        const auto lines = testing::readCrLfLines(report);
        // Stops the test before lines[0] is read from an empty report.
        ASSERT_FALSE(lines.empty()) << c.arguments;
        EXPECT_EQ(lines[0], "Data file..." + c.reportName) << c.arguments;
        // One of the data names contains line breaks and the text "Number of data = 999". Were it
        // copied into the report unescaped, it would add a second line with this start, so the
        // count must be exactly one.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& line) { return line.starts_with("Number of data"); }),
                  1) << c.arguments;
    }
    // A report name that would move the cursor up and forge a line on the terminal.
    const Outcome run = runShell("cd " + quoted(top.string()) + " && " + batchCommand() +
                                 " real/data.txt " + quoted("r8\x1b[1A\r\x1b[2Kforged.txt") + " 2>&1");
    EXPECT_EQ(run.status, 0) << run.output;
    // The escape sequences in the name move the cursor up and erase a line. The whole output is
    // compared, so the name has to appear with its control characters spelled out and nothing may
    // follow the notice.
    EXPECT_EQ(run.output, "r8\\x1b[1A\\r\\x1b[2Kforged.txt was saved.\n");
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
    // Two characters make one observation, a digit and its line break, so 40,000,000 characters
    // hold 20,000,000 observations. The string starts as line breaks alone, and the loop fills in
    // the digits at even positions: index 0 gets 1, index 2 gets 2, index 4 gets 1 again.
    std::string observations(40'000'000, '\n'); // "1", "2", "1", ... on lines of their own
    for (std::size_t i = 0; i < observations.size(); i += 2)
        observations[i] = i % 4 == 0 ? '1' : '2';
    testing::writeBytes(data, "/\n" + observations + "/\n");
    const std::string report = dir.file("report.txt");
    testing::writeBytes(report, "an earlier report\r\n");
    // ulimit -v counts in units of 1024 bytes, so 140000 is about 143 MB, less than the 160 MB the
    // observations need as doubles. The limit is set in the shell started for this command and is
    // inherited by the program, so the test process itself is not limited.
    const Outcome run = runShell("ulimit -v 140000; " + batchCommand() + " " + quoted(data) + " " +
                                 quoted(report) + " 2>&1");
    EXPECT_EQ(run.status, 1) << run.output;
    // Equality on the whole output rules out the text that the C++ runtime prints when an
    // exception is not caught.
    EXPECT_EQ(run.output, "korvane-batch: " + data + ": not enough memory to read the observations\n");
    EXPECT_EQ(testing::readBytes(report), "an earlier report\r\n");
}

// Runs a sample of ten million through the whole program and checks the count and the last
// observation, where a number cut short, a counter too narrow or a column too small would show.
TEST(KorvaneBatch, AnalysesTenMillionObservations)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "a scale test: minutes under AddressSanitizer, seconds without";
#endif
    TempDir dir;
    const std::string data = dir.file("big.txt");
    {
        // The inner block frees this large string before the program starts, so the test does not
        // hold the data in memory during the run.
        std::string bytes = "ten million lengths\r\n/\r\n";
        // One line takes 8 bytes, for example "50.000" with its carriage return and line feed, so
        // the observations need 80,000,000 bytes. Reserving more than that avoids repeated copying
        // as the string grows.
        bytes.reserve(100'000'000);
        char line[32];
        for (int i = 0; i < 10'000'000; ++i) {
            // The integer part runs from 50 to 56 and the fraction from 000 to 999, so the data
            // vary and each value can be worked out from its index. The largest product, 9,999,999
            // * 37 = 369,999,963, still fits a 32-bit int.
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
    // The last observation is at index 6 + 9,999,999 = 10,000,005, so this size makes the access
    // below valid and also requires further lines after the observations.
    ASSERT_GT(lines.size(), 10'000'006u);
    EXPECT_EQ(lines[3], "Number of data = 10000000");
    // The last index is 9,999,999. Its remainder by 7 is 2, giving 52, and 9,999,999 * 37 ends in
    // 963, giving 52.963. The line shows the observation's number counted from one.
    EXPECT_EQ(lines[6 + 9'999'999], "10000000:     52.963");
}

// Requests for information end with status 0, wrong usage with 2, and output that could not be
// delivered with 1.
TEST(KorvaneBatch, UsageHelpAndVersion)
{
    const Outcome help = runBatch("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.output.starts_with("Usage: korvane-batch")) << help.output;
    // Wrong usage: the error and a pointer to --help, not the help itself, which would
    // scroll the error away.
    for (const auto& [arguments, error] : {std::pair{"only-one-file", "expected DATA_FILE and REPORT_FILE"},
                                           std::pair{"--bogus d r", "unknown option --bogus"},
                                           std::pair{"'' r", "DATA_FILE needs a file name, not an empty text"}}) {
        // The arguments pass through the shell, so '' in the table reaches the program as an empty
        // argument and not as no argument at all.
        const Outcome wrong = runBatch(arguments);
        EXPECT_EQ(wrong.status, 2) << arguments;
        EXPECT_EQ(wrong.output, "korvane-batch: " + std::string(error) +
                                    "\nTry 'korvane-batch --help' for more information.\n");
    }

    // The version the build was configured with, nothing else on the line, and no run.
    const Outcome version = runBatch("--version only-one-file");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, "korvane-batch " KORVANE_PROJECT_VERSION "\n");

    // Output that is lost is no success.
    for (const char* request : {"--help", "--version"})
        EXPECT_EQ(runBatch(std::string(request) + " >/dev/full").status, 1) << request;
}

// The report is a fixed product of the data: further chains, other outputs and questions about the
// posterior must not change a byte of it. A run without options gives the reference, and the runs
// with options are compared with it.
TEST(KorvaneBatch, ReportIsTheSameWithEverySummaryOption)
{
    TempDir dir;
    const std::string plain = dir.file("plain.txt");
    ASSERT_EQ(runBatch(quoted(exampleFile) + " " + quoted(plain)).status, 0);
    const std::string expected = testing::readBytes(plain);
    const std::string s = quoted(dir.file("s.json"));
    const std::string d = quoted(dir.file("d.csv"));
    // The list has file outputs, standard output, several chains and the analysis options, alone
    // and combined. "--limits ,55" leaves the lower limit open, which is allowed, while a comma
    // with no limit on either side is wrong usage.
    const std::string options[] = {
        "--summary " + s,
        "--draws " + d,
        "--chains 3 --summary " + s + " --draws " + d,
        "--chains 64",
        "--quiet",
        "--summary -",
        "--draws - --chains 2",
        "--reference 52 --rope 52,52.5 --limits 50,55 --summary " + s,
        "--table",
        "--limits ,55 --reference=-1e300 --table --chains 2 --summary " + s,
        "--rope -1,1",
    };
    for (const std::string& option : options) {
        SCOPED_TRACE(option);
        const std::string report = dir.file("report.txt");
        // The streams are kept apart because the warning looked for below belongs on standard
        // error, while some options fill standard output with JSON, a table or draws.
        const SplitOutcome run = runBatchSplit(option + " " + quoted(exampleFile) + " " + quoted(report), dir);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(testing::readBytes(report), expected);
        // What feeds only the summary or the draws says so when neither is asked for.
        const bool ineffective = option == "--chains 64" || option == "--rope -1,1";
        // The check works both ways: the two options given without an output that uses them must
        // cause the warning, and the other cases must not.
        EXPECT_EQ(run.err.find("it has no effect") != std::string::npos, ineffective) << run.err;
    }
}

// Reads one column of the draws file into a vector for each chain, and returns the header line
// through the reference. The rows must come chain by chain, with chains and iterations both
// counted from one and without gaps; a row out of order fails an expectation. The column counts
// from zero, so 2 is mu and 3 is sgm.
std::vector<std::vector<double>> readDrawsColumn(const std::string& csv, std::size_t column,
                                                 std::string& header)
{
    std::istringstream in(csv);
    std::getline(in, header);
    std::vector<std::vector<double>> chains;
    for (std::string line; std::getline(in, line);) {
        // The views point into line and are valid until the next getline replaces it, so they are
        // built again for each row and just the converted number is kept.
        std::vector<std::string_view> fields;
        std::size_t start = 0;
        for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1)
            fields.emplace_back(line.data() + start, comma - start);
        // The last field has no comma after it, so the loop above leaves it out and it is added
        // here.
        fields.emplace_back(line.data() + start, line.size() - start);
        const auto number = [](std::string_view f, auto& v) {
            std::from_chars(f.data(), f.data() + f.size(), v);
        };
        // Both start at zero, which is not a valid number in this file. from_chars leaves its
        // target unchanged when it finds no number, so an unreadable field shows up as a mismatch
        // with the expected iteration.
        std::size_t chain = 0, iteration = 0;
        number(fields.at(0), chain);
        number(fields.at(1), iteration);
        // A chain number one above the count so far opens the next chain: with one chain stored,
        // the first row marked 2 adds the second. Any other change of number does not open a chain
        // and fails the check that follows.
        if (chain == chains.size() + 1)
            chains.emplace_back();
        EXPECT_EQ(chain, chains.size()) << line;
        EXPECT_EQ(iteration, chains.back().size() + 1) << line;
        double v = 0.0;
        number(fields.at(column), v);
        chains.back().push_back(v);
    }
    return chains;
}

// The summary gives the report's numbers exactly, and the draws are the draws behind them.
TEST(KorvaneBatch, SummaryAndDrawsAgreeWithTheReport)
{
    TempDir dir;
    const std::string report = dir.file("report.txt");
    const std::string summaryFile = dir.file("summary.json");
    const std::string drawsFile = dir.file("draws.csv");
    const SplitOutcome run = runBatchSplit("--chains 2 --summary " + quoted(summaryFile) + " --draws " +
                                               quoted(drawsFile) + " " + quoted(exampleFile) + " " +
                                               quoted(report),
                                           dir);
    ASSERT_EQ(run.status, 0) << run.err;
    // Fixes the order of the notices as well as their text: report, summary, then draws.
    EXPECT_EQ(run.out, report + " was saved.\n" + summaryFile + " was saved.\n" + drawsFile +
                           " was saved.\n");
    const nlohmann::json s = nlohmann::json::parse(testing::readBytes(summaryFile));
    const std::vector<std::string> lines = testing::readCrLfLines(report);
    const auto hasLine = [&lines](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    // The report's lines are rebuilt from the JSON numbers with the formatting functions and these
    // symbols, and then looked for as whole lines. A summary number that differs within the digits
    // shown therefore finds no match.
    const RegionalSymbols& c = RegionalSymbols::invariant();

    EXPECT_EQ(s["korvane"], version);
    EXPECT_EQ(s["data"]["path"], exampleFile);
    EXPECT_EQ(s["data"]["n"], 48);
    EXPECT_TRUE(hasLine("Mean = " + formatFixed(s["data"]["mean"], 5, c) + "     sd = " +
                        formatFixed(s["data"]["sd"], 5, c)));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Main MCMC starts."), 1);
    // The summary must hold one tuning entry for each line of the report that starts with "n_param
    // = ", so no tuning round is missing from either.
    EXPECT_EQ(s["tuning"].size(), static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
                  return l.starts_with("n_param = ");
              })));
    // Tuning has settled when its last round changes nothing; the main run follows with the
    // parameters reached.
    EXPECT_EQ(s["tuning"].back()["changed"], 0);
    EXPECT_EQ(s["main_run"]["chains"], 2);
    // This is the length of one chain, not the total: with two chains the draws file holds 200,000
    // rows.
    EXPECT_EQ(s["main_run"]["iterations"], 100000);
    EXPECT_EQ(s["main_run"]["standardised"], false);
    EXPECT_TRUE(hasLine("Mean(mu) = " + formatGeneral(s["mu"]["mean"], c) + "   Mean(sgm) = " +
                        formatGeneral(s["sgm"]["mean"], c)));

    std::string header;
    const std::string csv = testing::readBytes(drawsFile);
    for (const char* name : {"mu", "sgm"}) {
        SCOPED_TRACE(name);
        const nlohmann::json& p = s[name];
        const std::string n = name;
        EXPECT_TRUE(hasLine("Q1(" + n + ") = " + formatFixed(p["q1"], 5, c) + "   Med(" + n +
                            ") = " + formatFixed(p["median"], 5, c) + "   Q3(" + n + ") = " +
                            formatFixed(p["q3"], 5, c)));
        EXPECT_TRUE(hasLine("k_w(" + n + ") = " + formatGeneral(p["kernel_width"], c)));
        EXPECT_TRUE(hasLine("Mod(" + n + ") = " + formatFixed(p["mode"], 5, c)));

        // Shortest decimals read back exactly: the first chain's sorted draws give the
        // summary's quantiles and interval to the last bit.
        const auto chains = readDrawsColumn(csv, n == "mu" ? 2 : 3, header);
        ASSERT_EQ(chains.size(), 2u);
        ASSERT_EQ(chains[0].size(), 100000u);
        ASSERT_EQ(chains[1].size(), 100000u);
        // Two chains with the same draws would agree perfectly and make rhat meaningless, so they
        // must differ.
        EXPECT_NE(chains[0], chains[1]);
        // Sorting a copy leaves the draws in the order they were made. Just the first chain is
        // used, because the report and the summary's quantiles rest on it whatever the number of
        // chains.
        std::vector<double> sorted = chains[0];
        std::sort(sorted.begin(), sorted.end());
        // A quantile is a draw itself, without interpolation: the index is the fraction times the
        // number of draws, counted from zero. For the first quartile that is 0.25 * 100,000 =
        // 25,000, which is why exact equality can be asked for.
        EXPECT_EQ(p["q1"], sorted[25000]);
        EXPECT_EQ(p["median"], sorted[50000]);
        // The central 95 percent interval leaves 2.5 percent on either side: 0.025 * 100,000 =
        // 2,500 and 0.975 * 100,000 = 97,500.
        EXPECT_EQ(p["ci95"][0], sorted[2500]);
        EXPECT_EQ(p["ci95"][1], sorted[97500]);
        // The function is given the draws in ascending order. It is applied to the first chain
        // alone, as the quantiles are, so a summary computed from both chains together would be
        // expected to differ here.
        const Interval hdi = highestDensityInterval95(sorted);
        EXPECT_EQ(p["hdi95"][0], hdi.lower);
        EXPECT_EQ(p["hdi95"][1], hdi.upper);

        // A converged run of a well-tuned sampler, whose median is within a few Monte Carlo
        // errors of the exact one.
        EXPECT_LT(p["rhat"], 1.01);
        EXPECT_GT(p["ess_bulk"], 20000.0);
        // The two chains have 200,000 draws in all. Successive draws are correlated, so the
        // effective number is expected to stay below that.
        EXPECT_LT(p["ess_bulk"], 200000.0);
        EXPECT_GT(p["ess_tail"], 10000.0);
        const double median = p["median"], exactMedian = p["exact"]["median"];
        // The allowed distance scales with the error the run itself reports, so it tightens if the
        // sampler becomes more precise. Six errors leave ample room for chance.
        EXPECT_LT(std::fabs(median - exactMedian), 6.0 * p["mcse_median"].get<double>());
    }
    // readDrawsColumn filled this during the loop; both calls read the same file, so the value of
    // the last one is enough.
    EXPECT_EQ(header, "chain,iteration,mu,sgm");
}

// With "-" as its file name the summary takes over standard output, and the notices move to
// standard error. The second half of the test looks at which moments the summary gives as numbers
// for very small samples.
TEST(KorvaneBatch, SummaryOnStandardOutputIsTheJsonAlone)
{
    TempDir dir;
    const std::string report = dir.file("report.txt");
    const SplitOutcome run = runBatchSplit("--summary - " + quoted(exampleFile) + " " + quoted(report), dir);
    ASSERT_EQ(run.status, 0) << run.err;
    // parse throws on any text before or after the JSON value, so a notice that strayed onto
    // standard output would fail here.
    const nlohmann::json s = nlohmann::json::parse(run.out);
    EXPECT_EQ(s["main_run"]["chains"], 1);
    EXPECT_EQ(run.err, report + " was saved.\n");

    // mu is a t with n - 2 degrees of freedom and sgm^2 inverse gamma with shape (n - 2) / 2:
    // both means need n >= 4, both variances n >= 5, on the exact side and the Monte Carlo
    // one alike (a new observation too), the sd's error a fourth moment, n >= 7. The effect
    // size's moments always exist.
    struct Few {
        const char* data;
        bool means;
        bool spreads;
        bool sdErrors;
    };
    // The samples have 3, 4, 5, 6 and 7 observations, starting from the smallest size accepted.
    // With n = 4 there are 2 degrees of freedom, enough for a mean but not for a variance. The
    // case n = 6 is the last one without an error for the sd.
    for (const Few c : {Few{"/\r\n1\r\n2\r\n4\r\n/\r\n", false, false, false},
                        Few{"/\r\n1\r\n2\r\n4\r\n3.5\r\n/\r\n", true, false, false},
                        Few{"/\r\n1\r\n2\r\n4\r\n3.5\r\n0.5\r\n/\r\n", true, true, false},
                        Few{"/\r\n1\r\n2\r\n4\r\n3.5\r\n0.5\r\n3\r\n/\r\n", true, true, false},
                        Few{"/\r\n1\r\n2\r\n4\r\n3.5\r\n0.5\r\n3\r\n2.5\r\n/\r\n", true, true, true}}) {
        SCOPED_TRACE(c.data);
        const std::string few = dir.file("few.txt");
        testing::writeBytes(few, c.data);
        // The value 2 is arbitrary for the test; the option is given so that the summary has the
        // reference section checked at the end of the loop.
        const SplitOutcome run = runBatchSplit("--reference 2 --summary - " + quoted(few) + " " + quoted(report), dir);
        ASSERT_EQ(run.status, 0) << run.err;
        const nlohmann::json f = nlohmann::json::parse(run.out);
        for (const char* name : {"mu", "sgm"}) {
            SCOPED_TRACE(name);
            const nlohmann::json& p = f[name];
            // A moment that does not exist must still have its key, with a value that is not a
            // number. The JSON object is const here, and reading it with square brackets requires
            // the key to be present.
            for (const nlohmann::json& mean : {p["mean"], p["exact"]["mean"]})
                EXPECT_EQ(mean.is_number(), c.means) << mean;
            for (const nlohmann::json& spread : {p["sd"], p["mcse_mean"], p["exact"]["sd"]})
                EXPECT_EQ(spread.is_number(), c.spreads) << spread;
            EXPECT_EQ(p["mcse_sd"].is_number(), c.sdErrors);
            // Quantiles exist for any proper posterior, so the median, its error and the exact
            // median must be numbers even with three observations.
            EXPECT_TRUE(p["median"].is_number() && p["mcse_median"].is_number() && p["exact"]["median"].is_number());
        }
        EXPECT_EQ(f["predictive"]["mean"].is_number(), c.means);
        EXPECT_EQ(f["predictive"]["exact"]["mean"].is_number(), c.means);
        EXPECT_TRUE(f["reference"]["effect_size"]["mean"].is_number());
    }
}

// Usage errors have a status of their own, 2, apart from the 1 of a run that failed. They must be
// found before any output is opened, which the empty directory shows.
TEST(KorvaneBatch, WrongUsageExitsWithTwoAndWritesNoFile)
{
    TempDir dir;
    // Both strings begin with a space so that they can be joined in any order in the table. The
    // file names in them are valid, which leaves the option under test as the one thing wrong.
    const std::string files = " " + quoted(exampleFile) + " " + quoted(dir.file("report.txt"));
    const std::string summary = " --summary " + quoted(dir.file("s.json"));
    struct Case {
        std::string arguments;
        std::string message;
    };
    // Many cases also ask for a summary, so that a run that went ahead by mistake would leave a
    // file. An option takes the next word as its value whatever it is: "--chains" followed by
    // "--summary" complains about the value "--summary". "m." has an empty ending, which is not
    // the same as having none and is refused.
    const Case cases[] = {
        {"--chains 0" + summary + files, "--chains needs a whole number from 1 to 64, not \"0\""},
        {"--chains 65" + summary + files, "not \"65\""},
        {"--chains 2.5" + summary + files, "not \"2.5\""},
        {"--chains four" + summary + files, "not \"four\""},
        {"--chains" + summary + files, "not \"--summary\""},
        {"--summary - --draws -" + files, "cannot both go to standard output"},
        {"--summary ''" + files, "--summary needs a file name"},
        {"--bogus" + summary + files, "unknown option --bogus"},
        {summary + files + " extra", "expected DATA_FILE and REPORT_FILE"},
        {summary + " --summary x" + files, "--summary may be given once"},
        {files + " --draws", "--draws needs a value"},
        {"--mu-picture m.jpg" + summary + files,
         "--mu-picture needs a name ending in .bmp, .png, .svg or .pdf (in any case), or no "
         "ending for a BMP, not \"m.jpg\""},
        {"--sgm-picture " + quoted(dir.file("report.txt")) + files, "--sgm-picture needs a name ending"},
        {"--mu-picture m." + files, "not \"m.\""},
        {"--mu-picture m.svg.gz" + files, "not \"m.svg.gz\""},
        {"--rope 5,3" + summary + files, "--rope needs LOW,HIGH: two finite numbers with LOW below HIGH, such as -1,1, not \"5,3\""},
        {"--rope 1" + summary + files, "not \"1\""},
        {"--limits ," + summary + files, "--limits needs LSL,USL: two finite numbers with LSL below USL"},
        {"--limits 55,50" + summary + files, "not \"55,50\""},
        {"--reference abc" + summary + files, "--reference needs a finite number, such as 52 or -0.5, not \"abc\""},
        {"--reference NaN" + summary + files, "not \"NaN\""},
        {"--rope 0,inf" + summary + files, "not \"0,inf\""},
        {"--table --summary -" + files, "--table and --summary - cannot both go to standard output"},
        {"--reference" + files, "not \""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const Outcome run = runBatch(c.arguments);
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_TRUE(run.output.starts_with("korvane-batch: ")) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        // The directory is shared by all the cases, so a file left by one would also fail those
        // after it. runBatch is used because runBatchSplit puts its capture of standard error in
        // this directory.
        EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    }
}

// Outputs are compared with the other files of the run by identity and not by spelling: through a
// symbolic link, through a path with "./" in it, and between two outputs that do not exist yet. A
// match stops the run before anything is written.
TEST(KorvaneBatch, RefusesASummaryOrDrawsFileThatIsAnotherFileOfTheRun)
{
    TempDir dir;
    const std::string data = dir.file("data.txt");
    std::filesystem::copy_file(exampleFile, data);
    std::filesystem::create_symlink(data, dir.file("link.txt"));
    const std::string original = testing::readBytes(data);
    const std::string report = dir.file("report.txt");
    // An earlier report is put in place so that the run can be seen not to touch it, and so that
    // the report path names an existing file.
    testing::writeBytes(report, "an earlier report\r\n");
    const std::string files = " " + quoted(data) + " " + quoted(report);
    struct Case {
        std::string options;
        std::string message;
    };
    const Case cases[] = {
        {"--summary " + quoted(data), "the summary file " + data + " is the same file as the data file"},
        {"--draws " + quoted(dir.file("link.txt")), "the draws file " + dir.file("link.txt") +
                                                        " is the same file as the data file"},
        {"--summary " + quoted(dir.file("./report.txt")),
         "is the same file as the report file " + report + "; nothing was written"},
        {"--summary " + quoted(dir.file("x")) + " --draws " + quoted(dir.file("x")),
         "the draws file " + dir.file("x") + " is the same file as the summary file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const Outcome run = runBatch(c.options + files);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        // The data must survive even when it was named as an output. As nothing changes, the next
        // case starts from the same files.
        EXPECT_EQ(testing::readBytes(data), original);
        EXPECT_EQ(testing::readBytes(report), "an earlier report\r\n");
        EXPECT_FALSE(std::filesystem::exists(dir.file("x")));
    }
}

// Compares the program's answer with the version constant that the summary writes in its "korvane"
// field, so a summary can be matched to the program that made it.
TEST(KorvaneBatch, PrintsTheVersionOfTheSummary)
{
    const Outcome run = runBatch("--version");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "korvane-batch " + std::string(version) + "\n");
    const Outcome help = runBatch("--help");
    for (const char* option : {"--summary", "--draws", "--chains", "--quiet", "--version"})
        EXPECT_NE(help.output.find(option), std::string::npos) << option;
}

// The summary and the draws are extras beside the report: when one cannot be written the status
// becomes 1, but the report is saved and announced as usual.
TEST(KorvaneBatch, AFailedSummaryOrDrawsFileIsReportedAndLeftOut)
{
    TempDir dir;
    const std::string report = dir.file("report.txt");
    struct Case {
        std::string option;
        std::string message;
    };
    // /dev/full opens and then fails on writing, while the missing folder fails on creation; the
    // messages tell the two apart with "write" and "create".
    const Case cases[] = {
        {"--summary /dev/full", "cannot write the summary file /dev/full: No space left on device"},
        {"--draws /dev/full", "cannot write the draws file /dev/full: No space left on device"},
        {"--summary " + quoted(dir.file("none/s.json")),
         "cannot create the summary file " + dir.file("none/s.json") + ": No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        const SplitOutcome run = runBatchSplit(c.option + " " + quoted(exampleFile) + " " + quoted(report), dir);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, report + " was saved.\n");
        EXPECT_EQ(run.err, "korvane-batch: " + c.message + "\n");
    }
    // On standard output as well, the failure carries the system's reason.
    for (const std::string what : {"summary", "draws"}) {
        SCOPED_TRACE(what);
        // The order of the redirections matters. Standard error is first joined to the captured
        // output, and then standard output alone is sent to /dev/full. The other way round, the
        // message would be lost there too.
        const Outcome full = runShell(batchCommand() + " --" + what + " - " + quoted(exampleFile) + " " +
                                      quoted(report) + " 2>&1 >/dev/full");
        EXPECT_EQ(full.status, 1);
        // The text is searched for and not compared as a whole, because the notice about the
        // report also goes to standard error when standard output carries the data.
        EXPECT_NE(full.output.find("korvane-batch: cannot write the " + what +
                                   " to standard output: No space left on device\n"),
                  std::string::npos) << full.output;
    }
}

#ifdef KORVANE_TEST_PICTURES
// Puts four bytes together with the lowest first, as BMP headers store them. The bytes 80 02 00 00
// in hexadecimal give 0x280, which is 640. The cast to unsigned char keeps a byte of 0x80 or more
// from spreading its sign over the higher bits. The caller must make sure that at + 4 bytes are
// there.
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
    // The height field takes up bytes 22 to 25, so at least 26 bytes are needed for the two reads
    // below.
    ASSERT_GT(bmp.size(), 26u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    // In a BMP the width is at offset 18 and the height at 22. They are different numbers, so a
    // swap of the two would be noticed.
    EXPECT_EQ(littleEndian32(bmp, 18), 640u);
    EXPECT_EQ(littleEndian32(bmp, 22), 400u);
    // A PNG begins with a byte that is not text, so the comparison starts at the second.
    EXPECT_EQ(testing::readBytes(sgm).substr(1, 3), "PNG");

    // The ending chooses the format, in any case; a name with none is a bitmap.
    struct Case {
        std::string mu, sgm, muStart, sgmStart;
    };
    const Case cases[] = {{"mu.svg", "sgm.PDF", "<?xml", "%PDF-"},
                          {"mu", "sgm.Bmp", "BM", "BM"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mu + " " + c.sgm);
        const Outcome vector = runBatch("--mu-picture " + quoted(dir.file(c.mu)) + " --sgm-picture " +
                                        quoted(dir.file(c.sgm)) + " " + quoted(exampleFile) + " " +
                                        quoted(dir.file("r.txt")));
        ASSERT_EQ(vector.status, 0) << vector.output;
        // The start of the file shows the format really written: "<?xml" for SVG, "%PDF-" for PDF
        // and "BM" for a bitmap. A file that had the right name but another format inside would
        // fail.
        EXPECT_EQ(testing::readBytes(dir.file(c.mu)).substr(0, c.muStart.size()), c.muStart);
        EXPECT_EQ(testing::readBytes(dir.file(c.sgm)).substr(0, c.sgmStart.size()), c.sgmStart);
        // Each picture is announced once, mu first, then the report.
        const auto muSaved = vector.output.find(c.mu + " was saved.");
        const auto sgmSaved = vector.output.find(c.sgm + " was saved.");
        // find returns npos, the largest value, when a notice is missing, so a picture that was
        // not announced fails one of these comparisons as well.
        EXPECT_LT(muSaved, sgmSaved) << vector.output;
        EXPECT_LT(sgmSaved, vector.output.find("r.txt was saved.")) << vector.output;
    }

    const Outcome unwritable = runBatch("--mu-picture " + quoted(dir.file("none/mu.bmp")) + " " +
                                        quoted(exampleFile) + " " + quoted(dir.file("r2.txt")));
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_NE(unwritable.output.find(dir.file("none/mu.bmp")), std::string::npos) << unwritable.output;
    EXPECT_EQ(unwritable.output.find("mu.bmp was saved"), std::string::npos) << unwritable.output;
}

// Qt names files in UTF-8 only: a picture name of other bytes is refused, not written
// under the name Qt would make of it.
TEST(KorvaneBatch, PictureNameThatIsNoUtf8IsWrittenUnderItsOwnBytes)
{
    TempDir dir;
    // The shell's printf makes the byte from its octal form, 351, which is E9 in hexadecimal.
    // Followed by a dot, that byte is not valid UTF-8.
    const Outcome run = runShell("cd " + quoted(dir.path().string()) + " && " + batchCommand() +
                                 " --mu-picture $(printf 'p\\351.bmp') " + quoted(exampleFile) +
                                 " r.txt 2>&1");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("p\xE9.bmp was saved."), std::string::npos) << run.output;
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.insert(entry.path().filename().string());
    // Comparing the complete listing finds a picture saved under a converted name, and also any
    // temporary file left behind.
    EXPECT_EQ(names, (std::set<std::string>{"p\xE9.bmp", "r.txt"}));
    EXPECT_EQ(testing::readBytes(dir.file("p\xE9.bmp")).substr(0, 2), "BM");
}

// A program whose painting program is gone (a broken installation) still writes the report,
// and says why the pictures are missing.
TEST(KorvaneBatch, WithoutItsPaintingProgramSaysWhyThePicturesAreMissing)
{
    TempDir dir;
    const std::string program = dir.file("korvane-batch");
    // The program is copied alone into an empty directory, so nothing else from its build
    // directory stands beside it.
    std::filesystem::copy_file(std::string(KORVANE_BINARY_DIR) + "/batch/korvane-batch", program);
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    // The copy is started by its own path and not through batchCommand, since the test depends on
    // where the running program lies.
    const Outcome run = runShell(quoted(program) + " --mu-picture " + quoted(dir.file("mu.bmp")) +
                                 " " + quoted(exampleFile) + " " + quoted(dir.file("r.txt")) + " 2>&1");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("Cannot write the picture " + dir.file("mu.bmp") +
                              ": the painting program "),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("is missing"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("r.txt was saved."), std::string::npos) << run.output;
    EXPECT_FALSE(std::filesystem::exists(dir.file("mu.bmp")));
}

// A picture that cannot be written is named as every other file is: a name that would act on
// the terminal is shown escaped, and the report is saved all the same.
TEST(KorvaneBatch, APictureThatCannotBeWrittenIsNamedEscaped)
{
    TempDir dir;
    // The folder with the escape sequence in its name is not created, so writing the picture fails
    // with the system's "No such file or directory".
    const std::string picture = dir.file("no\x1b[2Jsuch/m.bmp");
    const Outcome run = runShell(batchCommand() + " --mu-picture " + quoted(picture) + " " +
                                 quoted(exampleFile) + " " + quoted(dir.file("r.txt")) + " 2>&1");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("Cannot write the picture " + dir.file("no\\x1b[2Jsuch/m.bmp") +
                              ": No such file or directory"),
              std::string::npos)
        << run.output;
    // Looks for the raw escape character anywhere in the output, which covers the other messages
    // and notices besides the one checked above.
    EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("r.txt was saved."), std::string::npos) << run.output;
}
#endif

} // namespace
} // namespace Korvane
