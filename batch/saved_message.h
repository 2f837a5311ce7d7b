#pragma once

#include <iosfwd>
#include <string>

namespace Korvane::batch {

// Writes "PATH was saved." on `messages` and makes sure that it got there: when it did not
// (standard output on a full disk), says so on `err` and returns false.
bool tellSaved(std::ostream& messages, std::ostream& err, const std::string& path);

} // namespace Korvane::batch
