/*
 * Drives the windows GraphMu and GraphSgm through their own text box and buttons, and checks what
 * a user would see of it: the picture's pixels, the dialogs raised and the lines added to the
 * report. The windows draw from the global samples in cmmn, which are filled anew before each
 * test, and put their questions to scripted dialogs that hand out queued answers and record the
 * calls. The report writer has to be attached before a window is shown, because showing makes the
 * first drawing; it is closed before the final lines are read. A drawing adds a block of three
 * lines (blank, width, mode), so 3, 6 or 9 lines mean one, two or three drawings.
 */
#include "analysis/report_writer.h"
#include "common/posterior_store.h"
#include "graphs/graph_window.h"
#include "graph_window_rows.h"
#include "scripted_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>
#include <vector>

using namespace Korvane;
using test::reportLines;

namespace {

// Quantiles of the symmetric triangular distribution on [0, range]: a sorted sample
// whose smallest and largest values are 0 and range and whose mode is range / 2.
std::vector<double> triangularSample(int n, double range)
{
    // Needs n of at least 2, since the step below divides by n - 1.
    std::vector<double> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        // The share of the sample that lies below point i, from 0 at the first to 1 at the last.
        // With n = 2001, i = 1000 gives 0.5.
        const double p = static_cast<double>(i) / (n - 1);
        // Inverts the distribution function, one branch for each side of the mode. On the rising
        // side p = 2 (x / range)^2, so x = range * sqrt(p / 2); the falling side is its mirror
        // image. For range 1.234 and p = 0.5 this gives 1.234 * 0.5 = 0.617, the mode that the
        // report tests look for.
        x[static_cast<std::size_t>(i)] =
            p <= 0.5 ? range * std::sqrt(p / 2.0) : range - range * std::sqrt((1.0 - p) / 2.0);
    }
    // The ends are set outright, so the sample's range, from which the default kernel width
    // follows, is exactly `range`.
    x.front() = 0.0;
    x.back() = range;
    return x;
}

} // namespace

// Qt Test runs the private slots as tests, with init() before and cleanup() after each data row. A
// slot named like a test with `_data` added supplies that test's rows, so the two names have to
// change together.
class GraphWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void loadMaximisesAndFillsTheClientAreaRightOfTheButtons();
    void everyDrawingAppendsItsThreeReportLines();
    void theReportIsTheSameHoweverSoonTheWindowIsClosed_data();
    void theReportIsTheSameHoweverSoonTheWindowIsClosed();
    void theFirstDrawingIsShownRedrawnAndSavedBeforeAnyWindowEvent();
    void refusedKernelWidthKeepsThePictureAndTheReport_data();
    void refusedKernelWidthKeepsThePictureAndTheReport();
    void doubtfulKernelWidthIsDrawnOnlyWhenTheUserAgrees_data();
    void doubtfulKernelWidthIsDrawnOnlyWhenTheUserAgrees();
    void saveWritesTheLastDrawingAsABitmapOrSaysWhyNot();
    void saveRefusesTheDataFileAndTheReport();
    void saveOpensWhereThePicturesGoAndAsksBeforeReplacingOnlyAFileThatIsNoInput();
    void saveUsesTheFormatTheNameEndsInElseTheChosenFilters_data();
    void saveUsesTheFormatTheNameEndsInElseTheChosenFilters();
    void escapeLeavesTheWindowOpenAndCloseClosesIt();
    void restoringGivesTheDesignedClientArea_data();
    void restoringGivesTheDesignedClientArea();
    void sgmWindowDrawsTheSgmSample();
    void withoutASampleEveryDrawingSaysSoAndSaveWritesTheBlankPicture();

