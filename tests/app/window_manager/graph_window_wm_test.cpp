#include "app/my_form.h"
#include "common/posterior_store.h"
#include "graphs/graph_window.h"
#include "graph_window_rows.h"
#include "scripted_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>

#include <memory>
#include <vector>

using namespace Korvane;

namespace {

std::vector<double> evenSample(double from, double to)
{
    std::vector<double> x;
    for (int i = 0; i <= 2000; ++i)
        x.push_back(from + (to - from) * i / 2000.0);
    return x;
}

// A screenshot of the whole screen into KORVANE_SCREENSHOT_DIR, when it is set.
void screenshot(const QString& name)
{
    const QString dir = qEnvironmentVariable("KORVANE_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        QGuiApplication::primaryScreen()->grabWindow(0).save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace

// The graph windows on an X server as a window manager (openbox) maximises and restores them,
// or as they do it themselves where there is none.
class GraphWindowUnderWindowManagerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void thePictureFillsTheMaximisedClientAreaAndRestoringGivesTheDesignedOne_data();
    void thePictureFillsTheMaximisedClientAreaAndRestoringGivesTheDesignedOne();
    void theReportIsTheSameWhenClosedSoonAfterMapping_data();
    void theReportIsTheSameWhenClosedSoonAfterMapping();
    void theFileDialogsFitTheScreen();
    void aTypedPathIsAcceptedAfterACancelledReportDialog_data();
    void aTypedPathIsAcceptedAfterACancelledReportDialog();
    void whatIsShownIsSavedAtEverySize_data();
    void whatIsShownIsSavedAtEverySize();
    void theWindowManagerIsToldTheMainWindowIsTheParent_data();
    void theWindowManagerIsToldTheMainWindowIsTheParent();

private:
    test::ScriptedDialogs dialogs_;
    QStringList settledReports_[2];
};

void GraphWindowUnderWindowManagerTest::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    cmmn::smpl_mu = evenSample(50.0, 54.0);
    cmmn::smpl_sgm = evenSample(0.5, 1.5);
    cmmn::n_data = 2001;
}

void GraphWindowUnderWindowManagerTest::thePictureFillsTheMaximisedClientAreaAndRestoringGivesTheDesignedOne_data()
{
    test::addGraphWindowRows();
}

void GraphWindowUnderWindowManagerTest::thePictureFillsTheMaximisedClientAreaAndRestoringGivesTheDesignedOne()
{
    const std::unique_ptr<GraphWindow> window = test::graphWindowOfRow(dialogs_);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QTest::qWait(20); // painted
    screenshot(window->objectName() + QStringLiteral("-first-paint"));
    // The window manager's maximised client area, all of it right of the buttons.
    // At a scale factor of 2 the frame's logical size is rounded from odd pixel counts.
    const int rounding = window->devicePixelRatioF() == 1.0 ? 0 : 1;
    const QRect work = window->screen()->availableGeometry().adjusted(-rounding, -rounding, rounding, rounding);
    // A busy window manager may settle the frame in more than one step; the picture follows.
    const auto settled = [&] {
        return test::pictureFillsMaximisedWindow(*window) && work.contains(window->frameGeometry());
    };
    const auto state = [&] {
        const QRect frame = window->frameGeometry();
        return test::maximisedFitState(*window) + QStringLiteral(", frame %1,%2 %3x%4")
                                                      .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
    };
    QTRY_VERIFY2_WITH_TIMEOUT(settled(), qPrintable(state()), 10000);
    QTest::qWait(300); // anything the window manager still had to say has arrived
    QVERIFY2(settled(), qPrintable(state()));
    QVERIFY(window->isMaximized());
    QVERIFY(window->width() > work.width() - 20 && window->height() > work.height() - 60);
    const auto* picture = window->findChild<QLabel*>(QStringLiteral("pictureBox1"));
    const auto* reDraw = window->findChild<QPushButton*>(QStringLiteral("buttonReDraw"));
    const QRect box = picture->geometry();
    QCOMPARE(box.left(), reDraw->x() + reDraw->width() + 1);
    QCOMPARE(box.top(), 0);
    QCOMPARE(box.right() + 1, window->width());
    QCOMPARE(box.bottom() + 1, window->height());
    // At the screen's pixels: twice the box's size at a scale factor of 2.
    QCOMPARE(QSize(window->pw, window->ph), box.size() * window->devicePixelRatioF());
    QCOMPARE(picture->pixmap().size(), QSize(window->pw, window->ph));
    // Within the rounding to whole pixels of a fractional scale factor.
    const QSizeF shown = picture->pixmap().deviceIndependentSize();
    QVERIFY(qAbs(shown.width() - box.width()) < 1 && qAbs(shown.height() - box.height()) < 1);
    screenshot(window->objectName() + QStringLiteral("-maximised"));

    // Escape leaves it open.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    QTest::qWait(100);
    QVERIFY(window->isVisible());

    const QSize designed = test::designedSizeOfRow(*window);
    window->showNormal();
    QTRY_VERIFY_WITH_TIMEOUT(!window->isMaximized() && window->size() == designed, 5000);
    QTest::qWait(300);
    QCOMPARE(window->size(), designed);
    screenshot(window->objectName() + QStringLiteral("-restored"));
    window->close();
}

void GraphWindowUnderWindowManagerTest::theReportIsTheSameWhenClosedSoonAfterMapping_data()
{
    test::addClosingMomentRows();
}

// However soon the user closes a window, before a window manager has maximised it or before
// it has maximised itself, its report block is the one of a window left open.
void GraphWindowUnderWindowManagerTest::theReportIsTheSameWhenClosedSoonAfterMapping()
{
    QFETCH(bool, mu);
    QFETCH(int, moment);
    QFETCH(int, milliseconds);
    // Once per window: without a window manager the maximised size takes a second to come.
    QStringList& settled = settledReports_[mu ? 0 : 1];
    if (settled.isEmpty())
        settled = test::reportOfWindowClosed(dialogs_, test::CloseMoment::whenMaximised);
    QCOMPARE(settled.size(), 3);
    QCOMPARE(settled[1], mu ? QStringLiteral("k_w(mu) = 0.08") : QStringLiteral("k_w(sgm) = 0.02"));
    const QStringList quick =
        test::reportOfWindowClosed(dialogs_, static_cast<test::CloseMoment>(moment), milliseconds);
    QCOMPARE(quick, settled);
    QVERIFY(dialogs_.errors.isEmpty());
}

// Also at a scale factor of 2 on a small screen, where the toolkit's preferred size of a
// file dialog is larger than the screen.
void GraphWindowUnderWindowManagerTest::theFileDialogsFitTheScreen()
{
    for (const bool save : {false, true}) {
        QRect frame;
        QRect work;
        QTimer user;
        connect(&user, &QTimer::timeout, this, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            QTest::qWait(300); // the window manager has placed it
            frame = dialog->frameGeometry();
            work = dialog->screen()->availableGeometry();
            screenshot(save ? QStringLiteral("save-dialog") : QStringLiteral("open-dialog"));
            dialog->reject();
        });
        user.start(50);
        const FileRequest request{QStringLiteral("出力データファイル名 ?"), QStringLiteral("Text File (*.txt)"),
                                  QString(), QStringLiteral("txt"), QString()};
        if (save)
            qtUserDialogs().saveFileName(nullptr, request);
        else
            qtUserDialogs().openFileName(nullptr, request);
        QVERIFY(frame.isValid());
        QVERIFY2(work.contains(frame), qPrintable(QStringLiteral("frame %1,%2 %3x%4 on %5x%6 at scale %7")
                                                      .arg(frame.x()).arg(frame.y()).arg(frame.width())
                                                      .arg(frame.height()).arg(work.width()).arg(work.height())
                                                      .arg(qApp->devicePixelRatio())));
    }
}

