/*
 * Paints pictures in memory and checks their pixels, text widths, saved files and error reports.
 * paintedPicture sends samples through computeGraph and paintGraph onto a QImagePicture, which the
 * pixel and save tests then inspect. The program has its own main because the application object
 * must exist before any text is measured or drawn, and must stay alive until the last test has
 * run.
 */
#include "graphs/qimage_picture.h"

#include "graphs/graph_drawing.h"

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace Korvane {
namespace {

using ::testing::HasSubstr;

// A small but complete drawing, so that the saved files hold text and lines as well.
QImagePicture paintedPicture(int width, int height)
{
    std::vector<double> samples;
    // Gives 201 evenly spaced samples from 0 to 2.
    for (int i = 0; i <= 200; ++i)
        samples.push_back(i / 100.0);
    const GraphPlot plot =
        computeGraph(samples, defaultKernelWidthText(samples, RegionalSymbols::invariant()),
                     RegionalSymbols::invariant());
    QImagePicture picture(width, height);
    paintGraph(picture, graphMu, plot, RegionalSymbols::invariant());
    return picture;
}

TEST(QImagePicture, IsA32BitPictureWithTheFrameInBlackOnWhite)
{
    const QImagePicture picture = paintedPicture(1000, 600);
    const QImage& image = picture.image();
    EXPECT_EQ(image.format(), QImage::Format_ARGB32);
    // qRgb sets alpha to 255, so the comparison also requires an opaque background.
    EXPECT_EQ(image.pixel(5, 5), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(500, 60), qRgb(0, 0, 0)); // top edge of the frame
    EXPECT_EQ(image.pixel(100, 300), qRgb(0, 0, 0)); // left edge
}

TEST(QImagePicture, MeasuresTextWiderForLongerText)
{
    QImagePicture picture(10, 10);
    const FontSpec font{"ＭＳ ゴシック", 23};
    const double one = picture.textWidth("0", font);
    EXPECT_GT(one, 0.0);
    // Three digits and a point are wider than three digits, so a width that left out part of the
    // text would fail.
    EXPECT_GT(picture.textWidth("0.25", font), 3.0 * one);
}

TEST(QImagePicture, SavesBmpOrPngOfTheRequestedSize)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QImagePicture picture = paintedPicture(640, 480);
    struct Case {
        std::string name;
        const char* format;
    };
    // A name without an extension gives a BMP, and an extension in capitals still counts.
    const Case cases[] = {{"graph.bmp", "BMP"}, {"graph", "BMP"}, {"graph.PNG", "PNG"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.filePath(QString::fromStdString(c.name)).toStdString();
        picture.save(path);
        QImage loaded;
        ASSERT_TRUE(loaded.load(QString::fromStdString(path), c.format));
        EXPECT_EQ(loaded.width(), 640);
        EXPECT_EQ(loaded.height(), 480);
        // The mask drops the alpha byte, so only the colour is compared, whatever alpha the loaded
        // format gives.
        EXPECT_EQ(loaded.pixel(5, 5) & 0xFFFFFF, 0xFFFFFFu);
    }
}

TEST(QImagePicture, SavingIntoAMissingFolderThrowsWithTheReasonAndLeavesNoFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folder "missing" is not created here, and save must not create it either.
    const std::string path = dir.filePath("missing/graph.bmp").toStdString();
    const QImagePicture picture(20, 10);
    try {
        picture.save(path);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), HasSubstr(path));
        EXPECT_GT(std::string(e.what()).size(), path.size() + 30); // a reason follows
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

} // namespace
} // namespace Korvane

// Fonts come from the platform, so the tests need a QGuiApplication; offscreen needs no display.
int main(int argc, char** argv)
{
    // Must come before the QGuiApplication, which loads its platform plugin when constructed. A
    // platform chosen by the caller is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