private:
    QString reportPath() const { return dir_->filePath(QStringLiteral("report.txt")); }
    // Closes the writer first, so that all it was given is in the file when the lines are read.
    // Call it last in a test, after the window is done with the report.
    QStringList closedReport()
    {
        fout_->close();
        return reportLines(reportPath());
    }
    // The three finders go by object name and dereference the result at once, so the names here
    // must match those the windows give their children.
    QLabel& picture(GraphWindow& w) { return *w.findChild<QLabel*>(QStringLiteral("pictureBox1")); }
    QLineEdit& textBox(GraphWindow& w) { return *w.findChild<QLineEdit*>(QStringLiteral("textBox1")); }
    QPushButton& button(GraphWindow& w, const char* name)
    {
        return *w.findChild<QPushButton*>(QString::fromUtf8(name));
    }
    // Brings a window to the state most tests start from: one drawing made and reported, and its
    // picture repainted at the maximised size. Waiting for exposure alone is not enough, as the
    // window can be exposed at its earlier size and an image taken then would soon be replaced.
    void showLoaded(GraphWindow& window)
    {
        window.fout = fout_.get();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The picture is painted again once the window has its maximised size.
        QTRY_VERIFY(test::pictureFillsMaximisedWindow(window));
    }

    // Declared before the writer and so destroyed after it: the folder outlives the report file
    // being written in it.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<ReportWriter> fout_;
    test::ScriptedDialogs dialogs_;
};

// Gives each data row an empty folder, a new report and fresh samples, so no row depends on what
// an earlier one left behind.
void GraphWindowTest::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    // Comes after the folder, because reportPath() reads dir_.
    fout_ = std::make_unique<ReportWriter>(reportPath().toStdString(), RegionalSymbols::invariant());
    // Assigning a new object drops the queued answers and recorded calls of the previous row,
    // which is why tests can compare exact counts.
    dialogs_ = test::ScriptedDialogs();
    // A range of 1.234 gives the default width 0.02468, shown as "0.025".
    cmmn::smpl_mu = triangularSample(2001, 1.234);
    // The sgm values are moved up by 1 and run from 1.0 to 3.5. The range stays 2.5, while the
    // mode becomes 1.0 + 1.25 = 2.25, so a window drawing the wrong sample shows up in the mode as
    // well as in the width.
    cmmn::smpl_sgm = triangularSample(2001, 2.5);
    for (double& v : cmmn::smpl_sgm)
        v += 1.0;
    // The windows go by this count, so it has to match the length of the vectors; 0 stands for no
    // sample.
    cmmn::n_data = 2001;
}

void GraphWindowTest::cleanup()
{
    // The writer goes before the folder, so its file is no longer in use when the folder is
    // deleted.
    fout_.reset();
    dir_.reset();
}

void GraphWindowTest::loadMaximisesAndFillsTheClientAreaRightOfTheButtons()
{
    GraphMu window(dialogs_);
    showLoaded(window);
    QVERIFY(window.windowState() & Qt::WindowMaximized);
    const QPushButton& reDraw = button(window, "buttonReDraw");
    const QRect box = picture(window).geometry();
    QCOMPARE(box.left(), reDraw.x() + reDraw.width() + 1);
    QCOMPARE(box.top(), 0);
    QCOMPARE(box.right() + 1, window.width());
    QCOMPARE(box.height(), window.height());
    // pw and ph count the screen's pixels, the label's geometry logical ones. The two are equal at
    // a device pixel ratio of 1, which this comparison relies on.
    QCOMPARE(QSize(window.pw, window.ph), box.size());
    QVERIFY(window.pw > 300 && window.ph > 300);
    QCOMPARE(picture(window).pixmap().size(), QSize(window.pw, window.ph));
    QCOMPARE(textBox(window).text(), QStringLiteral("0.025"));

    // The picture follows every later size, down to the smallest that shows every control;
    // it is painted anew, not drawn again, so the report does not grow.
    window.showNormal();
    // Qt raises a size below the window's minimum to that minimum. So 10 x 10 yields the smallest
    // window, and 1000 x 20 a wide one of the least height, where the buttons have the least room.
    for (const QSize asked : {QSize(700, 500), QSize(400, 300), QSize(10, 10), QSize(1000, 20)}) {
        window.resize(asked);
        QVERIFY(window.width() >= std::min(asked.width(), window.minimumWidth()));
        for (const char* name : {"buttonReDraw", "buttonSave", "buttonClose"})
            QVERIFY2(window.rect().contains(button(window, name).geometry()), qPrintable(QStringLiteral("%1 in %2x%3, min %4x%5").arg(name).arg(window.width()).arg(window.height()).arg(window.minimumWidth()).arg(window.minimumHeight())));
        QVERIFY(window.rect().contains(textBox(window).geometry()));
        const QRect shown = picture(window).geometry();
        QCOMPARE(shown.right() + 1, window.width());
        QCOMPARE(shown.height(), window.height());
        QCOMPARE(QSize(window.pw, window.ph), shown.size());
        QCOMPARE(picture(window).pixmap().size(), shown.size());
    }
    window.close();
    QCOMPARE(closedReport().size(), 3);
}

