// korvane-batch never writes over its data or another output, and never destroys a report
// it fails to replace.
#include "batch_program.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace Korvane {
namespace {

namespace fs = std::filesystem;
using testing::Outcome;
using testing::quoted;
using testing::readBytes;
using testing::TempDir;
using testing::writeBytes;

const std::string exampleFile = std::string(KORVANE_SOURCE_DIR) + "/examples/sample-data.txt";

// Every entry of a folder, hidden ones included, with its kind and bytes.
std::map<std::string, std::string> snapshot(const fs::path& folder)
{
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_symlink())
            entries[name] = "link to " + fs::read_symlink(entry.path()).string();
        else if (entry.is_fifo())
            entries[name] = "fifo";
        else if (entry.is_directory())
            entries[name] = "folder";
        else
            entries[name] = readBytes(entry.path().string());
    }
    return entries;
}

// Observations enough for a report of about 20 bytes each.
std::string manyObservations(int n, int seed = 0)
{
    std::string bytes = "generated\r\n/\r\n";
    char line[32];
    for (int i = 0; i < n; ++i) {
        const int k = std::snprintf(line, sizeof line, "%d.%03d\r\n", 50 + (i + seed) % 7, (i * 37 + seed) % 1000);
        bytes.append(line, static_cast<std::size_t>(k));
    }
    return bytes + "/\r\n";
}

std::vector<std::string> hiddenFiles(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with('.'))
            names.push_back(entry.path().filename().string());
    return names;
}

TEST(KorvaneBatchFiles, NoOutputIsTheDataFileOrAnotherOutput)
{
    struct Case {
        const char* name;
        std::string arguments; // run in the folder
        int status;
        std::string message;               // a part of the output
        std::vector<std::string> saved;    // "was saved." lines, in order
        std::vector<std::string> written;  // entries that may change
        bool pictures = false;             // needs a build that writes pictures
    };
    const std::string refused = "; nothing was written";
    // Messages name the data file as it was given.
    const std::string sameAsData = " is the same file as the data file d.txt";
    const Case cases[] = {
        {"same name", "d.txt d.txt", 1, "the report file d.txt" + sameAsData + refused, {}, {}},
        {"./", "d.txt ./d.txt", 1, "the report file ./d.txt" + sameAsData + refused, {}, {}},
        {"..", "d.txt sub/../d.txt", 1, "the report file sub/../d.txt" + sameAsData + refused, {}, {}},
        {"symbolic link", "d.txt link.txt", 1, "the report file link.txt" + sameAsData + refused, {}, {}},
        {"hard link", "d.txt hard.txt", 1, "the report file hard.txt" + sameAsData + refused, {}, {}},
        {"picture is data", "--sgm-picture data.bmp d.txt new.txt", 1,
         "the sgm picture data.bmp" + sameAsData + refused, {}, {}, true},
        {"picture is report", "--mu-picture report.png d.txt r.txt", 1,
         "the mu picture report.png is the same file as the report file r.txt" + refused, {}, {}, true},
        {"mu picture is sgm picture", "--mu-picture p.bmp --sgm-picture ./p.bmp d.txt r.txt", 1,
         "the sgm picture ./p.bmp is the same file as the mu picture p.bmp" + refused, {}, {}, true},
        {"FIFO without a reader", "d.txt fifo", 1,
         "cannot create the report file fifo: it is a FIFO that no program is reading from", {}, {}},
        {"/dev/null as a picture", "--mu-picture /dev/null d.txt new.txt", 0, "",
         {"/dev/null", "new.txt"}, {"new.txt"}, true},
    };
    for (const Case& c : cases) {
#ifndef KORVANE_TEST_PICTURES
        if (c.pictures)
            continue;
#endif
        SCOPED_TRACE(c.name);
        TempDir dir;
        fs::copy_file(exampleFile, dir.path() / "d.txt");
        writeBytes(dir.file("r.txt"), "an earlier report\r\n");
        fs::create_directory(dir.path() / "sub");
        fs::create_symlink("d.txt", dir.path() / "link.txt");
        // Links with a picture's ending: a picture name must have one.
        fs::create_symlink("d.txt", dir.path() / "data.bmp");
        fs::create_symlink("r.txt", dir.path() / "report.png");
        fs::create_hard_link(dir.path() / "d.txt", dir.path() / "hard.txt");
        ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
        const std::string& message = c.message;
        auto before = snapshot(dir.path());

        // A hanging run ends after a while instead of stopping the suite.
        const Outcome run = testing::runShell("cd " + quoted(dir.path().string()) + " && timeout 60 " +
                                                testing::batchCommand() + " " + c.arguments + " 2>&1");
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_NE(run.output.find(message), std::string::npos) << run.output;
        std::string savedLines;
        for (const std::string& name : c.saved)
            savedLines += name + " was saved.\n";
        std::string printed;
        for (std::size_t at = 0, end; (end = run.output.find('\n', at)) != std::string::npos; at = end + 1)
            if (end >= 11 && run.output.compare(end - 11, 11, " was saved.") == 0)
                printed += run.output.substr(at, end + 1 - at);
        EXPECT_EQ(printed, savedLines);

        auto after = snapshot(dir.path());
        for (const std::string& name : c.written) {
            EXPECT_TRUE(after.erase(name)) << name;
            before.erase(name);
        }
        EXPECT_EQ(after, before);
        EXPECT_TRUE(fs::is_character_file("/dev/null"));
    }
}

