// Whatever becomes of the pictures, korvane-batch publishes the complete report, leaves no
// temporary file and says why a picture is missing; it loads nothing from the working folder.
#include "batch_program.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace Korvane {
namespace {

#ifdef KORVANE_TEST_PICTURES

namespace fs = std::filesystem;
using testing::hiddenFiles;
using testing::Outcome;
using testing::quoted;
using testing::readBytes;
using testing::TempDir;

const std::string exampleFile = std::string(KORVANE_SOURCE_DIR) + "/examples/sample-data.txt";
const std::string builtBatch = std::string(KORVANE_BINARY_DIR) + "/batch/korvane-batch";
const std::string builtPainter = std::string(KORVANE_BINARY_DIR) + "/batch/korvane-paint";

// The pinned report of the example file, for its copy at `data`.
std::string pinnedReport(const fs::path& data)
{
    std::string expected = readBytes(std::string(KORVANE_SOURCE_DIR) + "/tests/batch/sample-data-report.txt");
    const std::string placeholder = "@DATA_FILE@";
    expected.replace(expected.find(placeholder), placeholder.size(), fs::canonical(data).string());
    return expected;
}

// A copy of the program with a copy of its painting program beside it, which `damage` may
// change or remove.
std::string programWithPainter(const fs::path& folder, const std::function<void(const fs::path&)>& damage)
{
    fs::create_directory(folder);
    fs::copy_file(builtBatch, folder / "korvane-batch");
    fs::copy_file(builtPainter, folder / "korvane-paint");
    damage(folder / "korvane-paint");
    return (folder / "korvane-batch").string();
}

void overwrite(const fs::path& file, std::uintmax_t at, const std::string& bytes)
{
    std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
    stream.seekp(static_cast<std::streamoff>(at));
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The offset and size of a section, as readelf tells them.
std::pair<std::uintmax_t, std::uintmax_t> section(const fs::path& file, const std::string& name)
{
    const Outcome run = testing::runShell("readelf -SW " + quoted(file.string()) +
                                          " | sed 's/^ *\\[ *[0-9]*\\]//' | awk '$1 == \"" + name +
                                          "\" { print $4, $5 }'");
    std::istringstream fields(run.output);
    std::uintmax_t offset = 0;
    std::uintmax_t size = 0;
    fields >> std::hex >> offset >> size;
    return {offset, size};
}

// The first child process of `pid`, once it has one: the painting process.
pid_t firstChild(pid_t pid)
{
    const std::string children = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children";
    for (int i = 0; i < 500; ++i) {
        std::ifstream list(children);
        pid_t child = 0;
        if (list >> child)
            return child;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

TEST(KorvaneBatchPictures, NothingThePicturesDoCostsTheReport)
{
    struct Case {
        const char* name;
        std::string before; // shell words before the program
        std::function<void(const fs::path&)> damage; // of a copy of the painting program, when set
        int signal = 0;      // sent to the painting process once it runs
        std::string message; // in "Cannot write the picture m.png: …"; empty: it may be saved
        std::string size = "1000x600";
    };
    const auto missing = [](const fs::path& painter) { fs::remove(painter); };
    const auto notExecutable = [](const fs::path& painter) {
        fs::permissions(painter, fs::perms::owner_read | fs::perms::owner_write);
    };
    const auto cut = [](const fs::path& painter) { fs::resize_file(painter, fs::file_size(painter) / 2); };
    const auto otherMachine = [](const fs::path& painter) { overwrite(painter, 18, std::string("\xB7\x00", 2)); };
    const auto brokenCode = [](const fs::path& painter) {
        const auto [offset, size] = section(painter, ".text");
        ASSERT_GT(size, 0u);
        overwrite(painter, offset, std::string(size, '\xCC')); // int3: a trap wherever it runs
    };
    const std::string emptyFonts = "FONTCONFIG_FILE=$PWD/fonts.conf ";
    const Case cases[] = {
        {"painting program missing", "", missing, 0, "korvane/korvane-paint is missing"},
        {"painting program not executable", "", notExecutable, 0, "/program/korvane-paint cannot be started: Permission denied"},
        // The system's loader tells how far a file cut short gets.
        {"painting program cut short", "", cut, 0, "Qt could not start: the painting process ended with SIG"},
        {"painting program for another machine", "", otherMachine, 0, "cannot be started: Exec format error"},
        {"painting program whose code traps", "", brokenCode, 0, "Qt could not start: the painting process ended with SIGTRAP"},
        {"stack of 64 KiB", "ulimit -s 64;", nullptr, 0, "Qt could not start: the painting process ended with SIGSEGV"},
        {"no font", "export " + emptyFonts + ";", nullptr, 0, "it cannot be drawn: no font could be loaded for its texts"},
        {"a picture too large for the memory", "ulimit -v 1000000;", nullptr, 0,
         "cannot make a picture of 20000 x 20000 pixels", "20000x20000"},
        {"painting killed (as by the kernel's OOM killer)", "", nullptr, SIGKILL,
         "the painting process ended with SIGKILL", "20000x20000"},
        // Where these fail depends on the machine: whatever happens, the report is complete.
        {"5 descriptors", "ulimit -n 5;", nullptr, 0, ""},
        {"6 descriptors", "ulimit -n 6;", nullptr, 0, ""},
        {"8 descriptors", "ulimit -n 8;", nullptr, 0, ""},
        {"11 descriptors", "ulimit -n 11;", nullptr, 0, ""},
        {"14 descriptors", "ulimit -n 14;", nullptr, 0, ""},
        {"address space of 120 MB", "ulimit -v 120000;", nullptr, 0, ""},
        {"address space of 300 MB", "ulimit -v 300000;", nullptr, 0, ""},
        {"address space of 700 MB", "ulimit -v 700000;", nullptr, 0, ""},
    };
    // What a run without limits paints: a picture saved under a limit must be the same, its
    // texts drawn in the font, not as boxes.
    TempDir reference;
    const Outcome plain = testing::runBatch("--mu-picture " + quoted(reference.file("m.png")) + " " +
                                            quoted(exampleFile) + " " + quoted(reference.file("r.txt")));
    ASSERT_EQ(plain.status, 0) << plain.output;
    const std::string picture = readBytes(reference.file("m.png"));
    for (const Case& c : cases) {
#ifdef __SANITIZE_ADDRESS__
        // The sanitizers need far more address space and stack, and descriptors of their own.
        if (c.before.starts_with("ulimit"))
            continue;
#endif
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path data = dir.path() / "sample-data.txt";
        fs::copy_file(exampleFile, data);
        testing::writeBytes(dir.file("fonts.conf"), "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n");
        const std::string program = c.damage ? programWithPainter(dir.path() / "program", c.damage) : builtBatch;
        // Descriptors that the test runner leaves open would count against the limits.
        const std::string command = "cd " + quoted(dir.path().string()) +
                                    " && exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&- && " + c.before +
                                    " exec env LC_ALL=C.UTF-8 " + quoted(program) + " --picture-size " + c.size +
                                    " --mu-picture m.png sample-data.txt r.txt";
        Outcome run;
        if (c.signal == 0) {
            run = testing::runShell("timeout 120 sh -c " + quoted(command) + " 2>&1");
        } else {
            // A large picture, so that the painting is still at work when the signal comes.
            const std::string log = dir.file("log.txt");
            const std::string background = command + " >" + quoted(log) + " 2>&1";
            const char* argv[] = {"/bin/sh", "-c", background.c_str(), nullptr};
            pid_t pid = -1;
            ASSERT_EQ(posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(argv), environ), 0);
            const pid_t painter = firstChild(pid);
            EXPECT_GT(painter, 0);
            if (c.signal == SIGKILL)
                std::this_thread::sleep_for(std::chrono::milliseconds(1000));
            if (painter > 0)
                ::kill(painter, c.signal);
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            run.output = readBytes(log);
            fs::remove(log);
        }
        const bool saved = run.output.find("m.png was saved.") != std::string::npos;
        if (c.message.empty() && saved) {
            EXPECT_EQ(run.status, 0) << run.output;
            EXPECT_TRUE(readBytes(dir.file("m.png")) == picture) << "not the picture of a run without limits";
        } else {
            EXPECT_EQ(run.status, 1) << run.output;
            EXPECT_NE(run.output.find("korvane-batch: Cannot write the picture m.png: "), std::string::npos)
                << run.output;
            EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
            EXPECT_FALSE(saved) << run.output;
            EXPECT_FALSE(fs::exists(dir.file("m.png")));
        }
        EXPECT_NE(run.output.find("r.txt was saved.\n"), std::string::npos) << run.output;
        EXPECT_EQ(readBytes(dir.file("r.txt")), pinnedReport(data));
        EXPECT_TRUE(hiddenFiles(dir.path()).empty());
    }
}

// The state letter of a process in /proc, or 0 once it is gone; waits up to two seconds for
// it to be gone (or only a zombie, where `zombieWillDo`).
char stateOnceGone(pid_t pid, bool zombieWillDo)
{
    char state = 0;
    for (int i = 0; i < 200; ++i) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text;
        if (!std::getline(stat, text))
            return 0;
        state = text[text.rfind(')') + 2];
        if (zombieWillDo && state == 'Z')
            return state;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return state;
}

// Whatever ends korvane-batch, its painting process ends with it, stopped or not.
TEST(KorvaneBatchPictures, NoPaintingProcessOutlivesTheRun)
{
    struct Case {
        int toPainter; // first, once it runs; 0: none
        int toBatch;
    };
    const Case cases[] = {
        {0, SIGTERM}, {SIGSTOP, SIGTERM}, {SIGSTOP, SIGINT}, {SIGSTOP, SIGHUP}, {0, SIGKILL}, {SIGSTOP, SIGKILL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(sigabbrev_np(c.toPainter != 0 ? c.toPainter : SIGCONT)) + " then " +
                     sigabbrev_np(c.toBatch));
        TempDir dir;
        fs::copy_file(exampleFile, dir.path() / "d.txt");
        const std::string picture = dir.file("m.png");
        const std::string data = dir.file("d.txt");
        const std::string report = dir.file("r.txt");
        // A large picture, so that the run is still painting when the signals come.
        const char* argv[] = {builtBatch.c_str(), "--quiet", "--picture-size", "20000x20000", "--mu-picture",
                              picture.c_str(), data.c_str(), report.c_str(), nullptr};
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t batch = -1;
        ASSERT_EQ(posix_spawn(&batch, argv[0], &quiet, nullptr, const_cast<char* const*>(argv), environ), 0);
        posix_spawn_file_actions_destroy(&quiet);
        const pid_t painter = firstChild(batch);
        ASSERT_GT(painter, 0);
        // Once it runs its own code: the name is the program's.
        for (int i = 0; i < 500 && readBytes("/proc/" + std::to_string(painter) + "/comm") != "korvane-paint\n"; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (c.toPainter != 0)
            ::kill(painter, c.toPainter);
        ::kill(batch, c.toBatch);
        int status = 0;
        ASSERT_EQ(::waitpid(batch, &status, 0), batch);
        EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == c.toBatch) ||
                    (WIFEXITED(status) && WEXITSTATUS(status) == 128 + c.toBatch))
            << status;
        // A process killed with korvane-batch is reaped by whichever process adopts it.
        const char state = stateOnceGone(painter, c.toBatch == SIGKILL);
        EXPECT_TRUE(state == 0 || (c.toBatch == SIGKILL && state == 'Z')) << "left in state " << state;
        if (c.toBatch != SIGKILL) {
            EXPECT_TRUE(hiddenFiles(dir.path()).empty());
        }
    }
}

// A library under the name of Qt's core in the working folder is never loaded. It is a live
// one: where the loader is told to look in the working folder, its code runs and the picture
// is still saved.
TEST(KorvaneBatchPictures, LoadsNothingFromTheWorkingFolder)
{
    TempDir dir;
    fs::copy_file(exampleFile, dir.path() / "d.txt");
    fs::copy_file(KORVANE_PLANTED_QT_CORE, dir.path() / "libQt6Core.so.6");
    const std::string mark = dir.file("planted-code-ran");
    const std::string run = "cd " + quoted(dir.path().string()) + " && ";
    const std::string arguments = " --mu-picture m.bmp d.txt r.txt 2>&1";

    const Outcome told = testing::runShell(run + "LD_LIBRARY_PATH=. " + testing::batchCommand() + arguments);
    ASSERT_EQ(told.status, 0) << told.output;
    ASSERT_TRUE(fs::exists(mark)) << "the planted library does not show that its code ran";
    fs::remove(mark);

    const Outcome plain = testing::runShell(run + testing::batchCommand() + arguments);
    EXPECT_EQ(plain.status, 0) << plain.output;
    EXPECT_EQ(plain.output, "m.bmp was saved.\nr.txt was saved.\n");
    EXPECT_FALSE(fs::exists(mark));
}

#endif

} // namespace
} // namespace Korvane
