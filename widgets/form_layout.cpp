/*
 * Scales a form designed in pixels to the window's font. fontCell measures that font, FormScale
 * divides the result by the design's cell to get one factor per axis, and rect and size multiply
 * by those factors.
 */
#include "widgets/form_layout.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QLabel>

#include <cmath>

namespace Korvane {

QSize fontCell(const QFont& font)
{
    static const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    const double width = std::round(QFontMetricsF(font).horizontalAdvance(letters) / 52.0);
    return QSize(static_cast<int>(width), QFontMetrics(font).height());
}

FormScale::FormScale(const QFont& windowFont, QSize designCell)
{
    const QSize cell = fontCell(windowFont);
    // Neither side of designCell may be zero. The cast keeps the fraction: 8 over 6 gives 1.333,
    // not 1.
    x_ = static_cast<double>(cell.width()) / designCell.width();
    y_ = static_cast<double>(cell.height()) / designCell.height();
}

QRect FormScale::rect(int left, int top, int width, int height) const
{
    // Position and extent are rounded separately, halves away from zero: at factor 1.25, left 10
    // and width 10 both become 13, ending at 26 rather than 25.
    return QRect(static_cast<int>(std::lround(left * x_)), static_cast<int>(std::lround(top * y_)),
                 static_cast<int>(std::lround(width * x_)), static_cast<int>(std::lround(height * y_)));
}

QSize FormScale::size(int width, int height) const
{
    return rect(0, 0, width, height).size();
}

const QStringList& japaneseFallbackFamilies()
{
    static const QStringList families{QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic"),
                                      QStringLiteral("Noto Sans CJK JP")};
    return families;
}

QFont japaneseFont(const QString& family, int pointSize)
{
    QFont font;
    font.setFamilies(QStringList{family} + japaneseFallbackFamilies());
    font.setPointSize(pointSize);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

void fitToText(QLabel& label)
{
    label.resize(label.sizeHint());
}

} // namespace Korvane