void GraphWindowUnderWindowManagerTest::aTypedPathIsAcceptedAfterACancelledReportDialog_data()
{
    QTest::addColumn<QString>("typed"); // below the working folder
    QTest::addColumn<bool>("altO");     // Open by its mnemonic, not by Return
    QTest::newRow("a one-letter folder") << "d/data.txt" << false;
    QTest::newRow("a one-letter folder, Alt+O") << "d/data.txt" << true;
    QTest::newRow("a longer folder") << "lots/lot7.txt" << false;
    QTest::newRow("a folder named as the file begins") << "data/data.txt" << false;
}

// GO, the data file typed, Cancel in the report dialog, GO again and the same path typed:
// the second data dialog takes it as the first did, from the keyboard alone.
void GraphWindowUnderWindowManagerTest::aTypedPathIsAcceptedAfterACancelledReportDialog()
{
    QFETCH(QString, typed);
    QFETCH(bool, altO);
    QTemporaryDir top;
    QVERIFY(top.isValid());
    QVERIFY(QDir(top.path()).mkpath(QFileInfo(typed).path()));
    QVERIFY(QFile::copy(QStringLiteral(KORVANE_SOURCE_DIR "/examples/sample-data.txt"), top.filePath(typed)));
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(top.path()));

    // Types into whichever file dialog is open, once it has settled: the path and Return in a
    // data dialog, Escape in a report dialog.
    QStringList seen;
    QTimer user;
    connect(&user, &QTimer::timeout, this, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || dialog->property("korvaneTyped").toBool())
            return;
        dialog->setProperty("korvaneTyped", true);
        QTest::qWait(300);
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!edit) {
            seen.append(QStringLiteral("a dialog without a file name field"));
            dialog->reject();
            return;
        }
        if (dialog->acceptMode() == QFileDialog::AcceptSave) {
            // The second report dialog shows that the typed path was taken.
            screenshot(QStringLiteral("typed-path-then-report-dialog-%1").arg(seen.size()));
            seen.append(QStringLiteral("report"));
            QTest::keyClick(edit, Qt::Key_Escape);
            return;
        }
        QTest::keyClicks(edit, typed, Qt::NoModifier, 20);
        QTest::qWait(200);
        if (altO)
            QTest::keyClick(edit, Qt::Key_O, Qt::AltModifier);
        else
            QTest::keyClick(edit, Qt::Key_Return);
        QTest::qWait(300);

        seen.append(dialog->isVisible() ? QStringLiteral("data still open with \"%1\"").arg(edit->text())
                                        : QStringLiteral("data"));
        if (dialog->isVisible())
            dialog->reject();
    });
    user.start(50);
    // A box of the file dialog's own ("File not found") says what went wrong. A timer of its
    // own, as a timer is not called again while its call waits in the box.
    QTimer boxes;
    connect(&boxes, &QTimer::timeout, this, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            seen.append(QStringLiteral("box: ") + box->text());
            box->reject();
        }
    });
    boxes.start(50);
    {
        MyForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* go = form.findChild<QPushButton*>(QStringLiteral("buttonGO"));
        for (int click = 0; click < 2; ++click)
            go->click();
        form.close();
    }
    user.stop();
    QDir::setCurrent(before);
    QCOMPARE(seen, (QStringList{"data", "report", "data", "report"}));
}

