#pragma once

#include <span>
#include <string>
#include <string_view>

namespace Korvane {

// What the desktop program is asked on its command line: `korvane [FILE]`, or the help or
// the version. The toolkit's own options are taken out by the toolkit before the rest is read.
struct DesktopCommand {
    enum class Action { run, help, version, usageError };
    Action action = Action::run;
    std::string dataFile; // empty: GO asks for one as always
    std::string error;    // for usageError
};

// Only the help and the version: they are answered before the toolkit starts, so that
// they need no display.
DesktopCommand::Action earlyDesktopAction(std::span<const std::string_view> args);

// Whether the toolkit has a display to open windows on: DISPLAY or WAYLAND_DISPLAY, or a
// platform chosen by QT_QPA_PLATFORM or -platform. Without one it would abort with advice
// to reinstall the program.
bool displayNamed(std::span<const std::string_view> args);

// The arguments after the program name, once the toolkit has taken its own.
DesktopCommand parseDesktopCommandLine(std::span<const std::string_view> args);

std::string desktopUsageText();
std::string desktopVersionText();
// The line that follows a usage error, as other command-line tools give it.
std::string desktopUsageHint();

} // namespace Korvane
