/*
 * Renders graphs through the real Qt back ends as bitmap, PNG, SVG and PDF, and inspects the
 * results. Drawing bundles a graph with its paint function, which goes to paintImage for pixels or
 * to renderPicture and savePicture for bytes. The helpers then read sizes and page counts from
 * those bytes or rasterise them, with Qt or with external programs, to compare them with the
 * bitmap. Where an external program is absent its part is skipped and the rest still runs.
 */
#include "graphs/picture_rendering.h"

#include "analysis/number_format.h"
#include "graphs/graph_drawing.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace Korvane {
namespace {

using ::testing::HasSubstr;

const RegionalSymbols& symbols() { return RegionalSymbols::invariant(); }

// A drawing of one graph over a small sorted sample, complete with texts and lines.
struct Drawing {
    // A reference, so the GraphKind must outlive the drawing; the callers pass graphMu or
    // graphSgm.
    const GraphKind& kind;
    GraphPlot plot;

    PaintPicture painter() const
    {
        // The function keeps a pointer to this Drawing, which must stay alive and in place as long
        // as the function is used.
        return [this](Picture& picture) { paintGraph(picture, kind, plot, symbols()); };
    }
    // Builds the expected title separately from paintGraph, with the same three decimals, so that
    // a text search in the SVG or PDF has something to compare with.
    std::string title() const
    {
        return std::string(kind.titlePrefix) + formatFixed(plot.mode, 3, symbols()) +
               "   95%CI = [" + formatFixed(plot.lower, 3, symbols()) + ", " +
               formatFixed(plot.upper, 3, symbols()) + "]";
    }
};

// mu: an even spread of 0 to 2, a density with a flat top; sgm: a skewed sample whose
// density falls from the left.
Drawing drawingOf(const GraphKind& kind)
{
    // 201 samples in ascending order. For mu they run from 0 to 2 in steps of 0.01; for sgm they
    // are 0.5 + 3 t * t for t from 0 to 1, close together near 0.5 and thin towards 3.5.
    std::vector<double> samples;
    // The kind is recognised by its address, so a copy of graphMu would get the skewed sample.
    for (int i = 0; i <= 200; ++i)
        samples.push_back(&kind == &graphMu ? i / 100.0 : 0.5 + 3.0 * (i / 200.0) * (i / 200.0));
    return {kind, computeGraph(samples, defaultKernelWidthText(samples, symbols()), symbols())};
}

// Renders into memory, so the tests can look at the bytes without a file.
QByteArray rendered(PictureFormat format, int width, int height, const PaintPicture& paint)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    renderPicture(buffer, format, width, height, paint);
    return buffer.data();
}

// The PDF's pages and the media box of the first, in points.
struct PdfPages {
    int count = 0;
    QRectF mediaBox;
};

PdfPages pdfPages(const QByteArray& pdf)
{
    PdfPages pages;
    // Latin-1 turns each byte into one character, so the binary parts of the PDF cannot upset the
    // conversion.
    const QString text = QString::fromLatin1(pdf);
    // The lookahead skips "/Pages", the node that lists the pages. Page objects are found only
    // where they stand uncompressed in the file.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![s\\w])"));
    for (auto it = page.globalMatch(text); it.hasNext(); it.next())
        ++pages.count;
    static const QRegularExpression box(
        QStringLiteral("/MediaBox\\s*\\[\\s*([-\\d.]+)\\s+([-\\d.]+)\\s+([-\\d.]+)\\s+([-\\d.]+)\\s*\\]"));
    // The four numbers are two opposite corners, not an origin and a size, hence the rectangle
    // made of two points. Without a match the box stays empty and the size checks fail.
    const auto m = box.match(text);
    if (m.hasMatch())
        pages.mediaBox = QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
    return pages;
}

