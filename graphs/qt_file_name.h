#pragma once

#include <QString>

#include <string>

namespace Korvane {

// The bytes by which the system knows a file that Qt names, such as a dialog's answer.
std::string systemFileName(const QString& name);

// The name by which Qt reaches the file with these bytes. Qt speaks UTF-8 to the system,
// so other bytes (a name such as "p\xE9.bmp" from a Latin-1 shell) have no such name:
// throws std::runtime_error then, rather than let Qt reach a file of another name.
QString qtFileName(const std::string& path);

} // namespace Korvane
