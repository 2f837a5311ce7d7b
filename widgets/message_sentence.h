#pragma once

#include <QString>

namespace Korvane {

// A message of the core ("cannot create the report file r.txt: Permission denied") as a
// sentence of its own, with its first letter capitalised and the end that the user's
// language gives a sentence: it names the file and the reason already, so nothing is put
// before it.
QString messageSentence(const char* message);

} // namespace Korvane