// The SVG's width and height in CSS pixels of 1/96 inch, from the root element.
QSizeF svgSizeInPixels(const QByteArray& svg)
{
    QXmlStreamReader xml(svg);
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("svg")) {
            // Accepts millimetres, pixels or a bare number: 25.4mm gives 96, and 96px or 96 give
            // 96 as well. A missing attribute or another unit such as % fails to convert and gives
            // -1, which equals no real size.
            auto pixels = [&](const char* name) {
                QString value = xml.attributes().value(QLatin1String(name)).toString();
                double scale = 1.0;
                if (value.endsWith(QLatin1String("mm")))
                    scale = 96.0 / 25.4;
                if (value.endsWith(QLatin1String("mm")) || value.endsWith(QLatin1String("px")))
                    value.chop(2);
                bool ok = false;
                const double number = value.toDouble(&ok);
                return ok ? number * scale : -1.0;
            };
            return {pixels("width"), pixels("height")};
        }
    // Reached when the document holds no svg element; the default size is invalid and so matches
    // none.
    return {};
}

// Runs `program` with `arguments`; false, after a failure saying why, when it did not succeed.
bool ran(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // The exit code means something only after a normal exit, so a crash is checked for
    // separately. A program that does not start, or takes longer than 30 seconds, counts as failed
    // too.
    if (process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
        process.exitCode() == 0)
        return true;
    ADD_FAILURE() << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
    return false;
}

bool written(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // The file is closed when the function returns, so a program started afterwards finds the
    // bytes on disk.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QImage rasterisedSvg(const QByteArray& svg, int width, int height)
{
    QSvgRenderer renderer(svg);
    QImage image(width, height, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it must be filled before anything is drawn on it.
    image.fill(Qt::white);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

// The PDF as poppler rasterises it at 96 dpi, unsmoothed; a null image without pdftoppm.
QImage rasterisedPdf(const QByteArray& pdf, const QTemporaryDir& dir)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    const QString file = dir.filePath(QStringLiteral("picture.pdf"));
    // The conditions run in order: without the program nothing is written, and without the file
    // nothing is started. An absent program gives a null image silently, while a failing one has
    // also recorded a test failure in ran().
    if (program.isEmpty() || !written(file, pdf) ||
        !ran(program, {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-aa"),
                       QStringLiteral("no"), QStringLiteral("-aaVector"), QStringLiteral("no"),
                       QStringLiteral("-png"), QStringLiteral("-singlefile"), file,
                       dir.filePath(QStringLiteral("page"))}))
        return {};
    // With -singlefile pdftoppm adds no page number, so the name is the given root plus .png.
    // Later calls with the same folder replace both files, and the image is loaded before that can
    // happen.
    return QImage(dir.filePath(QStringLiteral("page.png")));
}

// The SVG as librsvg rasterises it at its own size; a null image without rsvg-convert.
QImage rasterisedByRsvg(const QByteArray& svg, const QTemporaryDir& dir)
{
    // No size is passed on, so the size of the resulting image is the one rsvg-convert derives
    // from the SVG itself.
    const QString program = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
    const QString file = dir.filePath(QStringLiteral("picture.svg"));
    const QString png = dir.filePath(QStringLiteral("svg.png"));
    if (program.isEmpty() || !written(file, svg) ||
        !ran(program, {QStringLiteral("--output"), png, file}))
        return {};
    return QImage(png);
}

// Positions outside the image count as not dark, so the search around a pixel at the border needs
// no limits of its own.
bool dark(const QImage& image, int x, int y)
{
    return x >= 0 && y >= 0 && x < image.width() && y < image.height() &&
           qGray(image.pixel(x, y)) < 128;
}

// Dark pixels of `a` in rows [top, bottom) with no dark pixel of `b` within `reach` pixels.
int unmatchedDarkPixels(const QImage& a, const QImage& b, int top, int bottom, int reach)
{
    // With a reach of 2 the search covers a square of 5 by 5 pixels. It works one way only: it
    // finds marks of `a` that `b` lacks, so callers run it a second time with the images swapped.
    int unmatched = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (!dark(a, x, y))
                continue;
            bool found = false;
            for (int dy = -reach; dy <= reach && !found; ++dy)
                for (int dx = -reach; dx <= reach && !found; ++dx)
                    found = dark(b, x + dx, y + dy);
            unmatched += found ? 0 : 1;
        }
    }
    return unmatched;
}

