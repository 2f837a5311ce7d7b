#pragma once

// Runs the korvane-batch program as a user would.
#include <cstdio>
#include <spawn.h>
#include <string>
#include <sys/wait.h>

namespace Korvane::testing {

struct Outcome {
    int status = -1;
    std::string output; // stdout and stderr together
};

// The program under settings whose numbers read "." and ",", as the expected texts do.
inline std::string batchCommand()
{
    // LANGUAGE would choose the messages even under C.UTF-8, as gettext reads it.
    return "env -u LANGUAGE LC_ALL=C.UTF-8 " + std::string(KORVANE_BINARY_DIR) + "/batch/korvane-batch";
}

inline std::string quoted(const std::string& path)
{
    return "'" + path + "'";
}

// Runs a shell command line and waits for it; stderr goes to stdout where the caller says so.
inline Outcome runShell(const std::string& command)
{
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

// Runs the program with the arguments (shell words) and waits for it.
inline Outcome runBatch(const std::string& arguments)
{
    return runShell(batchCommand() + " " + arguments + " 2>&1");
}

struct SplitOutcome {
    int status = -1;
    std::string out;
    std::string err;
};

// The program with its standard output and standard error apart; standard error passes
// through the file `errFile`.
inline SplitOutcome runBatchSplit(const std::string& arguments, const std::string& errFile)
{
    const Outcome run = runShell(batchCommand() + " " + arguments + " 2>" + quoted(errFile));
    std::string err;
    if (FILE* f = std::fopen(errFile.c_str(), "rb")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
            err.append(buffer, n);
        std::fclose(f);
    }
    return {run.status, run.output, err};
}

// Starts the program with the arguments (shell words), its stdout and stderr going to the
// file `log`, after the shell commands `shellFirst` (a ulimit); returns its process id, or -1.
// The caller waits for it.
inline pid_t startBatch(const std::string& arguments, const std::string& log,
                        const std::string& shellFirst = "")
{
    const std::string command = shellFirst + "exec " + batchCommand() + " " + arguments + " >" + quoted(log) + " 2>&1";
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
        return -1;
    return pid;
}

} // namespace Korvane::testing
