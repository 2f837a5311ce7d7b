#include "graphs/painter_picture.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPoint>
#include <QRawFont>
#include <QString>
#include <QStringList>

#include <iterator>
#include <vector>

namespace Korvane {

namespace {

QColor toQColor(Rgb c) { return QColor(c.r, c.g, c.b); }

QString toQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QPen toQPen(const Pen& pen)
{
    return QPen(toQColor(pen.color), pen.width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
}

// After the asked family: the same Gothic under its other name and the Japanese Gothics
// that free systems ship, so that the texts keep their shape where the first is missing.
constexpr const char* alternativeFamilies[] = {"MS Gothic", "IPAGothic", "IPAexGothic",
                                               "Noto Sans CJK JP", "Noto Sans Mono CJK JP"};
// The family of every picture's texts.
constexpr const char* pictureFamily = "ＭＳ ゴシック";

QFont toQFont(const FontSpec& asked)
{
    QStringList families{toQString(asked.family)};
    for (const char* family : alternativeFamilies)
        families.append(QString::fromUtf8(family));
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(asked.emPixels > 0 ? asked.emPixels : 1);
    return font;
}

// Every device measures with the metrics of a 96 dpi bitmap.
QFontMetricsF bitmapMetrics(const QFont& font)
{
    static const QImage device(1, 1, QImage::Format_ARGB32);
    return QFontMetricsF(font, &device);
}

} // namespace

std::vector<std::string> pictureFontFamilies()
{
    std::vector<std::string> families{pictureFamily};
    families.insert(families.end(), std::begin(alternativeFamilies), std::end(alternativeFamilies));
    return families;
}

void preparePictureFonts()
{
    const QFont font = toQFont(FontSpec{pictureFamily, 23});
    bitmapMetrics(font).horizontalAdvance(QStringLiteral("Mod(mu) = 0.123456789"));
}

bool pictureFontLoads()
{
    // Without a file Qt draws every glyph as a box, from a font with no tables.
    const QRawFont raw = QRawFont::fromFont(toQFont(FontSpec{pictureFamily, 23}));
    if (!raw.isValid() || raw.fontTable("cmap").isEmpty())
        return false;
    const QList<quint32> glyphs =
        raw.glyphIndexesForString(QStringLiteral("Mod(mu) = 0123456789.,[]%CI"));
    return !glyphs.isEmpty() && !glyphs.contains(0u);
}

PainterPicture::PainterPicture(QPainter& painter, int width, int height)
    : painter_(painter), width_(width), height_(height)
{
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setRenderHint(QPainter::TextAntialiasing, false);
}

void PainterPicture::fillRect(int x, int y, int w, int h, Rgb color)
{
    painter_.fillRect(x, y, w, h, toQColor(color));
}

void PainterPicture::drawRect(const Pen& pen, int x, int y, int w, int h)
{
    painter_.setPen(toQPen(pen));
    painter_.setBrush(Qt::NoBrush);
    painter_.drawRect(x, y, w, h);
}

void PainterPicture::drawLine(const Pen& pen, PointI from, PointI to)
{
    painter_.setPen(toQPen(pen));
    painter_.drawLine(from.x, from.y, to.x, to.y);
}

void PainterPicture::drawLines(const Pen& pen, std::span<const PointI> points)
{
    std::vector<QPoint> polyline;
    polyline.reserve(points.size());
    for (const PointI& p : points)
        polyline.emplace_back(p.x, p.y);
    painter_.setPen(toQPen(pen));
    painter_.drawPolyline(polyline.data(), static_cast<int>(polyline.size()));
}

double PainterPicture::textWidth(std::string_view text, const FontSpec& font)
{
    return bitmapMetrics(toQFont(font)).horizontalAdvance(toQString(text));
}

void PainterPicture::drawText(std::string_view text, const FontSpec& font, Rgb color, float x,
                              float y)
{
    const QFont qfont = toQFont(font);
    // By the family actually found: a vector picture names only one, which should be the
    // one whose metrics placed the text.
    QFont found = qfont;
    found.setFamilies({QFontInfo(qfont).family()});
    painter_.setFont(found);
    painter_.setPen(toQColor(color));
    painter_.drawText(QPointF(x, y + bitmapMetrics(qfont).ascent()), toQString(text));
}

} // namespace Korvane