TEST(PaintImage, IsA32BitPictureWithTheFrameInBlackOnWhite)
{
    const Drawing drawing = drawingOf(graphMu);
    const QImage image = paintImage(1000, 600, drawing.painter());
    EXPECT_EQ(image.format(), QImage::Format_ARGB32);
    EXPECT_EQ(image.size(), QSize(1000, 600));
    // Lies outside the frame, whose lines run at x = 100 and 900 and at y = 60 and 510 in this
    // size.
    EXPECT_EQ(image.pixel(5, 5), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(500, 60), qRgb(0, 0, 0)); // top edge of the frame
    EXPECT_EQ(image.pixel(100, 300), qRgb(0, 0, 0)); // left edge
}

TEST(PaintImage, MeasuresTextWiderForLongerText)
{
    // The painted image is dropped; the call serves to get a Picture whose text can be measured.
    paintImage(10, 10, [](Picture& picture) {
        const FontSpec font{"ＭＳ ゴシック", 23};
        const double one = picture.textWidth("0", font);
        EXPECT_GT(one, 0.0);
        // Four characters of equal width would give four times the width. The limit of three
        // leaves room for a font with a narrower point, since the platform may put another font in
        // place of the one named.
        EXPECT_GT(picture.textWidth("0.25", font), 3.0 * one);
    });
}

TEST(SavePicture, WritesEachFormatAtTheRequestedSize)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const Drawing drawing = drawingOf(graphMu);
    struct Case {
        std::string name;
        PictureFormat format;
    };
    // The format is passed separately from the name, so a name without a suffix and one in
    // capitals are written just as asked.
    const Case cases[] = {{"graph.bmp", PictureFormat::bmp},
                          {"graph", PictureFormat::bmp},
                          {"graph.PNG", PictureFormat::png},
                          {"graph.svg", PictureFormat::svg},
                          {"graph.pdf", PictureFormat::pdf}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromStdString(c.name));
        savePicture(path.toStdString(), c.format, 640, 480, drawing.painter());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        switch (c.format) {
        case PictureFormat::bmp:
        case PictureFormat::png: {
            QImage loaded;
            // Naming the format makes the load fail if the bytes are of another kind.
            ASSERT_TRUE(loaded.loadFromData(bytes, c.format == PictureFormat::bmp ? "BMP" : "PNG"));
            EXPECT_EQ(loaded.size(), QSize(640, 480));
            // The mask drops the alpha byte, so only the colour is compared.
            EXPECT_EQ(loaded.pixel(5, 5) & 0xFFFFFF, 0xFFFFFFu);
            break;
        }
        case PictureFormat::svg:
            EXPECT_EQ(svgSizeInPixels(bytes), QSizeF(640, 480));
            // The view box is in the picture's own pixels, so drawing coordinates need no scaling
            // in the SVG.
            EXPECT_EQ(QSvgRenderer(bytes).viewBox(), QRect(0, 0, 640, 480));
            break;
        case PictureFormat::pdf: {
            const PdfPages pages = pdfPages(bytes);
            EXPECT_EQ(pages.count, 1);
            EXPECT_EQ(pages.mediaBox, QRectF(0, 0, 480, 360)); // 72 points to 96 pixels
            break;
        }
        }
    }
}