// A small tmpfs over a folder while it lives, where the system lets this process mount one.
class SmallDisk {
public:
    explicit SmallDisk(const fs::path& folder) : folder_(folder)
    {
        fs::create_directory(folder_);
        mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=64k") == 0;
    }
    ~SmallDisk()
    {
        if (mounted_)
            ::umount(folder_.c_str());
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return mounted_; }

private:
    fs::path folder_;
    bool mounted_ = false;
};

TEST(KorvaneBatchFiles, AFailedWriteLeavesTheEarlierReportAsItWas)
{
    TempDir dir;
    const std::string data = dir.file("d.txt");
    writeBytes(data, manyObservations(20000)); // a report of about 400 kB
    const SmallDisk disk(dir.path() / "small");
    struct Case {
        const char* name;
        std::string folder;
        std::string limit; // shell words before the program
        std::string reason;
    };
    std::vector<Case> cases = {
        {"file size limit", dir.path().string(), "ulimit -f 64;", "File too large"},
    };
    if (disk.mounted())
        cases.push_back({"full disk", dir.file("small"), "", "No space left on device"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string report = c.folder + "/r.txt";
        writeBytes(report, "an earlier report\r\n");
        const Outcome run = testing::runShell(c.limit + " " + testing::batchCommand() + " " +
                                                quoted(data) + " " + quoted(report) + " 2>&1");
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find("cannot write the report file " + report + ": " + c.reason),
                  std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("was saved"), std::string::npos) << run.output;
        EXPECT_EQ(readBytes(report), "an earlier report\r\n");
        EXPECT_TRUE(hiddenFiles(c.folder).empty());
    }
#ifdef KORVANE_TEST_PICTURES
    if (!disk.mounted())
        return;
    // A picture of 1.8 MB on the small disk: the reason is the system's, not "Unknown error".
    const std::string picture = dir.file("small/mu.bmp");
    writeBytes(picture, "an earlier picture");
    const Outcome run = testing::runBatch("--mu-picture " + quoted(picture) + " " + quoted(exampleFile) +
                                          " " + quoted(dir.file("r.txt")));
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("Cannot write the picture " + picture + ": No space left on device"),
              std::string::npos) << run.output;
    EXPECT_EQ(run.output.find(picture + " was saved."), std::string::npos) << run.output;
    EXPECT_EQ(readBytes(picture), "an earlier picture");
    EXPECT_EQ(snapshot(dir.path() / "small").size(), 2u); // r.txt and mu.bmp: no temporary file
#endif
}

TEST(KorvaneBatchFiles, SigtermDuringARunLeavesTheEarlierReportAsItWas)
{
    TempDir dir;
    const std::string data = dir.file("d.txt");
    writeBytes(data, manyObservations(2'000'000)); // long enough to be caught mid-run
    const std::string report = dir.file("r.txt");
    writeBytes(report, "an earlier report\r\n");
    const std::string log = dir.file("log");

    const pid_t pid = testing::startBatch(quoted(data) + " " + quoted(report), log);
    ASSERT_GT(pid, 0);
    // The temporary report exists once the data are read; then the run is in the middle.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (hiddenFiles(dir.path()).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);

    ASSERT_TRUE(WIFSIGNALED(status)) << readBytes(log);
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_EQ(readBytes(log), "korvane-batch: stopped by SIGTERM; the report " + report + " was not changed\n");
    EXPECT_EQ(readBytes(report), "an earlier report\r\n");
    EXPECT_TRUE(hiddenFiles(dir.path()).empty());
}

TEST(KorvaneBatchFiles, TwoRunsOnOneReportLeaveOneCompleteReport)
{
    TempDir dir;
    const std::string dataA = dir.file("a.txt");
    const std::string dataB = dir.file("b.txt");
    writeBytes(dataA, manyObservations(200'000, 1));
    writeBytes(dataB, manyObservations(200'000, 2));
    // Each report alone, to compare with.
    for (const auto& [data, alone] : {std::pair{dataA, dir.file("a-alone.txt")},
                                      std::pair{dataB, dir.file("b-alone.txt")}})
        ASSERT_EQ(testing::runBatch(quoted(data) + " " + quoted(alone)).status, 0);
    const std::string reportA = readBytes(dir.file("a-alone.txt"));
    const std::string reportB = readBytes(dir.file("b-alone.txt"));

    const std::string report = dir.file("r.txt");
    for (int round = 0; round < 3; ++round) {
        const pid_t a = testing::startBatch(quoted(dataA) + " " + quoted(report), dir.file("a.log"));
        const pid_t b = testing::startBatch(quoted(dataB) + " " + quoted(report), dir.file("b.log"));
        ASSERT_GT(a, 0);
        ASSERT_GT(b, 0);
        int status = 0;
        ::waitpid(a, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readBytes(dir.file("a.log"));
        ::waitpid(b, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readBytes(dir.file("b.log"));
        const std::string left = readBytes(report);
        EXPECT_TRUE(left == reportA || left == reportB) << left.size() << " bytes";
        EXPECT_TRUE(hiddenFiles(dir.path()).empty());
    }
}

} // namespace
} // namespace Korvane