void GraphWindowTest::everyDrawingAppendsItsThreeReportLines()
{
    // As in the program, the report is in place while the window is shown, and a reader
    // of it finds every drawing there at once.
    fout_->publish();
    GraphMu window(dialogs_);
    showLoaded(window);
    QCOMPARE(reportLines(reportPath()).size(), 3);
    QTest::mouseClick(&button(window, "buttonReDraw"), Qt::LeftButton);
    textBox(window).setText(QStringLiteral("0.1"));
    QTest::mouseClick(&button(window, "buttonReDraw"), Qt::LeftButton);
    window.close();

    const QStringList lines = closedReport();
    QCOMPARE(lines.size(), 9);
    // The first block names 0.025 and not the unrounded 0.02468: the reported width is the one the
    // text box shows. The second click leaves the text alone and so repeats it.
    const QStringList widths{QStringLiteral("k_w(mu) = 0.025"), QStringLiteral("k_w(mu) = 0.025"),
                             QStringLiteral("k_w(mu) = 0.1")};
    for (int block = 0; block < 3; ++block) {
        QCOMPARE(lines[3 * block], QString());
        QCOMPARE(lines[3 * block + 1], widths[block]);
        const QString mode = lines[3 * block + 2];
        QVERIFY2(mode.startsWith(QStringLiteral("Mod(mu) = ")), qPrintable(mode));
        // Five decimals, and the mode of the triangular sample, 0.617, within smoothing error.
        const QString number = mode.mid(10);
        // Counts the characters after the point: "0.61700" has 7 characters with the point at
        // index 1, and 7 - 1 - 1 = 5.
        QCOMPARE(number.size() - number.indexOf(QLatin1Char('.')) - 1, 5);
        QVERIFY2(std::abs(number.toDouble() - 0.617) < 0.05, qPrintable(mode));
    }
    QVERIFY(dialogs_.errors.isEmpty());
}

void GraphWindowTest::theReportIsTheSameHoweverSoonTheWindowIsClosed_data()
{
    // Gives twelve rows: for each of the two windows, two moments that need no exposure and four
    // delays after it.
    test::addClosingMomentRows();
}

// The first drawing is made as the window is shown: closed before the maximised size has
// arrived, or before any event at all, the window leaves the block of a window left open.
void GraphWindowTest::theReportIsTheSameHoweverSoonTheWindowIsClosed()
{
    QFETCH(bool, mu);
    QFETCH(int, moment);
    QFETCH(int, milliseconds);
    // The reference run, closed only once the maximised picture is up. Both runs use a folder and
    // writer of their own, so fout_ plays no part here. A wait that times out returns a single
    // line naming the failure, which the size check below turns into a failed test before anything
    // is compared with it.
    const QStringList settled = test::reportOfWindowClosed(dialogs_, test::CloseMoment::whenMaximised);
    QCOMPARE(settled.size(), 3);
    QCOMPARE(settled[1], mu ? QStringLiteral("k_w(mu) = 0.025") : QStringLiteral("k_w(sgm) = 0.05"));
    QCOMPARE(test::reportOfWindowClosed(dialogs_, static_cast<test::CloseMoment>(moment), milliseconds), settled);
    QVERIFY(dialogs_.errors.isEmpty());
}

