/*
 * Turns a painting callback into an encoded picture on a device, in memory or in a file. Encoding
 * goes through renderPicture, which picks the route by format, and paintOn runs the callback under
 * a QPainter on each route. Bitmaps are painted into a QImage first and encoded afterwards, while
 * SVG and PDF pass through a HeadRewritingDevice that corrects the size in their first bytes.
 * Failures travel as std::runtime_error.
 */
#include "graphs/picture_rendering.h"

#include "common/message_text.h"
#include "graphs/head_rewriting_device.h"
#include "graphs/painter_picture.h"
#include "graphs/picture_file.h"
#include "graphs/vector_picture_size.h"

#include <QBuffer>
#include <QIODevice>
#include <QMarginsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <stdexcept>

namespace Korvane {

namespace {

// The size functions in graphs/vector_picture_size.h count on 96 dpi, so this value cannot change
// alone.
constexpr int vectorDpi = 96;

// `failure` is the message, still in English: "the image could not be painted".
[[noreturn]] void cannotPaint(const char* failure)
{
    throw std::runtime_error(translate(failure));
}

void paintOn(QPaintDevice& device, int width, int height, const PaintPicture& paint,
             const char* failure)
{
    QPainter painter;
    if (!painter.begin(&device))
        cannotPaint(failure);
    PainterPicture picture(painter, width, height);
    paint(picture);
    // Ended explicitly because the vector formats complete their output here and the destructor
    // would drop a failure. If paint throws, the destructor ends the painting instead.
    if (!painter.end())
        cannotPaint(failure);
}

void renderBitmap(QIODevice& device, const char* format, QImage::Format imageFormat, int width,
                  int height, const PaintPicture& paint)
{
    if (!paintImage(width, height, paint, imageFormat).save(&device, format))
        throw std::runtime_error(translate("the image could not be encoded or written"));
}

void renderSvg(QIODevice& device, int width, int height, const PaintPicture& paint)
{
    // Declared before the generator, which keeps a pointer to it, so that it is destroyed later.
    HeadRewritingDevice sized(device, [=](std::string& head) {
        return stateSvgPixelSize(head, width, height);
    });
    QSvgGenerator svg;
    svg.setOutputDevice(&sized);
    svg.setSize(QSize(width, height));
    // A view box equal to the size makes one drawing unit one pixel.
    svg.setViewBox(QRect(0, 0, width, height));
    svg.setResolution(vectorDpi);
    svg.setTitle(QStringLiteral("Korvane graph"));
    svg.setDescription(QStringLiteral("Drawn by Korvane"));
    paintOn(svg, width, height, paint, KORVANE_NOOP_TRANSLATE("the SVG picture could not be painted"));
    // Only after paintOn has ended the painter has all of the SVG passed through.
    sized.finish(translate("the SVG picture's size could not be stated"));
}

void renderPdf(QIODevice& device, int width, int height, const PaintPicture& paint)
{
    HeadRewritingDevice sized(device, [=](std::string& head) {
        return statePdfMediaBox(head, width, height);
    });
    QPdfWriter pdf(&sized);
    pdf.setCreator(QStringLiteral("Korvane"));
    pdf.setResolution(vectorDpi);
    // One page of the picture's size: 72 points to the inch, rounded to whole points here
    // and made exact in the file.
    const QSizeF points(width * 72.0 / vectorDpi, height * 72.0 / vectorDpi);
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    // A width of 1525 pixels gives 1143.75 points, which becomes 1144 here, or about 1525.33
    // pixels; statePdfMediaBox puts the exact size back. ExactMatch keeps Qt from swapping in a
    // standard page size that is merely close.
    if (!pdf.setPageSize(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch)))
        cannotPaint(KORVANE_NOOP_TRANSLATE("the PDF page could not be painted"));
    paintOn(pdf, width, height, paint, KORVANE_NOOP_TRANSLATE("the PDF page could not be painted"));
    sized.finish(translate("the PDF page's size could not be stated"));
}

} // namespace

QImage paintImage(int width, int height, const PaintPicture& paint, QImage::Format format)
{
    QImage image(width, height, format);
    if (image.isNull())
        throw std::runtime_error(fillMessage(translate("cannot make a picture of %1 x %2 pixels"),
                                             {std::to_string(width), std::to_string(height)}));
    // A new QImage holds uninitialised memory, so it is filled before anything is painted.
    image.fill(Qt::transparent);
    paintOn(image, width, height, paint, KORVANE_NOOP_TRANSLATE("the image could not be painted"));
    return image;
}

void renderPicture(QIODevice& device, PictureFormat format, int width, int height,
                   const PaintPicture& paint)
{
    // There is no default: a format without a case here would write nothing and raise no error.
    switch (format) {
    // A BMP keeps no alpha: on an opaque image the same pixels are painted several times
    // faster. A PNG keeps its alpha channel.
    case PictureFormat::bmp:
        return renderBitmap(device, "BMP", QImage::Format_RGB32, width, height, paint);
    case PictureFormat::png:
        return renderBitmap(device, "PNG", QImage::Format_ARGB32, width, height, paint);
    case PictureFormat::svg: return renderSvg(device, width, height, paint);
    case PictureFormat::pdf: return renderPdf(device, width, height, paint);
    }
}

QByteArray encodePicture(PictureFormat format, int width, int height, const PaintPicture& paint)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    renderPicture(buffer, format, width, height, paint);
    return bytes;
}

void savePicture(const std::string& path, PictureFormat format, int width, int height,
                 const PaintPicture& paint)
{
    // Always true, since renderPicture reports failure by throwing, which the other savePicture
    // accepts as well.
    savePicture(path, [&](QIODevice& device) {
        renderPicture(device, format, width, height, paint);
        return true;
    });
}

} // namespace Korvane
