#pragma once

#include <QFont>
#include <QRect>
#include <QSize>
#include <QStringList>

class QLabel;
class QWidget;

namespace Korvane {

// A font's character cell as font-based automatic scaling measures it: the average
// advance of the 52 Latin letters, rounded to whole pixels, by the font's line height.
QSize fontCell(const QFont& font);

// Maps a layout designed for one character cell onto a window whose font has another.
class FormScale {
public:
    FormScale(const QFont& windowFont, QSize designCell);

    double x() const noexcept { return x_; }
    double y() const noexcept { return y_; }
    QRect rect(int left, int top, int width, int height) const;
    QSize size(int width, int height) const;

private:
    double x_;
    double y_;
};

// The family asked for by name, then installed Japanese fonts, so that Japanese text
// shows as glyphs where the named family is missing.
QFont japaneseFont(const QString& family, int pointSize);
const QStringList& japaneseFallbackFamilies();

// A label sizes itself to its text, keeping its top left corner.
void fitToText(QLabel& label);

} // namespace Korvane