void GraphWindowTest::theFirstDrawingIsShownRedrawnAndSavedBeforeAnyWindowEvent()
{
    GraphMu window(dialogs_);
    window.fout = fout_.get();
    window.show();

    // No event has been handled: the picture of the first drawing is there at the window's
    // present size, its frame's left edge where the picture's width puts it.
    QVERIFY(window.pw > 0 && window.ph > 0);
    const QImage first = picture(window).pixmap().toImage();
    QCOMPARE(first.size(), QSize(window.pw, window.ph));
    // The frame starts a tenth of the way across, cut down to a whole pixel: a picture 455 wide
    // has it at 45. The pixel on that column is black and one three columns to the left is still
    // white margin, which shows that the picture was really painted.
    const int frameLeft = static_cast<int>(window.pw * 0.1);
    QCOMPARE(first.pixelColor(frameLeft, window.ph / 2), QColor(Qt::black));
    QCOMPARE(first.pixelColor(frameLeft - 3, window.ph / 2), QColor(Qt::white));
    QCOMPARE(textBox(window).text(), QStringLiteral("0.025"));

    // ReDraw and Save work at once.
    textBox(window).setText(QStringLiteral("0.1"));
    // click() runs the button's handler directly, without a mouse event, so the window has still
    // handled none.
    button(window, "buttonReDraw").click();
    // Images of different formats never compare equal. Both sides are brought to RGB32, because
    // the format of a pixmap's image and of one read from a bitmap file can differ.
    const QImage redrawn = picture(window).pixmap().toImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY(redrawn != first.convertToFormat(QImage::Format_RGB32));
    const QString saved = dir_->filePath(QStringLiteral("early.bmp"));
    dialogs_.saveAnswers = {saved};
    button(window, "buttonSave").click();
    QCOMPARE(QImage(saved, "BMP").convertToFormat(QImage::Format_RGB32), redrawn);

    // The maximised size brings a new picture of the last drawing; the typed width stays and
    // the report gets no line.
    QTRY_VERIFY(test::pictureFillsMaximisedWindow(window));
    // The new size proves that the first picture was painted before the maximised size arrived;
    // otherwise this test would not have covered the early state.
    QVERIFY(picture(window).pixmap().size() != first.size());
    QCOMPARE(textBox(window).text(), QStringLiteral("0.1"));
    window.close();
    const QStringList lines = closedReport();
    QCOMPARE(lines.size(), 6);
    QCOMPARE(lines[1], QStringLiteral("k_w(mu) = 0.025"));
    QCOMPARE(lines[4], QStringLiteral("k_w(mu) = 0.1"));
    QVERIFY(dialogs_.errors.isEmpty());
}

void GraphWindowTest::refusedKernelWidthKeepsThePictureAndTheReport_data()
{
    // None of these texts is a positive number, so each must end in an error without a drawing.
    QTest::addColumn<QString>("width");
    QTest::newRow("not a number") << QStringLiteral("abc");
    QTest::newRow("empty") << QString();
    QTest::newRow("zero") << QStringLiteral("0");
    QTest::newRow("negative") << QStringLiteral("-0.5");
}

void GraphWindowTest::refusedKernelWidthKeepsThePictureAndTheReport()
{
    QFETCH(QString, width);
    GraphMu window(dialogs_);
    showLoaded(window);
    const QImage before = picture(window).pixmap().toImage();
    textBox(window).setText(width);
    QTest::mouseClick(&button(window, "buttonReDraw"), Qt::LeftButton);
    QCOMPARE(dialogs_.errors.size(), 1);
    // The message quotes the text as typed. For the empty row this means a pair of quotation marks
    // with nothing between them.
    QVERIFY2(dialogs_.errors[0].contains(QStringLiteral("\"%1\"").arg(width)), qPrintable(dialogs_.errors[0]));
    QCOMPARE(picture(window).pixmap().toImage(), before);
    window.close();
    // Three lines are the first drawing's block alone, so the refused click wrote nothing.
    QCOMPARE(closedReport().size(), 3);
}