void GraphWindowUnderWindowManagerTest::whatIsShownIsSavedAtEverySize_data()
{
    test::addGraphWindowRows();
}

// Opened from the main window as the program opens it, each graph window fills the work area
// (maximised by the window manager, or by itself where there is none), with the whole title
// in the picture; Save writes the pixels shown, also after the window is restored and resized.
void GraphWindowUnderWindowManagerTest::whatIsShownIsSavedAtEverySize()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    MyForm form(dialogs_);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const std::unique_ptr<GraphWindow> window = test::graphWindowOfRow(dialogs_, &form);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // A window manager groups it with the main window and keeps it above.
    QVERIFY(window->windowHandle()->transientParent() == form.windowHandle());
    QTRY_VERIFY2_WITH_TIMEOUT(test::pictureFillsMaximisedWindow(*window), qPrintable(test::maximisedFitState(*window)),
                              10000);
    auto* picture = window->findChild<QLabel*>(QStringLiteral("pictureBox1"));
    const auto savedIsShown = [&](const QString& name) {
        const QImage shown = picture->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
        const QString path = dir.filePath(name);
        dialogs_.saveAnswers = {path};
        dialogs_.saveFilterAnswers = {QStringLiteral("PNG(*.png)")};
        window->buttonSave_Click();
        const QImage saved = QImage(path).convertToFormat(QImage::Format_RGB32);
        return !shown.isNull() && saved == shown;
    };
    // The title is centred in the top tenth: whole, it leaves both side margins white.
    const auto titleIsWhole = [&] {
        const QImage shown = picture->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < shown.height() / 10; ++y)
            for (const int x : {0, 1, shown.width() - 2, shown.width() - 1})
                if (shown.pixel(x, y) != qRgb(255, 255, 255))
                    return false;
        return true;
    };
    QVERIFY(savedIsShown(QStringLiteral("maximised.png")));
    QVERIFY(titleIsWhole());
    QTest::qWait(300); // on the screen
    screenshot(window->objectName() + QStringLiteral("-from-main-window"));

    window->showNormal();
    QTRY_VERIFY_WITH_TIMEOUT(!window->isMaximized() && window->size() == test::designedSizeOfRow(*window), 5000);
    // Three quarters of the work area, which fits on the small screen at a scale factor of 2.
    const QSize resized = (window->screen()->availableGeometry().size() * 3 / 4).expandedTo(window->minimumSize());
    window->resize(resized);
    const auto follows = [&] {
        const QRect box = picture->geometry();
        return box.right() + 1 == window->width() && box.bottom() + 1 == window->height() &&
               picture->pixmap().size() == box.size() * window->devicePixelRatioF();
    };
    const auto sizes = [&] {
        return QStringLiteral("window %1x%2, asked %3x%4, minimum %5x%6; %7")
            .arg(window->width()).arg(window->height()).arg(resized.width()).arg(resized.height())
            .arg(window->minimumWidth()).arg(window->minimumHeight()).arg(test::maximisedFitState(*window));
    };
    QTRY_VERIFY2_WITH_TIMEOUT(follows() && window->size() == resized, qPrintable(sizes()), 5000);
    QVERIFY(savedIsShown(QStringLiteral("resized.png")));
    QTest::qWait(300); // on the screen
    screenshot(window->objectName() + QStringLiteral("-resized"));
    // No smaller than what shows every button.
    window->resize(50, 50);
    QTRY_VERIFY_WITH_TIMEOUT(follows() && window->size() == window->minimumSize(), 5000);
    for (const char* name : {"buttonReDraw", "buttonSave", "buttonClose"}) {
        const auto* control = window->findChild<QPushButton*>(QString::fromLatin1(name));
        QVERIFY2(window->rect().contains(control->geometry()), name);
    }
    QTest::qWait(300); // on the screen
    screenshot(window->objectName() + QStringLiteral("-smallest"));
    QVERIFY2(dialogs_.errors.isEmpty(), qPrintable(dialogs_.errors.join(QLatin1Char('\n'))));
    window->close();
    form.close();
}

