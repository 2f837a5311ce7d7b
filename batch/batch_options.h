#pragma once

#include "summary/posterior_questions.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Korvane::batch {

inline constexpr int maxChains = 64;
inline constexpr int maxThreads = 1024;

struct BatchOptions {
    std::string dataFile;
    std::string reportFile;
    std::string muPicture;  // empty: none
    std::string sgmPicture; // empty: none
    int pictureWidth = 1000;
    int pictureHeight = 600;
    std::string summaryFile; // empty: none; "-": standard output
    std::string drawsFile;   // empty: none; "-": standard output
    int chains = 1;          // main runs, the report's first among them
    bool quiet = false;      // no progress line
    int threads = 0;         // at most this many threads; 0: the CPUs available
    PosteriorQuestions questions; // --reference, --rope, --limits
    bool table = false;           // the summary as a table on standard output
};

struct CommandLine {
    enum class Action { run, help, version, usageError };
    Action action = Action::usageError;
    BatchOptions options;
    std::string error; // for usageError
    std::vector<std::string> warnings; // options that will have no effect; the run goes on
};

// Reads the arguments after the program name.
CommandLine parseCommandLine(std::span<const std::string_view> args);

std::string usageText();

// What a usage error prints: the error and one line that points at --help, as the GNU tools
// do, rather than the whole usage text, which would push the error out of sight.
std::string usageErrorText(std::string_view error);

// "korvane-batch " and the version, as --version prints it.
std::string versionText();

} // namespace Korvane::batch
