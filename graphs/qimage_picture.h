#pragma once

#include "graphs/picture.h"

#include <QImage>

#include <string>

namespace Korvane {

// A picture painted with QPainter into a 32-bit ARGB image, unsmoothed. Needs Qt Gui only
// and runs without a display (QT_QPA_PLATFORM=offscreen), but a QGuiApplication must exist
// before the first text is measured or drawn, because fonts come from the platform.
class QImagePicture : public Picture {
public:
    // A picture of width x height pixels, initially transparent.
    QImagePicture(int width, int height);

    int width() const override;
    int height() const override;
    void fillRect(int x, int y, int w, int h, Rgb color) override;
    void drawRect(const Pen& pen, int x, int y, int w, int h) override;
    void drawLine(const Pen& pen, PointI from, PointI to) override;
    void drawLines(const Pen& pen, std::span<const PointI> points) override;
    double textWidth(std::string_view text, const FontSpec& font) override;
    void drawText(std::string_view text, const FontSpec& font, Rgb color, float x,
                  float y) override;

    const QImage& image() const noexcept { return image_; }

    // Writes the picture as PNG when the path ends in ".png" (any case), else as BMP, as
    // writePictureFile does: complete or not at all, a device in place. Throws
    // std::runtime_error naming the path and the reason when it cannot be written.
    void save(const std::string& path) const;

private:
    QImage image_;
};

} // namespace Korvane