void GraphWindowUnderWindowManagerTest::theWindowManagerIsToldTheMainWindowIsTheParent_data()
{
    test::addGraphWindowRows();
}

// The toolkit's own transient parent is not enough: it names it to the X server only for
// dialog-like windows, and a window manager groups and stacks by what the server holds.
void GraphWindowUnderWindowManagerTest::theWindowManagerIsToldTheMainWindowIsTheParent()
{
    const QString xprop = QStandardPaths::findExecutable(QStringLiteral("xprop"));
    if (xprop.isEmpty())
        QSKIP("xprop (x11-utils) is not installed");
    MyForm form(dialogs_);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const std::unique_ptr<GraphWindow> window = test::graphWindowOfRow(dialogs_, &form);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QProcess query;
    query.start(xprop, {QStringLiteral("-id"), QString::number(window->winId()), QStringLiteral("WM_TRANSIENT_FOR")});
    QVERIFY(query.waitForFinished(10000));
    const QByteArray answer = query.readAllStandardOutput().trimmed();
    // "WM_TRANSIENT_FOR(WINDOW): window id # 0x400006"
    const QByteArray expected = "window id # 0x" + QByteArray::number(qulonglong(form.winId()), 16);
    QVERIFY2(answer.endsWith(expected), answer.constData());
    window->close();
}

QTEST_MAIN(GraphWindowUnderWindowManagerTest)
#include "graph_window_wm_test.moc"
