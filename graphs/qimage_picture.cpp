/*
 * Draws rectangles, lines and UTF-8 text straight into an ARGB image held in memory, then encodes
 * it as PNG or BMP. Each drawing call opens its own painter on the image and ends it on return, so
 * no pen, brush or font carries over to the next call. Text is measured with the same converted
 * font that draws it.
 */
#include "graphs/qimage_picture.h"

#include "graphs/picture_file.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

namespace Korvane {

namespace {

QColor toQColor(Rgb c) { return QColor(c.r, c.g, c.b); }

// A string_view need not end in a zero byte, so the length goes along with the pointer.
QString toQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Flat caps stop at the end points, where Qt's default square caps would run half a pen width past
// them. Mitred joins keep corners sharp instead of bevelled.
QPen toQPen(const Pen& pen)
{
    return QPen(toQColor(pen.color), pen.width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
}

// The asked family first, then the same Gothic under its other names and the Japanese
// Gothics that free systems ship, so that the texts keep their shape where the first is missing.
QFont toQFont(const FontSpec& asked)
{
    QFont font;
    font.setFamilies({toQString(asked.family), QStringLiteral("MS Gothic"),
                      QStringLiteral("IPAGothic"), QStringLiteral("IPAexGothic"),
                      QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Noto Sans Mono CJK JP")});
    // Qt refuses a pixel size of 0 or less and would keep the font's default size, so such a
    // request becomes 1 pixel.
    font.setPixelSize(asked.emPixels > 0 ? asked.emPixels : 1);
    return font;
}

// A painter with the settings every drawing shares: no antialiasing.
class Painter : public QPainter {
public:
    explicit Painter(QImage& image) : QPainter(&image)
    {
        setRenderHint(QPainter::Antialiasing, false);
        // Text smoothing is on in a new painter, so it has to be switched off explicitly.
        setRenderHint(QPainter::TextAntialiasing, false);
    }
};

bool endsWithPngIgnoringCase(const std::string& path)
{
    return QString::fromStdString(path).endsWith(QStringLiteral(".png"), Qt::CaseInsensitive);
}

} // namespace

QImagePicture::QImagePicture(int width, int height)
    : image_(width, height, QImage::Format_ARGB32)
{
    // QImage reports a zero, negative or unallocatable size by being null, not by throwing.
    if (image_.isNull())
        throw std::runtime_error("Cannot make a picture of " + std::to_string(width) + " x " +
                                 std::to_string(height) + " pixels.");
    // The pixels of a new QImage are uninitialised until they are filled.
    image_.fill(Qt::transparent);
}

int QImagePicture::width() const { return image_.width(); }

int QImagePicture::height() const { return image_.height(); }

void QImagePicture::fillRect(int x, int y, int w, int h, Rgb color)
{
    Painter painter(image_);
    painter.fillRect(x, y, w, h, toQColor(color));
}

// The outline runs along the far edges too: with a pen 1 wide, x = 0 and w = 10 touch columns 0 to
// 10, one more than fillRect covers.
void QImagePicture::drawRect(const Pen& pen, int x, int y, int w, int h)
{
    Painter painter(image_);
    painter.setPen(toQPen(pen));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(x, y, w, h);
}

void QImagePicture::drawLine(const Pen& pen, PointI from, PointI to)
{
    Painter painter(image_);
    painter.setPen(toQPen(pen));
    painter.drawLine(from.x, from.y, to.x, to.y);
}

void QImagePicture::drawLines(const Pen& pen, std::span<const PointI> points)
{
    // The points are copied in order into Qt's own type. The line stays open unless the last point
    // repeats the first.
    std::vector<QPoint> polyline;
    polyline.reserve(points.size());
    for (const PointI& p : points)
        polyline.emplace_back(p.x, p.y);
    Painter painter(image_);
    painter.setPen(toQPen(pen));
    painter.drawPolyline(polyline.data(), static_cast<int>(polyline.size()));
}

double QImagePicture::textWidth(std::string_view text, const FontSpec& font)
{
    return QFontMetricsF(toQFont(font), &image_).horizontalAdvance(toQString(text));
}

void QImagePicture::drawText(std::string_view text, const FontSpec& font, Rgb color, float x,
                             float y)
{
    const QFont qfont = toQFont(font);
    const QFontMetricsF metrics(qfont, &image_);
    Painter painter(image_);
    painter.setFont(qfont);
    painter.setPen(toQColor(color));
    // Qt places text by its baseline, while y is the top of the line: y = 20 with an ascent of 11
    // puts the baseline at 31.
    painter.drawText(QPointF(x, y + metrics.ascent()), toQString(text));
}

void QImagePicture::save(const std::string& path) const
{
    const char* format = endsWithPngIgnoringCase(path) ? "PNG" : "BMP";
    // The format is passed by name because a device has no file suffix to infer it from.
    writePictureFile(path, [this, format](QIODevice& device) { return image_.save(&device, format); });
}

} // namespace Korvane
