#pragma once

#include <QString>

#include <initializer_list>

namespace Korvane {

// A translated pattern (translate("... %1 ...")) with %1 … %9 replaced, as a window shows it.
QString windowMessage(const char* pattern, std::initializer_list<QString> args = {});

} // namespace Korvane