void GraphWindowTest::doubtfulKernelWidthIsDrawnOnlyWhenTheUserAgrees_data()
{
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("doubt"); // in the question; empty: drawn without one
    QTest::addColumn<QString>("reported"); // the k_w line's value when drawn
    // The mu sample spans 1.234: the grid points lie 0.001234 apart, and a kernel reaches
    // 8 widths across. A sum of 2001 terms rounds by 2001 * 2^-52 = 4.44e-13 of itself, which
    // (1.234 / h)^2 / 2 falls below from h = 1.31e6 on.
    QTest::newRow("every kernel between the points") << "1e-300" << "so small" << "1E-300";
    // This row and the next lie on either side of the limit: 8 * 0.00015 = 0.0012 is less than the
    // spacing 0.001234, while 8 * 0.00016 = 0.00128 is more.
    QTest::newRow("kernel narrower than the spacing") << "0.00015" << "so small" << "0.00015";
    QTest::newRow("kernel wider than the spacing") << "0.00016" << "" << "0.00016";
    QTest::newRow("flat as a sum of ones") << "1e300" << "so large" << "1E+300";
    // For 2e6, (1.234 / 2e6)^2 / 2 = 1.9e-13 is below the rounding of 4.44e-13, so the curve
    // cannot be told from a flat one. For 1e6 in the next row it is 7.6e-13, still above.
    QTest::newRow("flat within rounding") << "2e6" << "so large" << "2000000";
    QTest::newRow("smooth, but not flat") << "1e6" << "" << "1000000";
    // Dropping the comma turns "1,5" into 15, and a group of one digit suggests that 1.5 was
    // meant. In "1,000" the group has three digits, so 1000 is taken without a question.
    QTest::newRow("a decimal comma read as a group separator") << "1,5" << "was read as 15, since \",\"" << "15";
    QTest::newRow("groups of three") << "1,000" << "" << "1000";
}

// A width that most likely means another number, or that cannot show a density, is drawn
// only after an OK; Cancel, the default, leaves the picture and the report as they were.
void GraphWindowTest::doubtfulKernelWidthIsDrawnOnlyWhenTheUserAgrees()
{
    QFETCH(QString, width);
    QFETCH(QString, doubt);
    QFETCH(QString, reported);
    GraphMu window(dialogs_);
    showLoaded(window);
    const QImage first = picture(window).pixmap().toImage();
    textBox(window).setText(width);
    // Queued for rows without a doubt too. If such a row did raise a question, the answer would be
    // Cancel, nothing would be drawn, and the count of six lines below would fail.
    dialogs_.confirmAnswers = {false};
    QTest::mouseClick(&button(window, "buttonReDraw"), Qt::LeftButton);
    if (!doubt.isEmpty()) {
        QCOMPARE(dialogs_.confirmations.size(), 1);
        QVERIFY2(dialogs_.confirmations[0].contains(QStringLiteral("\"%1\"").arg(width)) &&
                     dialogs_.confirmations[0].contains(doubt) &&
                     dialogs_.confirmations[0].endsWith(QStringLiteral("Choose OK to draw anyway, or Cancel to keep "
                                                                       "the picture as it is.")),
                 qPrintable(dialogs_.confirmations[0]));
        QCOMPARE(picture(window).pixmap().toImage(), first);
        // The same text is asked about again: an earlier Cancel is not remembered, and only this
        // second click draws.
        dialogs_.confirmAnswers = {true};
        QTest::mouseClick(&button(window, "buttonReDraw"), Qt::LeftButton);
        QCOMPARE(dialogs_.confirmations.size(), 2);
    }
    QVERIFY(dialogs_.errors.isEmpty());
    window.close();
    const QStringList lines = closedReport();
    // Six lines are two blocks, the first drawing's and one more. For a doubtful width this also
    // shows that the cancelled click left no line.
    QCOMPARE(lines.size(), 6);
    QCOMPARE(lines[4], QStringLiteral("k_w(mu) = ") + reported);
}