TEST(SavePicture, IntoAMissingFolderThrowsWithTheReasonAndLeavesNoFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // One bitmap format and both vector formats, with a paint function that draws nothing, as the
    // failure has to come from opening the file.
    for (const PictureFormat format : {PictureFormat::bmp, PictureFormat::svg, PictureFormat::pdf}) {
        const std::string path =
            dir.filePath(QStringLiteral("missing/graph.") +
                         QString::fromLatin1(pictureFormatSuffix(format).data()))
                .toStdString();
        SCOPED_TRACE(path);
        try {
            savePicture(path, format, 20, 10, [](Picture&) {});
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_THAT(e.what(), HasSubstr(path));
            // The message must be at least 31 bytes longer than the path, which the path alone or
            // with a word or two would not reach.
            EXPECT_GT(std::string(e.what()).size(), path.size() + 30); // a reason follows
        }
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

TEST(SvgPicture, IsWellFormedWithTheTitleAsTextAndTheCurveAsOneLine)
{
    const Drawing drawing = drawingOf(graphSgm);
    QXmlStreamReader xml(rendered(PictureFormat::svg, 1000, 600, drawing.painter()));
    QStringList texts;
    int polylines = 0, images = 0, curvePoints = 0;
    while (!xml.atEnd()) {
        // Other tokens are passed over; all that is counted below begins with a start element.
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("text")) {
            // Reads on to the closing tag, and raises an error if the text holds child elements,
            // which the check after the loop would report.
            texts.append(xml.readElementText());
        } else if (xml.name() == QLatin1String("polyline")) {
            ++polylines;
            const auto points = xml.attributes().value(QLatin1String("points")).toString();
            // Points are separated by blanks, so the number of parts is the number of points. The
            // maximum picks the curve, should the frame or ticks be polylines too.
            curvePoints = std::max(curvePoints, static_cast<int>(points.split(QLatin1Char(' '), Qt::SkipEmptyParts).size()));
        } else if (xml.name() == QLatin1String("image")) {
            ++images;
        }
    }
    // The loop also ends at a syntax error, so without this check a broken document would only
    // show as odd counts.
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_TRUE(texts.contains(QString::fromStdString(drawing.title()))) << texts.join('|').toStdString();
    EXPECT_EQ(texts.size(), 4); // the title and three tick labels
    EXPECT_GE(polylines, 1);
    // All grid points in a single element: a curve split into pieces would give a smaller maximum.
    EXPECT_EQ(curvePoints, 1001);
    // An embedded bitmap would mean that the drawing was rasterised instead of kept as vectors.
    EXPECT_EQ(images, 0);
}

TEST(PdfPicture, IsOnePageOfThePicturesSizeWithTheTitleAsText)
{
    const Drawing drawing = drawingOf(graphMu);
    const QByteArray pdf = rendered(PictureFormat::pdf, 1000, 600, drawing.painter());
    const PdfPages pages = pdfPages(pdf);
    EXPECT_EQ(pages.count, 1);
    // At 72 points to 96 pixels the factor is 0.75: 1000 by 600 becomes 750 by 450.
    EXPECT_EQ(pages.mediaBox, QRectF(0, 0, 750, 450));

    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    QProcess process;
    // The two dashes make pdftotext read the PDF from standard input and write the text to
    // standard output.
    process.start(pdftotext, {QStringLiteral("-raw"), QStringLiteral("-"), QStringLiteral("-")});
    process.write(pdf);
    // The end of input tells pdftotext that the PDF is complete; without it the program would wait
    // for more until the time limit.
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(30000));
    // pdftotext gives a run of blanks as one.
    EXPECT_THAT(QString::fromUtf8(process.readAllStandardOutput()).simplified().toStdString(),
                HasSubstr(QString::fromStdString(drawing.title()).simplified().toStdString()));
}

