#pragma once

#include <functional>
#include <string>

class QIODevice;

namespace Korvane {

// Writes the picture that render() puts into the device it is given (false: the picture
// could not be encoded) to the file at path. A regular file, or a path where none
// exists, gets the bytes through a QSaveFile: the file appears, or replaces the old one
// (its permissions kept, a link kept a link), only when complete. A device or a FIFO is
// written in place; a FIFO that no program reads from is refused at once. A name that Qt
// cannot hold byte for byte (one that is not UTF-8) is refused. Throws
// std::runtime_error "Cannot write the picture PATH: reason".
void writePictureFile(const std::string& path, const std::function<bool(QIODevice&)>& render);

} // namespace Korvane