void GraphWindowTest::saveWritesTheLastDrawingAsABitmapOrSaysWhyNot()
{
    GraphMu window(dialogs_);
    showLoaded(window);
    // Edited but not redrawn: the file holds the picture on show.
    textBox(window).setText(QStringLiteral("0.3"));
    const QImage shown = picture(window).pixmap().toImage().convertToFormat(QImage::Format_RGB32);

    const QString saved = dir_->filePath(QStringLiteral("mu.bmp"));
    const QString unwritable = dir_->filePath(QStringLiteral("missing/mu.bmp"));
    // One answer for each click: a writable path, an empty name as a cancelled dialog gives, and a
    // path in a folder that does not exist.
    dialogs_.saveAnswers = {saved, QString(), unwritable};
    for (int click = 0; click < 3; ++click)
        QTest::mouseClick(&button(window, "buttonSave"), Qt::LeftButton);

    QCOMPARE(dialogs_.saveRequests.size(), std::size_t{3});
    const FileRequest& request = dialogs_.saveRequests[0];
    QCOMPARE(request.filter, QStringLiteral("Bitmap(*.bmp);;PNG(*.png);;SVG(*.svg);;PDF(*.pdf)"));
    QCOMPARE(request.defaultSuffix, QStringLiteral("bmp"));
    QCOMPARE(request.fileName, QString());

    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A bitmap file starts with the letters BM, so this checks the format of the file itself and
    // not just its name.
    QCOMPARE(file.read(2), QByteArray("BM"));
    const QImage written(saved, "BMP");
    QCOMPARE(written.size(), QSize(window.pw, window.ph));
    QCOMPARE(written.convertToFormat(QImage::Format_RGB32), shown);

    // The cancelled dialog says nothing; the failed write says why.
    QCOMPARE(dialogs_.messages, QStringList{saved + QStringLiteral(" was saved.")});
    QCOMPARE(dialogs_.errors.size(), 1);
    QVERIFY2(dialogs_.errors[0].contains(unwritable), qPrintable(dialogs_.errors[0]));
    // The file and the reason, each once.
    QCOMPARE(dialogs_.errors[0], QStringLiteral("Cannot write the picture %1: No such file or directory").arg(unwritable));
    QVERIFY(!QFile::exists(unwritable));
    window.close();
}

void GraphWindowTest::saveRefusesTheDataFileAndTheReport()
{
    const QString data = dir_->filePath(QStringLiteral("d.txt"));
    QFile dataFile(data);
    QVERIFY(dataFile.open(QIODevice::WriteOnly) && dataFile.write("/\r\n1\r\n2\r\n/\r\n") > 0);
    dataFile.close();
    GraphMu window(dialogs_);
    window.dataFile = data.toStdString();
    showLoaded(window);
    // The first path names the data file with an extra "/./", so it differs as text from
    // window.dataFile. The refusal has to come from recognising the same file, not from comparing
    // strings.
    dialogs_.saveAnswers = {dir_->path() + QStringLiteral("/./d.txt"), reportPath()};
    for (int click = 0; click < 2; ++click)
        QTest::mouseClick(&button(window, "buttonSave"), Qt::LeftButton);

    QVERIFY(dialogs_.messages.isEmpty());
    QCOMPARE(dialogs_.errors.size(), 2);
    QVERIFY2(dialogs_.errors[0].contains(QStringLiteral("is the same file as the data file")),
             qPrintable(dialogs_.errors[0]));
    QVERIFY2(dialogs_.errors[1].contains(QStringLiteral("is the same file as the report file")),
             qPrintable(dialogs_.errors[1]));
    // The data file still holds its four lines: the refusal came before anything was opened for
    // writing.
    QCOMPARE(reportLines(data), (QStringList{"/", "1", "2", "/"}));
    window.close();
    QCOMPARE(closedReport().size(), 3); // the drawing's block, no picture
}

void GraphWindowTest::saveOpensWhereThePicturesGoAndAsksBeforeReplacingOnlyAFileThatIsNoInput()
{
    GraphMu window(dialogs_);
    showLoaded(window);
    const QString folder = dir_->filePath(QStringLiteral("pictures"));
    QVERIFY(QDir().mkpath(folder));
    // From here on the local string hides the helper picture() in this test.
    const QString picture = folder + QStringLiteral("/mu.bmp");
    QFile old(picture);
    // The file has to exist beforehand, or there would be nothing to ask about replacing.
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    old.close();
    // The first click picks the existing picture and is told not to replace it, the second picks
    // it again and is told to, and the third picks the report.
    dialogs_.saveAnswers = {picture, picture, reportPath()};
    dialogs_.questionAnswers = {false, true};
    for (int click = 0; click < 3; ++click)
        button(window, "buttonSave").click();

    // A declined question ends the first save without a message. For the report an error follows
    // the save dialog directly: the check for input files comes before the question, so the user
    // is never offered to replace one.
    QCOMPARE(dialogs_.calls, (QStringList{"save", "question", "save", "question", "message", "save", "error"}));
    QCOMPARE(dialogs_.questions[0], picture + QStringLiteral(" already exists.\nDo you want to replace it?"));
    QCOMPARE(dialogs_.saveRequests[0].directory, dir_->path()); // the report's folder
    QCOMPARE(dialogs_.saveRequests[1].directory, dir_->path()); // nothing saved yet
    QCOMPARE(dialogs_.saveRequests[2].directory, folder);       // the last picture's
    QCOMPARE(QImage(picture, "BMP").size(), QSize(window.pw, window.ph));
    QVERIFY2(dialogs_.errors[0].contains(QStringLiteral("is the same file as the report file")),
             qPrintable(dialogs_.errors[0]));
    window.close();
}

