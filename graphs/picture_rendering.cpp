#include "graphs/picture_rendering.h"

#include "graphs/painter_picture.h"

#include <QFileDevice>
#include <QIODevice>
#include <QMarginsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>

#include <stdexcept>

namespace Korvane {

namespace {

constexpr int vectorDpi = 96;

[[noreturn]] void cannotPaint(const char* what)
{
    throw std::runtime_error(std::string("the ") + what + " could not be painted");
}

void paintOn(QPaintDevice& device, int width, int height, const PaintPicture& paint,
             const char* what)
{
    QPainter painter;
    if (!painter.begin(&device))
        cannotPaint(what);
    PainterPicture picture(painter, width, height);
    paint(picture);
    if (!painter.end())
        cannotPaint(what);
}

void renderBitmap(QIODevice& device, const char* format, int width, int height,
                  const PaintPicture& paint)
{
    if (!paintImage(width, height, paint).save(&device, format))
        throw std::runtime_error("the image could not be encoded or written");
}

void renderSvg(QIODevice& device, int width, int height, const PaintPicture& paint)
{
    QSvgGenerator svg;
    svg.setOutputDevice(&device);
    svg.setSize(QSize(width, height));
    svg.setViewBox(QRect(0, 0, width, height));
    svg.setResolution(vectorDpi);
    svg.setTitle(QStringLiteral("Korvane graph"));
    svg.setDescription(QStringLiteral("Drawn by Korvane"));
    paintOn(svg, width, height, paint, "SVG picture");
}

void renderPdf(QIODevice& device, int width, int height, const PaintPicture& paint)
{
    QPdfWriter pdf(&device);
    pdf.setCreator(QStringLiteral("Korvane"));
    pdf.setResolution(vectorDpi);
    // One page exactly the picture's size: 72 points to the inch.
    const QSizeF points(width * 72.0 / vectorDpi, height * 72.0 / vectorDpi);
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    if (!pdf.setPageSize(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch)))
        cannotPaint("PDF page");
    paintOn(pdf, width, height, paint, "PDF page");
}

// Hands every write on to a file whole: the picture writers ignore what a write returns,
// so a short write (a full disk) is followed by one for the rest, which makes the file say
// why it fails, and the failure is kept.
class WholeWrites final : public QIODevice {
public:
    explicit WholeWrites(QFileDevice& file) : file_(file) { open(QIODevice::WriteOnly); }
    bool failed() const noexcept { return failed_; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override
    {
        for (qint64 done = 0; done < length;) {
            const qint64 written = file_.write(data + done, length - done);
            if (written <= 0) {
                failed_ = true;
                return -1;
            }
            done += written;
        }
        return length;
    }

private:
    QFileDevice& file_;
    bool failed_ = false;
};

} // namespace

QImage paintImage(int width, int height, const PaintPicture& paint)
{
    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull())
        throw std::runtime_error("cannot make a picture of " + std::to_string(width) + " x " +
                                 std::to_string(height) + " pixels");
    image.fill(Qt::transparent);
    paintOn(image, width, height, paint, "image");
    return image;
}

void renderPicture(QIODevice& device, PictureFormat format, int width, int height,
                   const PaintPicture& paint)
{
    switch (format) {
    case PictureFormat::bmp: return renderBitmap(device, "BMP", width, height, paint);
    case PictureFormat::png: return renderBitmap(device, "PNG", width, height, paint);
    case PictureFormat::svg: return renderSvg(device, width, height, paint);
    case PictureFormat::pdf: return renderPdf(device, width, height, paint);
    }
}

void savePicture(const std::string& path, PictureFormat format, int width, int height,
                 const PaintPicture& paint)
{
    QSaveFile file(QString::fromStdString(path));
    auto fail = [&](const std::string& reason) {
        throw std::runtime_error("Cannot write the picture " + path + ": " + reason);
    };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        fail(file.errorString().toStdString());
    WholeWrites device(file);
    try {
        renderPicture(device, format, width, height, paint);
        if (device.failed())
            throw std::runtime_error("the picture could not be written");
    } catch (const std::runtime_error& e) {
        // The file's own reason, such as a full disk, says more than the encoder's.
        const std::string reason = device.failed() && file.error() != QFileDevice::NoError
                                       ? file.errorString().toStdString()
                                       : e.what();
        file.cancelWriting();
        fail(reason);
    }
    if (!file.commit())
        fail(file.errorString().toStdString());
}

} // namespace Korvane