// Rasterised, each vector picture has the bitmap's frame, ticks and curve within two pixels,
// both ways; the texts lie outside the rows compared, as their glyphs belong to each renderer.
TEST(VectorPictures, RasteriseToTheBitmapsFrameTicksAndCurve)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const GraphKind& kind;
        int width, height;
    };
    // 517 x 333 pixels are a page of 387.75 x 249.75 points, 515 x 331 one of 386.25 x 248.25.
    const Case cases[] = {{graphMu, 1000, 600}, {graphMu, 517, 333}, {graphSgm, 1000, 600},
                          {graphSgm, 517, 333}, {graphMu, 515, 331}};
    bool pdfSkipped = false;
    for (const Case& c : cases) {
        const Drawing drawing = drawingOf(c.kind);
        // The bitmap is brought to the pixel format of the SVG raster, which has no alpha.
        const QImage bitmap = paintImage(c.width, c.height, drawing.painter()).convertToFormat(QImage::Format_RGB32);
        const GraphGeometry geo(c.width, c.height);
        // At 1000 by 600 the rows are 56 to 522. They take in the frame from row 60, with its line
        // width, and the ticks down to row 519, while the labels start at 523.
        const int top = geo.ypos(1.0) - 4;    // below the title
        const int bottom = geo.ypos(-0.03);   // above the tick labels

        const QImage svg = rasterisedSvg(rendered(PictureFormat::svg, c.width, c.height, drawing.painter()), c.width, c.height);
        // Reuses the same two file names in each round, so the image has to be compared or dropped
        // without going back to the file.
        const QImage pdf = rasterisedPdf(rendered(PictureFormat::pdf, c.width, c.height, drawing.painter()), dir);
        pdfSkipped = pdfSkipped || pdf.isNull();
        for (const auto& [name, vector] : {std::pair{"SVG", svg}, std::pair{"PDF", pdf}}) {
            // Null only where the program is absent or has failed, and then the SVG of the same
            // case is still compared.
            if (vector.isNull())
                continue;
            SCOPED_TRACE(std::string(name) + " of " + std::string(c.kind.parameter) + " at " +
                         std::to_string(c.width) + " x " + std::to_string(c.height));
            // Fatal, since rows and columns of images of different size cannot be set against each
            // other.
            ASSERT_EQ(vector.size(), bitmap.size());
            // The tip of a sharp mitred join at the curve's peak may reach a pixel further in
            // one rasteriser than in another; a shift or a wrong scale leaves hundreds.
            EXPECT_LE(unmatchedDarkPixels(bitmap, vector, top, bottom, 2), 4);
            // The first direction finds what the vector picture lacks, this one what it has too
            // much; a missing tick would pass here and an extra line would pass there.
            EXPECT_LE(unmatchedDarkPixels(vector, bitmap, top, bottom, 2), 4);
        }
    }
    // Comes after the loop so that the SVG comparisons have run by then; a failure among them
    // still counts as a failure.
    if (pdfSkipped)
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed: the PDF was not compared";
}

// Rasterised at 96 dpi by renderers other than Qt, the vector pictures have the bitmap's
// size to the pixel, also where the size in points or millimetres is no whole number.
TEST(VectorPictures, RasteriseAt96DpiToTheBitmapsSize)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const Drawing drawing = drawingOf(graphMu);
    // Apart from 1000 by 600 these give pages with fractions of a point, such as 1525 * 0.75 =
    // 1143.75. The 3 by 2 picture, a page of 2.25 by 1.5 points, shows a rounding error of one
    // pixel at its largest.
    const QSize sizes[] = {{1525, 981}, {1000, 600}, {517, 333}, {1333, 777}, {3, 2}};
    bool skipped = false;
    for (const QSize size : sizes) {
        SCOPED_TRACE(std::to_string(size.width()) + " x " + std::to_string(size.height()));
        const QImage svg = rasterisedByRsvg(
            rendered(PictureFormat::svg, size.width(), size.height(), drawing.painter()), dir);
        const QImage pdf = rasterisedPdf(
            rendered(PictureFormat::pdf, size.width(), size.height(), drawing.painter()), dir);
        // One absent program is enough to mark the test as skipped at the end, but the size from
        // the other one is still checked.
        skipped = skipped || svg.isNull() || pdf.isNull();
        if (!svg.isNull()) {
            EXPECT_EQ(svg.size(), size) << "rsvg-convert";
        }
        if (!pdf.isNull()) {
            EXPECT_EQ(pdf.size(), size) << "pdftoppm -r 96";
        }
    }
    if (skipped)
        GTEST_SKIP() << "rsvg-convert (librsvg2-bin) or pdftoppm (poppler-utils) is not installed";
}

} // namespace
} // namespace Korvane

// Fonts come from the platform, so the tests need a QGuiApplication; offscreen needs no display.
int main(int argc, char** argv)
{
    // A platform chosen in the environment is kept. The variable has to be set before the
    // QGuiApplication is constructed, because the constructor loads the platform plugin.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Lives until main returns, so fonts are available throughout the tests.
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