void GraphWindowTest::saveUsesTheFormatTheNameEndsInElseTheChosenFilters_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("saved"); // empty: refused
    QTest::addColumn<QByteArray>("magic");
    // The first bytes expected for each format, compared with the start of the saved file. The
    // escape \x89 ends at the P, which is no hexadecimal digit.
    const QByteArray bmp("BM"), png("\x89PNG"), svg("<?xml"), pdf("%PDF-");
    QTest::newRow("bitmap") << "g.bmp" << "Bitmap(*.bmp)" << "g.bmp" << bmp;
    QTest::newRow("PNG filter") << "g.png" << "PNG(*.png)" << "g.png" << png;
    QTest::newRow("SVG filter") << "g.svg" << "SVG(*.svg)" << "g.svg" << svg;
    QTest::newRow("PDF filter") << "g.pdf" << "PDF(*.pdf)" << "g.pdf" << pdf;
    // A known ending in the typed name outranks the chosen filter, whatever its case, and the name
    // is kept as typed. The filter decides only when the name has no ending, and then its own is
    // added.
    QTest::newRow("typed .png under Bitmap") << "g.png" << "Bitmap(*.bmp)" << "g.png" << png;
    QTest::newRow("typed .PDF under SVG") << "g.PDF" << "SVG(*.svg)" << "g.PDF" << pdf;
    QTest::newRow("no ending under PDF") << "g" << "PDF(*.pdf)" << "g.pdf" << pdf;
    // Only the part after the last slash is searched for an ending, so the dot in "f.d" does not
    // count and .png is added.
    QTest::newRow("no ending in a folder with a dot") << "f.d/g" << "PNG(*.png)" << "f.d/g.png" << png;
    // Names that korvane-batch refuses: the file would not be what its name says.
    QTest::newRow("other ending under SVG") << "g.v2" << "SVG(*.svg)" << "" << QByteArray();
    QTest::newRow("a JPEG name") << "g.jpg" << "Bitmap(*.bmp)" << "" << QByteArray();
    QTest::newRow("a text name") << "g.txt" << "PNG(*.png)" << "" << QByteArray();
    QTest::newRow("a bare dot") << "g." << "Bitmap(*.bmp)" << "" << QByteArray();
    // The last ending is the one that counts, here .old, although .bmp comes earlier in the name.
    QTest::newRow("a picture's name, then more") << "g.bmp.old" << "Bitmap(*.bmp)" << "" << QByteArray();
}

void GraphWindowTest::saveUsesTheFormatTheNameEndsInElseTheChosenFilters()
{
    QFETCH(QString, name);
    QFETCH(QString, filter);
    QFETCH(QString, saved);
    QFETCH(QByteArray, magic);
    // Needed by the row that saves into "f.d", and made for all rows alike so that they start from
    // the same folder.
    QVERIFY(QDir(dir_->path()).mkpath(QStringLiteral("f.d")));
    GraphSgm window(dialogs_);
    showLoaded(window);
    const QString path = dir_->filePath(name);
    dialogs_.saveAnswers = {path};
    dialogs_.saveFilterAnswers = {filter};
    // Listed just before the click, with hidden files included, so that a refused save is also
    // caught if it leaves a temporary or dot file behind.
    const QStringList before = QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden);
    QTest::mouseClick(&button(window, "buttonSave"), Qt::LeftButton);
    window.close();
    if (saved.isEmpty()) {
        QVERIFY(dialogs_.messages.isEmpty());
        QCOMPARE(dialogs_.errors,
                 QStringList{QStringLiteral("Nothing was saved: a picture needs a name ending in .bmp, .png, .svg or "
                                            ".pdf (in any case), or no ending for the chosen type, not \"%1\".")
                                 .arg(name)});
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden), before);
        return;
    }
    QVERIFY(dialogs_.errors.isEmpty());
    QCOMPARE(dialogs_.messages, QStringList{dir_->filePath(saved) + QStringLiteral(" was saved.")});
    QFile file(dir_->filePath(saved));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Reads just as many bytes as the row's signature has: two for a bitmap, five for SVG and PDF.
    QCOMPARE(file.read(magic.size()), magic);
}

