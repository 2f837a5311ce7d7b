/*
 * Turns the desktop program's arguments into one action and supplies the texts that go with it.
 * The scan for help and version stands apart because main runs it before the toolkit exists; the
 * full parse starts with the same scan, so both agree on the same arguments. Nothing here prints
 * or exits: the caller acts on what is returned.
 */
#include "app/command_line.h"

#include "common/message_text.h"
#include "common/version.h"

#include <algorithm>
#include <cstdlib>

namespace Korvane {

DesktopCommand::Action earlyDesktopAction(std::span<const std::string_view> args)
{
    // Only what precedes "--" can be an option: "korvane -- --help" gives run, and the parse then
    // takes "--help" as the data file.
    const auto end = std::find(args.begin(), args.end(), "--");
    // Help is looked for first, so it wins over "--version" in either order.
    if (std::find(args.begin(), end, "--help") != end || std::find(args.begin(), end, "-h") != end)
        return DesktopCommand::Action::help;
    if (std::find(args.begin(), end, "--version") != end)
        return DesktopCommand::Action::version;
    return DesktopCommand::Action::run;
}

bool displayNamed(std::span<const std::string_view> args)
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        // A variable set to an empty string counts as not set.
        if (value != nullptr && *value != '\0')
            return true;
    }
    return std::any_of(args.begin(), args.end(), [](std::string_view arg) {
        return arg == "-platform" || arg == "--platform" || arg.starts_with("-platform=") ||
               arg.starts_with("--platform=");
    });
}

DesktopCommand parseDesktopCommandLine(std::span<const std::string_view> args)
{
    DesktopCommand command;
    command.action = earlyDesktopAction(args);
    // Help or version anywhere before "--" also beats a usage error: "--bogus --help" shows the
    // help.
    if (command.action != DesktopCommand::Action::run)
        return command;
    bool options = true;
    for (const std::string_view arg : args) {
        if (options && arg == "--") {
            options = false;
            continue;
        }
        // A lone "-" fails the length test and is taken as a file name.
        if (options && arg.size() > 1 && arg.front() == '-') {
            command.action = DesktopCommand::Action::usageError;
            command.error = fillMessage(translate("unknown option %1"), {arg});
            return command;
        }
        // An empty dataFile means none so far, so "" followed by "a.txt" is accepted and gives
        // "a.txt".
        if (!command.dataFile.empty()) {
            command.action = DesktopCommand::Action::usageError;
            command.error = translate("one data file at most");
            command.dataFile.clear();
            return command;
        }
        // An empty name is no file: the dialog asks as always.
        command.dataFile = arg;
    }
    return command;
}

std::string desktopUsageText()
{
    return translate("Usage: korvane [FILE]\n"
                     "\n"
                     "Estimates the mean (mu) and standard deviation (sgm) of a normal variable in a\n"
                     "window: GO asks for the data file and the report file, runs the analysis and\n"
                     "shows both posterior densities. With FILE, the data file dialog opens at once\n"
                     "with FILE chosen.\n"
                     "\n"
                     "  --version   show the version\n"
                     "  --help      show this text\n"
                     "\n"
                     "The toolkit's own options, such as -platform, are accepted too. Without\n"
                     "windows, korvane-batch runs the same analysis.\n");
}

std::string desktopVersionText()
{
    return "korvane " + std::string(version) + "\n";
}

// Carries its own newline, as main prints it last and adds none.
std::string desktopUsageHint()
{
    return translate("Try 'korvane --help' for more information.\n");
}

} // namespace Korvane
