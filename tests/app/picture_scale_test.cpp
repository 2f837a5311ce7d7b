/*
 * Drives a whole session of the main form with scripted dialogs and compares the picture and
 * report it saves with those of a separate batch process. A timer plays the user while the click
 * on buttonGO is still running: it waits for a modal graph window to fill the screen, captures and
 * saves the one named GraphMu, and closes it. The captured pixel size then becomes the batch run's
 * --picture-size, so both programs draw at equal dimensions.
 */
#include "app/my_form.h"
#include "graphs/graph_window.h"
#include "graph_window_rows.h"
#include "scripted_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Korvane;

namespace {

// A file that cannot be opened gives a marker text, which differs from an empty file's bytes and
// shows up in a failed comparison.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The pixels alone, whatever device pixel ratio the image is marked with.
QImage rgb(const QImage& image)
{
    // Images of different formats compare as different even where their colours agree, so both
    // sides are brought to one format first.
    QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    pixels.setDevicePixelRatio(1.0);
    return pixels;
}

} // namespace

// Run once as it is and once with QT_SCALE_FACTOR=2: the picture of a graph window has the
// screen's pixels, the picture box's size times the scale, and is the very picture that
// korvane-batch draws at that size, which is the scale-1 drawing.
class PictureScaleTest : public QObject {
    Q_OBJECT

private slots:
    void theSavedPictureHasTheScreensPixelsAndIsTheBatchRunnersPictureOfThatSize();
};

void PictureScaleTest::theSavedPictureHasTheScreensPixelsAndIsTheBatchRunnersPictureOfThatSize()
{
    const double scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                             ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
                             : 1.0;
    // Makes sure the factor in the environment has reached Qt, as the size checks below multiply
    // by it.
    QCOMPARE(qApp->devicePixelRatio(), scale);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString data = QDir::cleanPath(QStringLiteral(KORVANE_SOURCE_DIR "/examples/sample-data.txt"));
    const QString report = dir.filePath(QStringLiteral("report.txt"));
    const QString saved = dir.filePath(QStringLiteral("mu.bmp"));

    test::ScriptedDialogs dialogs;
    dialogs.openAnswers = {data};
    // Used front to back: the report's name answers the first save dialog, the picture's name the
    // one that buttonSave opens.
    dialogs.saveAnswers = {report, saved};
    MyForm form(dialogs);
    form.show();

    QSize box;
    QSize pixels;
    QImage shown;
    qreal shownRatio = 0;
    QTimer user;
    // Runs inside the modal window's own event loop. A tick that finds no graph window, or one not
    // yet filled, does nothing and leaves the work to the next tick 10 ms later.
    connect(&user, &QTimer::timeout, this, [&] {
        auto* graph = qobject_cast<GraphWindow*>(QApplication::activeModalWidget());
        if (!graph || !test::pictureFillsMaximisedWindow(*graph))
            return;
        if (graph->objectName() == QStringLiteral("GraphMu")) {
            const auto* picture = graph->findChild<QLabel*>(QStringLiteral("pictureBox1"));
            // Copied out while the window is open, since the checks come only after the click has
            // returned.
            box = picture->size();
            pixels = QSize(graph->pw, graph->ph);
            shown = picture->pixmap().toImage();
            shownRatio = picture->pixmap().devicePixelRatio();
            graph->findChild<QPushButton*>(QStringLiteral("buttonSave"))->click();
        }
        graph->close();
    });
    user.start(10);
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("buttonGO")), Qt::LeftButton);
    QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join(QLatin1Char('\n'))));

    // If the timer never caught GraphMu, box still has its invalid default of -1 by -1 and the
    // test stops here.
    QVERIFY(box.width() > 100 && box.height() > 100);
    // At scale 2 a box of 800 by 500 must give 1600 by 1000 pixels.
    QCOMPARE(pixels, box * scale);
    QCOMPARE(shown.size(), pixels);
    QCOMPARE(shownRatio, scale);
    const QImage written(saved, "BMP");
    QCOMPARE(written.size(), pixels);
    QCOMPARE(rgb(written), rgb(shown));

    const QString batchPicture = dir.filePath(QStringLiteral("batch-mu.bmp"));
    const QString batchReport = dir.filePath(QStringLiteral("batch-report.txt"));
    QProcess batch;
    batch.start(QStringLiteral(KORVANE_BATCH_PROGRAM),
                {QStringLiteral("--quiet"), QStringLiteral("--picture-size"),
                 QStringLiteral("%1x%2").arg(pixels.width()).arg(pixels.height()),
                 QStringLiteral("--mu-picture"), batchPicture, data, batchReport});
    // Waits without a time limit; a program that could not be started makes this false.
    QVERIFY(batch.waitForFinished(-1));
    QCOMPARE(batch.exitCode(), 0);
    QCOMPARE(rgb(QImage(batchPicture, "BMP")), rgb(written));
    QCOMPARE(fileBytes(report), fileBytes(batchReport));
}

QTEST_MAIN(PictureScaleTest)
#include "picture_scale_test.moc"