void GraphWindowTest::escapeLeavesTheWindowOpenAndCloseClosesIt()
{
    GraphMu window(dialogs_);
    showLoaded(window);
    // Escape goes to the window, the text box and a button in turn, because the widget that
    // receives a key may handle it or pass it on to its parent.
    QTest::keyClick(&window, Qt::Key_Escape);
    QTest::keyClick(&textBox(window), Qt::Key_Escape);
    QTest::keyClick(&button(window, "buttonSave"), Qt::Key_Escape);
    QVERIFY(window.isVisible());
    QTest::mouseClick(&button(window, "buttonClose"), Qt::LeftButton);
    QVERIFY(!window.isVisible());
}

void GraphWindowTest::restoringGivesTheDesignedClientArea_data()
{
    test::addGraphWindowRows();
}

void GraphWindowTest::restoringGivesTheDesignedClientArea()
{
    const std::unique_ptr<GraphWindow> window = test::graphWindowOfRow(dialogs_);
    showLoaded(*window);
    const QSize designed = test::designedSizeOfRow(*window);
    // Were the maximised size equal to the designed one, the comparison after showNormal() would
    // hold without anything having been restored.
    QVERIFY(window->size() != designed);
    window->showNormal();
    // Retries, since the restored size may arrive only after further events have been handled.
    QTRY_COMPARE(window->size(), designed);
    window->close();
}

void GraphWindowTest::sgmWindowDrawsTheSgmSample()
{
    GraphSgm window(dialogs_);
    showLoaded(window);
    QCOMPARE(textBox(window).text(), QStringLiteral("0.050")); // range 2.5 / 50
    window.close();
    const QStringList lines = closedReport();
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[1], QStringLiteral("k_w(sgm) = 0.05"));
    // "Mod(sgm) = " is 11 characters long, one more than the mu form. The expected mode is 1.0 +
    // 2.5 / 2 = 2.25, and the tolerance leaves room for the shift that smoothing brings.
    QVERIFY2(std::abs(lines[2].mid(11).toDouble() - 2.25) < 0.1, qPrintable(lines[2]));
}

void GraphWindowTest::withoutASampleEveryDrawingSaysSoAndSaveWritesTheBlankPicture()
{
    // The vectors keep their 2001 values; the count alone tells the window that there is no
    // sample. init() sets it back for the next test.
    cmmn::n_data = 0;
    GraphMu window(dialogs_);
    window.fout = fout_.get();
    window.show();
    button(window, "buttonReDraw").click();
    const QString saved = dir_->filePath(QStringLiteral("blank.png"));
    dialogs_.saveAnswers = {saved};
    button(window, "buttonSave").click();
    window.close();

    const QString none = QStringLiteral("There is no posterior sample to draw.");
    // One error comes from the drawing made on showing and one from the ReDraw click. Save adds
    // none, as a blank picture may be saved.
    QCOMPARE(dialogs_.errors, (QStringList{none, none}));
    QCOMPARE(textBox(window).text(), QString());
    // The saved picture is compared with a plain white image of the window's picture size. Both
    // are ARGB32, so a transparent background would fail as well.
    QImage blank(window.pw, window.ph, QImage::Format_ARGB32);
    blank.fill(Qt::white);
    QCOMPARE(QImage(saved).convertToFormat(QImage::Format_ARGB32), blank);
    // No block is written without a sample. An empty file splits into one empty string, which
    // reportLines() drops, so the list is empty.
    QCOMPARE(closedReport(), QStringList());
}

// Supplies main() with a QApplication, which widgets need. The .moc file is included after it
// because a Q_OBJECT class defined in a source file needs its generated code in the same
// translation unit.
QTEST_MAIN(GraphWindowTest)
#include "graph_window_test.moc"
