#pragma once

#include <QString>

#include <string>

namespace Korvane {

// The bytes by which the system knows a file that Qt names, such as a dialog's answer.
std::string systemFileName(const QString& name);

} // namespace Korvane
