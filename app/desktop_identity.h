#pragma once

class QGuiApplication;

namespace Korvane {

// The name of the desktop entry and of the icon, which the window manager and the task bar
// match the windows with.
inline constexpr const char* desktopEntryId = "io.github.korvane.Korvane";

// Gives every window of the program the icon and ties the program to its desktop entry.
void applyDesktopIdentity(QGuiApplication& application);

} // namespace Korvane
