// A signal taken at any moment, even while other threads make temporary files or when the
// stack has overflowed, removes every temporary file and says so.
#include "analysis/report_writer.h"
#include "common/alternate_signal_stack.h"
#include "files/fatal_signals.h"
#include "files/output_file.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace Korvane {
namespace {

using testing::TempDir;
using testing::writeBytes;

// The iterator leaves out "." and "..", so an empty folder gives 0. Each name that starts with a
// dot adds 1, since the bool converts to a number.
std::size_t hiddenFileCount(const std::filesystem::path& folder)
{
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        count += entry.path().filename().string().starts_with('.');
    return count;
}

// Makes, publishes and discards temporary files as fast as it can, until the end.
void churn(const std::string& folder, int id, std::atomic<int>& made)
{
    // The file is destroyed at the end of each pass. With an even i it was published before that,
    // with an odd i it is dropped, so a signal can fall into the creation, the publishing or the
    // removal.
    for (int i = 0;; ++i) {
        OutputFile file(folder + "/p" + std::to_string(id) + ".bmp");
        if (::write(file.descriptor(), "x", 1) != 1)
            return;
        if (i % 2 == 0)
            file.publish();
        made.fetch_add(1);
    }
}

TEST(FatalSignals, NoTemporaryFileMadeBySeveralThreadsOutlivesASignal)
{
    TempDir dir;
    const std::string folder = dir.path().string();
    // The signal is sent later in each round: after 10 files in round 0, after 205 in round 39.
    // Even rounds take SIGTERM, odd ones SIGHUP.
    for (int round = 0; round < 40; ++round) {
        // The block runs in a child process, so the handlers and threads never touch the test
        // runner. The pattern is matched against what the child wrote to stderr.
        EXPECT_EXIT(
            {
                installFatalSignalHandlers("korvane-batch", false);
                nameReportForSignals(folder + "/r.txt");
                std::atomic<int> made{0};
                std::vector<std::jthread> threads;
                for (int id = 0; id < 4; ++id)
                    threads.emplace_back([&, id] { churn(folder, id, made); });
                while (made.load() < 10 + round * 5)
                    std::this_thread::yield();
                ::kill(::getpid(), round % 2 == 0 ? SIGTERM : SIGHUP);
                for (;;)
                    ::pause();
            },
            ::testing::KilledBySignal(round % 2 == 0 ? SIGTERM : SIGHUP),
            "korvane-batch: stopped by SIG(TERM|HUP); the report .*/r.txt was not changed\n");
        // Counted once the child is dead. Published files such as p0.bmp may stay, as their names
        // have no leading dot. ASSERT ends the test here because a file left over would be counted
        // again in every later round.
        ASSERT_EQ(hiddenFileCount(dir.path()), 0u) << "round " << round;
    }
}

// A signal that comes while the report is being renamed into place: the message says what
// the report's path holds afterwards, whichever came first.
TEST(FatalSignals, WhatTheMessageSaysOfTheReportIsWhatItsPathHolds)
{
    TempDir dir;
    const std::string report = dir.file("r.txt");
    const std::string log = dir.file("log");
    const std::string unchanged = "; the report " + report + " was not changed\n";
    const std::string published =
        "; the report " + report + " holds the complete analysis, but graph blocks or pictures may be missing\n";
    int saidUnchanged = 0;
    int saidPublished = 0;
    for (int round = 0; round < 60; ++round) {
        writeBytes(report, "an earlier report\r\n");
        // Which content the report must hold depends on the message, so the message has to be read
        // back. A plain fork lets the child send its stderr to the log for that.
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // All rounds share one log; O_TRUNC drops the message of the round before.
            const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(fd, STDERR_FILENO);
            installFatalSignalHandlers("korvane-batch", false);
            std::atomic<bool> go{false};
            std::thread writer([&] {
                ReportWriter out(report, RegionalSymbols::invariant());
                out.writeLine("a new report");
                go.store(true);
                out.publish();
                // The thread must not leave this scope: the destructor of the writer would run
                // before the signal came.
                for (;;)
                    ::pause();
            });
            // The flag is set after the line is written and just before publish(), so the wait
            // below is measured from close to the rename and not from the start of the thread.
            while (!go.load())
                std::this_thread::yield();
            // From before the rename to well after it.
            const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(round * 50);
            // The wait grows by 50 microseconds a round, from 0 in round 0 to 2950 in round 59.
            while (std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
            ::kill(::getpid(), SIGTERM);
            for (;;)
                ::pause();
        }
        int status = 0;
        // Both files are read only after the child has ended, when nothing can change them any
        // more.
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status));
        const std::string said = testing::readBytes(log);
        const std::string held = testing::readBytes(report);
        if (said == "korvane-batch: stopped by SIGTERM" + unchanged) {
            EXPECT_EQ(held, "an earlier report\r\n") << "round " << round;
            ++saidUnchanged;
        } else {
            EXPECT_EQ(said, "korvane-batch: stopped by SIGTERM" + published) << "round " << round;
            EXPECT_EQ(held, "a new report\r\n") << "round " << round;
            ++saidPublished;
        }
        EXPECT_EQ(hiddenFileCount(dir.path()), 0u) << "round " << round;
    }
    // Both outcomes came up, or the case did not test the moment it is about.
    EXPECT_GT(saidUnchanged, 0);
    EXPECT_GT(saidPublished, 0);
}

#ifndef __SANITIZE_ADDRESS__ // the sanitizer takes a stack overflow itself
// Being volatile, it is read anew at each call, so the compiler cannot work out how the recursion
// ends.
volatile int deepest = 1 << 30; // never reached: the stack ends first

// Adding frame[0] after the inner call keeps this from being a tail call that reuses its frame.
// Each level takes at least 512 bytes, so a stack of 8 MiB is used up in fewer than 16384 calls.
int overflow(int depth)
{
    volatile char frame[512];
    frame[depth % sizeof frame] = static_cast<char>(depth);
    return depth < deepest ? overflow(depth + 1) + frame[0] : 0;
}

TEST(FatalSignals, AStackOverflowOnAnyThreadRemovesTheTemporaryFiles)
{
    TempDir dir;
    const std::string report = dir.file("r.txt");
    writeBytes(report, "an earlier report\r\n");
    for (const bool onMainThread : {true, false}) {
        SCOPED_TRACE(onMainThread ? "main thread" : "analysis thread");
        EXPECT_EXIT(
            {
                installFatalSignalHandlers("korvane-batch", false);
                nameReportForSignals(report);
                OutputFile file(report);
                if (onMainThread) {
                    overflow(0);
                } else {
                    std::thread analysis([] {
                        // The handler cannot run on a stack that is used up. An alternate signal
                        // stack belongs to a single thread, so this one has to set up its own
                        // before it overflows.
                        useAlternateSignalStack();
                        overflow(0);
                    });
                    analysis.join();
                }
            },
            ::testing::KilledBySignal(SIGSEGV),
            "korvane-batch: failed with SIGSEGV; the report .*/r.txt was not changed\n");
        EXPECT_EQ(hiddenFileCount(dir.path()), 0u);
        EXPECT_EQ(testing::readBytes(report), "an earlier report\r\n");
    }
}
#endif

} // namespace
} // namespace Korvane
