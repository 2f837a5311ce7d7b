#pragma once

#include "files/output_file.h"

#include <QByteArray>

#include <functional>
#include <optional>
#include <string>

class QIODevice;

namespace Korvane {

// A picture made for the file at path, named by exactly those bytes, and put in place only by
// publish(). render() puts the picture into the device it is given (false, or a
// std::runtime_error: the picture could not be made). A regular file, or a path where none
// exists, gets the bytes at once, through an OutputFile: a temporary file beside it, on the
// disk when the constructor returns, which publish() renames over the old picture (its
// permissions kept, a link kept a link); one never published, or interrupted, is removed. A
// device or a FIFO gets the bytes in place, in publish(); a FIFO that no program reads from
// is refused then. Whatever fails is reported by publish().
class PendingPictureFile {
public:
    PendingPictureFile(std::string path, const std::function<bool(QIODevice&)>& render);

    // Throws std::runtime_error "Cannot write the picture PATH: reason".
    void publish();

private:
    std::string path_;
    std::optional<OutputFile> file_; // a regular or new file, written
    QByteArray inPlaceBytes_;        // for a device or FIFO
    std::string failure_;
};

// A PendingPictureFile published at once.
void writePictureFile(const std::string& path, const std::function<bool(QIODevice&)>& render);

} // namespace Korvane
