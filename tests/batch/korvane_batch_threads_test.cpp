#include "batch_program.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sched.h>
#include <string>
#include <vector>

namespace Korvane {
namespace {

using testing::quoted;
using testing::TempDir;

const std::string exampleFile = std::string(KORVANE_SOURCE_DIR) + "/examples/sample-data.txt";

std::vector<int> cpusOfThisProcess()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cpus;
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        for (int c = 0; c < CPU_SETSIZE; ++c) {
            if (CPU_ISSET(c, &set))
                cpus.push_back(c);
        }
    }
    return cpus;
}

// Every piece of parallel work shares one budget: under an affinity mask, the program
// creates no more threads beside its own than the mask has further CPUs, or than --threads
// leaves, whatever the summary and the chains ask for.
TEST(KorvaneBatchThreads, CreatesNoMoreThreadsThanTheBudget)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's runtime must be loaded first, before the preloaded counter";
#endif
    const std::vector<int> cpus = cpusOfThisProcess();
    if (cpus.size() < 2)
        GTEST_SKIP() << "needs two CPUs";
    const std::string two = std::to_string(cpus[0]) + "," + std::to_string(cpus[1]);
    const struct {
        std::string mask;
        std::string options;
        int mostCreated;
    } cases[] = {
        {two, "", 1},
        {two, "--summary s.json", 1},
        {two, "--summary s.json --chains 4 --draws d.csv --rope 52,53 --limits 50,55", 1},
        {two, "--threads 1 --summary s.json --chains 4", 0},
        {"", "--threads 3 --summary s.json --chains 4", 2},
        {"", "--summary s.json --chains 4", static_cast<int>(cpus.size()) - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("mask " + c.mask + ", " + c.options);
        TempDir dir;
        const std::string count = dir.file("count.txt");
        const std::string command =
            "cd " + quoted(dir.path().string()) + " && KORVANE_THREAD_COUNT=" + quoted(count) +
            " LD_PRELOAD=" + quoted(KORVANE_THREAD_COUNTER) + " " +
            (c.mask.empty() ? "" : "taskset -c " + c.mask + " ") + testing::batchCommand() +
            " --quiet " + c.options + " " + quoted(exampleFile) + " r.txt 2>&1";
        const testing::Outcome run = testing::runShell(command);
        ASSERT_EQ(run.status, 0) << run.output;
        std::ifstream in(count);
        int created = -1;
        ASSERT_TRUE(in >> created) << "no count was written";
        EXPECT_LE(created, c.mostCreated);
    }
}

// The thread count changes no byte of the report, the summary or the draws: the graph blocks
// come from the density grid, the summary from the diagnostics, the questions and the store.
TEST(KorvaneBatchThreads, WritesTheSameFilesForAnyThreadCount)
{
    const std::string options = "--quiet --summary s.json --draws d.csv --chains 3 --reference 52 "
                                "--rope 52,53 --limits 50,55";
    std::string first[3];
    for (const std::string threads : {"", "--threads 1", "--threads 2", "--threads 5"}) {
        SCOPED_TRACE("threads: " + threads);
        TempDir dir;
        const testing::Outcome run =
            testing::runShell("cd " + quoted(dir.path().string()) + " && " + testing::batchCommand() +
                              " " + threads + " " + options + " " + quoted(exampleFile) + " r.txt 2>&1");
        ASSERT_EQ(run.status, 0) << run.output;
        const std::string files[3] = {testing::readBytes(dir.file("r.txt")),
                                      testing::readBytes(dir.file("s.json")),
                                      testing::readBytes(dir.file("d.csv"))};
        for (int f = 0; f < 3; ++f) {
            ASSERT_FALSE(files[f].empty());
            if (first[f].empty())
                first[f] = files[f];
            EXPECT_TRUE(files[f] == first[f]) << "file " << f << " differs";
        }
    }
}

} // namespace
} // namespace Korvane
