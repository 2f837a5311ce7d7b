#pragma once

#include "graphs/picture.h"

#include <string>
#include <vector>

class QPainter;

namespace Korvane {

// A picture drawn through a QPainter that is already active on its device: an image, an SVG
// generator or a PDF page of width x height pixels. Lines are unsmoothed and texts are drawn
// as text, so that vector devices keep both. Texts are measured as on a 96 dpi image, so that
// every device places them where the bitmap does. Fonts need a QGuiApplication.
class PainterPicture : public Picture {
public:
    PainterPicture(QPainter& painter, int width, int height);

    int width() const override { return width_; }
    int height() const override { return height_; }
    void fillRect(int x, int y, int w, int h, Rgb color) override;
    void drawRect(const Pen& pen, int x, int y, int w, int h) override;
    void drawLine(const Pen& pen, PointI from, PointI to) override;
    void drawLines(const Pen& pen, std::span<const PointI> points) override;
    double textWidth(std::string_view text, const FontSpec& font) override;
    void drawText(std::string_view text, const FontSpec& font, Rgb color, float x,
                  float y) override;

private:
    QPainter& painter_;
    int width_;
    int height_;
};

// The families that pictures' texts are drawn in, the first one found of them.
std::vector<std::string> pictureFontFamilies();

// Finds the fonts that pictures use, so that the first picture does not wait for the font
// database; needs a QGuiApplication.
void preparePictureFonts();

// True when the font that pictures use can be loaded from its file and has glyphs for their
// texts; without one, Qt draws every text as boxes. Needs a QGuiApplication.
bool pictureFontLoads();

} // namespace Korvane
