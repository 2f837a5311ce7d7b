#pragma once

#include "graphs/picture.h"

#include <string>
#include <vector>

namespace Korvane::test {

// One drawing call on a RecordingPicture, with the arguments it was given.
struct Call {
    enum Kind { fill, rect, line, lines, label } kind = fill;
    Pen pen;
    Rgb color;
    int x = 0, y = 0, w = 0, h = 0;
    std::vector<PointI> points; // the line's two ends, or the connected points
    std::string text;
    FontSpec font;
    float tx = 0, ty = 0;
    double measuredWidth = 0; // what textWidth gave for this text and font
};

// A picture that draws nothing and records every drawing call. Texts measure charWidth
// per byte, so that positions derived from a width are predictable.
class RecordingPicture : public Picture {
public:
    RecordingPicture(int width, int height) : width_(width), height_(height) {}

    std::vector<Call> calls;
    double charWidth = 10.0;

    int width() const override { return width_; }
    int height() const override { return height_; }
    void fillRect(int x, int y, int w, int h, Rgb color) override
    {
        Call& call = record(Call::fill);
        call.color = color;
        call.x = x, call.y = y, call.w = w, call.h = h;
    }
    void drawRect(const Pen& pen, int x, int y, int w, int h) override
    {
        Call& call = record(Call::rect);
        call.pen = pen;
        call.x = x, call.y = y, call.w = w, call.h = h;
    }
    void drawLine(const Pen& pen, PointI from, PointI to) override
    {
        Call& call = record(Call::line);
        call.pen = pen;
        call.points = {from, to};
    }
    void drawLines(const Pen& pen, std::span<const PointI> points) override
    {
        Call& call = record(Call::lines);
        call.pen = pen;
        call.points.assign(points.begin(), points.end());
    }
    double textWidth(std::string_view text, const FontSpec&) override
    {
        return charWidth * static_cast<double>(text.size());
    }
    void drawText(std::string_view text, const FontSpec& font, Rgb color, float x,
                  float y) override
    {
        const double measured = textWidth(text, font);
        Call& call = record(Call::label);
        call.text = text;
        call.font = font;
        call.color = color;
        call.tx = x, call.ty = y;
        call.measuredWidth = measured;
    }

private:
    Call& record(Call::Kind kind)
    {
        calls.emplace_back().kind = kind;
        return calls.back();
    }

    int width_, height_;
};

} // namespace Korvane::test
