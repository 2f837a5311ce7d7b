#pragma once

#include <functional>
#include <string>

class QIODevice;

namespace Korvane {

// Saves the picture that render() puts into the device it is given (false, or a
// std::runtime_error: the picture could not be made) to the file at path, named by exactly
// those bytes, in large writes. A regular file, or a path where none exists, gets the bytes
// through an OutputFile: the file appears, or replaces the old one (its permissions kept, a
// link kept a link), only when complete, and an interrupted one is removed. A device or a
// FIFO is written in place; a FIFO that no program reads from is refused at once. Throws std::runtime_error "Cannot write the picture PATH: reason".
void savePicture(const std::string& path, const std::function<bool(QIODevice&)>& render);

} // namespace Korvane
