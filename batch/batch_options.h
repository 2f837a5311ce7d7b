#pragma once

#include <span>
#include <string>
#include <string_view>

namespace Korvane::batch {

struct BatchOptions {
    std::string dataFile;
    std::string reportFile;
    std::string muPicture;  // empty: none
    std::string sgmPicture; // empty: none
    int pictureWidth = 1000;
    int pictureHeight = 600;
};

struct CommandLine {
    enum class Action { run, help, version, usageError };
    Action action = Action::usageError;
    BatchOptions options;
    std::string error; // for usageError
};

// Reads the arguments after the program name.
CommandLine parseCommandLine(std::span<const std::string_view> args);

std::string usageText();

// The line that --version prints: the program's name and version.
std::string versionText();

} // namespace Korvane::batch
