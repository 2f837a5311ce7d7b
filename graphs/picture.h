#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Korvane {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};
inline constexpr Rgb black{0, 0, 0};
inline constexpr Rgb white{255, 255, 255};

struct Pen {
    Rgb color;
    int width = 1;
    friend bool operator==(const Pen&, const Pen&) = default;
};

struct PointI {
    int x = 0, y = 0;
    friend bool operator==(const PointI&, const PointI&) = default;
};

// A font asked for by family name, with its em size in pixels.
struct FontSpec {
    std::string family;
    int emPixels = 0;
    friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

// What a graph needs of a picture of width() x height() pixels. Lines are unsmoothed.
class Picture {
public:
    virtual ~Picture() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual void fillRect(int x, int y, int w, int h, Rgb color) = 0;
    virtual void drawRect(const Pen& pen, int x, int y, int w, int h) = 0;
    virtual void drawLine(const Pen& pen, PointI from, PointI to) = 0;
    virtual void drawLines(const Pen& pen, std::span<const PointI> points) = 0;
    // Width of a UTF-8 text in the font, as the drawing facility measures it.
    virtual double textWidth(std::string_view text, const FontSpec& font) = 0;
    // Draws a UTF-8 text with its top left corner at (x, y).
    virtual void drawText(std::string_view text, const FontSpec& font, Rgb color, float x,
                          float y) = 0;
};

} // namespace Korvane
