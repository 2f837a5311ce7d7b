#pragma once

#include "graphs/picture.h"
#include "graphs/picture_format.h"

#include <QByteArray>
#include <QImage>

#include <functional>
#include <string>

class QIODevice;

namespace Korvane {

// Draws everything a picture shows, on any device.
using PaintPicture = std::function<void(Picture&)>;

// The painting as a 32-bit image of width x height pixels that starts transparent (black
// for a format without alpha). Throws std::runtime_error when the image cannot be made.
QImage paintImage(int width, int height, const PaintPicture& paint,
                  QImage::Format format = QImage::Format_ARGB32);

// Paints a picture of width x height pixels into `device`, which is open for writing: BMP and
// PNG as a bitmap, SVG and PDF as vector pictures of that size at 96 dpi, with lines as lines
// and texts as text, the PDF on one page. Throws std::runtime_error with the reason when the
// picture cannot be made or encoded.
void renderPicture(QIODevice& device, PictureFormat format, int width, int height,
                   const PaintPicture& paint);

// renderPicture into memory: the bytes of the picture file.
QByteArray encodePicture(PictureFormat format, int width, int height, const PaintPicture& paint);

// renderPicture into the file at `path`, which appears only when complete. Throws
// std::runtime_error naming the path and the reason when it cannot be written.
void savePicture(const std::string& path, PictureFormat format, int width, int height,
                 const PaintPicture& paint);

} // namespace Korvane
