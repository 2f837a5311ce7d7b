/*
 * Presses GO in the main window and follows the whole run: data dialog, report dialog, sampling,
 * two graph windows, report. ScriptedDialogs supplies the answers and records each request, while
 * User acts from a timer, because the click returns only when GO has finished. The tests cover a
 * complete run, refusals that must leave the window ready for another try, and failures while
 * writing. Each test works in a fresh temporary folder and reads the results from the recorded
 * dialogs, the window's state and the files left behind.
 */
#include "app/my_form.h"
#include "graphs/graph_window.h"
#include "graph_window_rows.h"
#include "scripted_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <unistd.h>

using namespace Korvane;

namespace {

// The text that must be back after each attempt that ends before a run, which shows that the
// window was reset.
const QString initialLabel = QStringLiteral("GO ボタンをクリックして下さい");

QString sampleDataPath()
{
    return QDir::cleanPath(QStringLiteral(KORVANE_SOURCE_DIR "/examples/sample-data.txt"));
}

// The marker keeps a file that cannot be opened apart from one that is empty.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Replaces whatever the file held, and is true only if every byte was accepted.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QLabel& statusLabel(MyForm& form)
{
    return *form.findChild<QLabel*>(QStringLiteral("label1"));
}

QPushButton& goButton(MyForm& form)
{
    return *form.findChild<QPushButton*>(QStringLiteral("buttonGO"));
}

// Acts as the user while GO runs: it is called from every event loop that the run and
// the modal graph windows spin, tries to close the main window and the progress window
// during the run, and closes each graph window at once or, if asked, once it is maximised.
// Asked to save pictures, it presses Save in each graph window before closing it.
class User : public QObject {
public:
    // Has to exist before GO is clicked, since the click does not return until the run is over.
    // The zero interval makes act run whenever an event loop turns, including the loops inside GO.
    explicit User(MyForm& form, bool waitForMaximised = false, bool savePictures = false)
        : form_(form), waitForMaximised_(waitForMaximised), savePictures_(savePictures)
    {
        connect(&timer_, &QTimer::timeout, this, &User::act);
        timer_.start(0);
    }

    // Filled in by act during the run and read by the test once the click has returned.
    bool triedDuringRun = false;
    bool mainWindowStayedOpen = false;
    bool goWasDisabled = false;
    QString labelDuringRun;
    bool closedProgressWindow = false;
    QStringList graphWindows;

private:
    void act()
    {
        // The attempts on the main window wait for a moment when the run is on and no modal window
        // is up; a graph window would block the form and hide whether the form itself refuses to
        // close.
        if (form_.isRunning() && !triedDuringRun && !QApplication::activeModalWidget()) {
            // Set before anything else, so that the attempt is made once, however often act is
            // called.
            triedDuringRun = true;
            // close returns false if the window refused, and the window must also still be
            // visible.
            mainWindowStayedOpen = !form_.close() && form_.isVisible();
            goWasDisabled = !goButton(form_).isEnabled();
            labelDuringRun = statusLabel(form_).text();
            // The progress window is not reachable through the form, so it is looked up by object
            // name among the top-level widgets. Closing it must not end the run.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QStringLiteral("DispMessage") && w->isVisible())
                    closedProgressWindow = w->close();
        }
        auto* graph = qobject_cast<GraphWindow*>(QApplication::activeModalWidget());
        // Without waiting, the window is closed at the first turn that finds it, perhaps before it
        // is fully laid out; with waiting, ticks pass until the picture fills the maximised
        // window.
        if (graph && (!waitForMaximised_ || test::pictureFillsMaximisedWindow(*graph))) {
            graphWindows.append(graph->objectName());
            // Saving comes before close, while the window is still there, and takes the next
            // answers from the scripted save dialog.
            if (savePictures_)
                graph->buttonSave_Click();
            graph->close();
        }
    }

    MyForm& form_;
    bool waitForMaximised_;
    bool savePictures_;
    QTimer timer_;
};

} // namespace

class GoHandlerTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again for each data row, so no row sees the
    // files of another.
    void init();
    void aCompleteRunWritesTheReportOfTheBatchRunner_data();
    void aCompleteRunWritesTheReportOfTheBatchRunner();
    void theDialogsOpenBesideTheFilesAndRefuseAnInputBeforeAskingToReplace_data();
    void theDialogsOpenBesideTheFilesAndRefuseAnInputBeforeAskingToReplace();
    void aReportThatCannotBeWrittenIsReportedInsteadOfSaved();
    void theReportNamesTheDataFileAsTheSystemResolvesIt();
    void theDataFileIsRefusedAsReportHoweverItIsSpelt();
    void goStaysAvailableWhenNothingCanBeRun_data();
    void goStaysAvailableWhenNothingCanBeRun();
    void aMisreadNumberIsAskedAboutBeforeAnythingIsWritten_data();
    void aMisreadNumberIsAskedAboutBeforeAnythingIsWritten();
    void scaleSgmIsTheTuningRule();

private:
    // Replacing the pointer in init deletes the previous folder together with its files.
    std::unique_ptr<QTemporaryDir> dir_;
};

void GoHandlerTest::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

// Both rows expect the same report, so the moment at which the graph windows are closed must not
// affect the figures.
void GoHandlerTest::aCompleteRunWritesTheReportOfTheBatchRunner_data()
{
    QTest::addColumn<bool>("waitForMaximised");
    QTest::newRow("graph windows closed at the first event-loop turn") << false;
    QTest::newRow("graph windows closed once maximised") << true;
}

void GoHandlerTest::aCompleteRunWritesTheReportOfTheBatchRunner()
{
    QFETCH(bool, waitForMaximised);
    const QString data = sampleDataPath();
    const QString report = dir_->filePath(QStringLiteral("report.txt"));
    const QString batchReport = dir_->filePath(QStringLiteral("batch-report.txt"));
    QProcess batch;
    // The batch program gets the same data path as GO does below, because the report's first line
    // names the data file and the two reports are compared byte for byte.
    batch.start(QStringLiteral(KORVANE_BATCH_PROGRAM), {data, batchReport});
    QVERIFY(batch.waitForFinished(-1));
    QCOMPARE(batch.exitCode(), 0);

    test::ScriptedDialogs dialogs;
    dialogs.openAnswers = {data};
    dialogs.saveAnswers = {report};
    MyForm form(dialogs);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    User user(form, waitForMaximised);
    // Comes back when the run and both graph windows are done, so the checks below need no
    // waiting.
    QTest::mouseClick(&goButton(form), Qt::LeftButton);

    QCOMPARE(dialogs.openRequests.size(), std::size_t{1});
    QCOMPARE(dialogs.openRequests[0].title, QStringLiteral("入力データファイル名 ?"));
    QCOMPARE(dialogs.openRequests[0].filter, QStringLiteral("Text File (*.txt)"));
    QCOMPARE(dialogs.openRequests[0].fileName, QString());
    QCOMPARE(dialogs.saveRequests.size(), std::size_t{1});
    QCOMPARE(dialogs.saveRequests[0].title, QStringLiteral("出力データファイル名 ?"));
    QCOMPARE(dialogs.saveRequests[0].filter, QStringLiteral("Text File (*.txt)"));
    QCOMPARE(dialogs.saveRequests[0].fileName, QString());
    QCOMPARE(dialogs.saveRequests[0].defaultSuffix, QStringLiteral("txt"));

    QVERIFY(user.triedDuringRun);
    QVERIFY(user.mainWindowStayedOpen);
    QVERIFY(user.goWasDisabled);
    QCOMPARE(user.labelDuringRun, QStringLiteral("計算中です。"));
    QVERIFY(user.closedProgressWindow);
    // The list also fixes the order and the count: the mu window first, then the sgm window, once
    // each.
    QCOMPARE(user.graphWindows, (QStringList{QStringLiteral("GraphMu"), QStringLiteral("GraphSgm")}));

    QVERIFY(dialogs.errors.isEmpty());
    QVERIFY(dialogs.confirmations.isEmpty());
    QCOMPARE(dialogs.messages, QStringList{report + QStringLiteral(" was saved.")});
    // After a complete run the form closes by itself, and no other top-level window may stay
    // visible.
    QVERIFY(!form.isVisible());
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
    QCOMPARE(fileBytes(report), fileBytes(batchReport));
}

void GoHandlerTest::theDialogsOpenBesideTheFilesAndRefuseAnInputBeforeAskingToReplace_data()
{
    QTest::addColumn<QString>("report"); // in the data file's folder
    QTest::addColumn<bool>("replace");   // the answer to "replace it?"
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<bool>("written");
    // The calls up to the question, which also comes last when the user answers no.
    const QStringList asked{"open", "save", "question"};
    // The answer would be yes, but no question may come: the error stands in its place and the
    // file is left unchanged.
    QTest::newRow("the data file") << "d.txt" << true << QStringList{"open", "save", "error"} << false;
    QTest::newRow("an existing report kept") << "old.txt" << false << asked << false;
    // After a yes come a save and a message for each of the two pictures, then the message for the
    // report: five more calls.
    QTest::newRow("an existing report replaced") << "old.txt" << true
                                                 << asked + QStringList{"save", "message", "save", "message", "message"} << true;
    // The file does not exist yet, so there is no question and the replace answer goes unused.
    QTest::newRow("a new report") << "new.txt" << false
                                  << QStringList{"open", "save", "save", "message", "save", "message", "message"} << true;
}

// The report dialog opens in the data file's folder, each Save dialog in that of the last
// picture saved, at first the report's; a file that is an input is refused before anyone is
// asked whether to replace it.
void GoHandlerTest::theDialogsOpenBesideTheFilesAndRefuseAnInputBeforeAskingToReplace()
{
    QFETCH(QString, report);
    QFETCH(bool, replace);
    QFETCH(QStringList, calls);
    QFETCH(bool, written);
    const QDir top(dir_->path());
    QVERIFY(top.mkpath(QStringLiteral("data")) && top.mkpath(QStringLiteral("pictures")));
    const QString data = top.filePath(QStringLiteral("data/d.txt"));
    QVERIFY(QFile::copy(sampleDataPath(), data));
    const QString old = top.filePath(QStringLiteral("data/old.txt"));
    QVERIFY(writeFile(old, "an earlier report\r\n"));
    const QString reportPath = top.filePath(QStringLiteral("data/") + report);
    // Kept to show that a refused or declined report leaves the file as it was.
    const QByteArray before = fileBytes(reportPath);
    const QString picture = top.filePath(QStringLiteral("pictures/mu.bmp"));

    test::ScriptedDialogs dialogs;
    dialogs.openAnswers = {data};
    // Used in the order the dialogs open: the report, the mu picture, the sgm picture. The
    // pictures go to another folder so that the last request's directory can reveal which one was
    // remembered.
    dialogs.saveAnswers = {reportPath, picture, top.filePath(QStringLiteral("pictures/sgm.bmp"))};
    dialogs.questionAnswers = {replace};
    MyForm form(dialogs);
    form.show();
    User user(form, false, true);
    QTest::mouseClick(&goButton(form), Qt::LeftButton);

    QCOMPARE(dialogs.calls, calls);
    QCOMPARE(dialogs.openRequests[0].directory, QString());
    QCOMPARE(dialogs.saveRequests[0].directory, top.filePath(QStringLiteral("data")));
    if (calls.contains(QStringLiteral("question")))
        QCOMPARE(dialogs.questions, QStringList{reportPath + QStringLiteral(" already exists.\nDo you want to replace it?")});
    if (!written) {
        QCOMPARE(fileBytes(reportPath), before);
        // No run took place, so User never tried to close the form; it must still be open with GO
        // enabled.
        QVERIFY(form.isVisible() && goButton(form).isEnabled());
        form.close();
        return;
    }
    QVERIFY(fileBytes(reportPath).startsWith("Data file..."));
    QCOMPARE(dialogs.saveRequests.size(), std::size_t{3});
    QCOMPARE(dialogs.saveRequests[1].directory, top.filePath(QStringLiteral("data")));
    QCOMPARE(dialogs.saveRequests[2].directory, top.filePath(QStringLiteral("pictures")));
    QVERIFY(QFile::exists(picture));
}

// /dev/full can be opened but refuses the data, so the failure appears only on writing. Unlike a
// report that cannot be created, this one ends with the form closed and an error in place of the
// "was saved" message.
void GoHandlerTest::aReportThatCannotBeWrittenIsReportedInsteadOfSaved()
{
    if (!QFile::exists(QStringLiteral("/dev/full")))
        QSKIP("needs /dev/full, where every write fails");
    test::ScriptedDialogs dialogs;
    dialogs.openAnswers = {sampleDataPath()};
    dialogs.saveAnswers = {QStringLiteral("/dev/full")};
    MyForm form(dialogs);
    form.show();
    User user(form);
    QTest::mouseClick(&goButton(form), Qt::LeftButton);

    QVERIFY(dialogs.messages.isEmpty());
    QCOMPARE(dialogs.errors.size(), 1);
    QCOMPARE(dialogs.errors[0], QStringLiteral("Cannot write the report file /dev/full: No space left on device"));
    QVERIFY(!form.isVisible());
}

// After a link to a folder, ".." leads to the parent of the link's target: the file read
// is real/data.txt, and the report says so, not the data.txt a lexical reading finds.
void GoHandlerTest::theReportNamesTheDataFileAsTheSystemResolvesIt()
{
    // The temporary folder may itself lie behind a link; starting from its canonical path makes
    // the expected name below the resolved one.
    const QDir top(QFileInfo(dir_->path()).canonicalFilePath());
    QVERIFY(top.mkpath(QStringLiteral("real/sub")));
    QVERIFY(QFile::copy(sampleDataPath(), top.filePath(QStringLiteral("real/data.txt"))));
    // A decoy at the place that link/../data.txt names if ".." simply strikes out "link".
    QVERIFY(writeFile(top.filePath(QStringLiteral("data.txt")), "/\r\nnot this file\r\n/\r\n"));
    QVERIFY(QFile::link(top.filePath(QStringLiteral("real/sub")), top.filePath(QStringLiteral("link"))));
    const QString report = top.filePath(QStringLiteral("report.txt"));

    test::ScriptedDialogs dialogs;
    // Joined by hand and left uncleaned, since QDir::cleanPath would collapse "link/.." and lead
    // to the decoy.
    dialogs.openAnswers = {top.path() + QStringLiteral("/link/../data.txt")};
    dialogs.saveAnswers = {report};
    MyForm form(dialogs);
    form.show();
    User user(form);
    QTest::mouseClick(&goButton(form), Qt::LeftButton);

    QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join(QLatin1Char('\n'))));
    const QByteArray bytes = fileBytes(report);
    // The first line, up to its CR LF, must hold the resolved path.
    QCOMPARE(bytes.left(bytes.indexOf("\r\n")),
             QByteArray("Data file...") + top.filePath(QStringLiteral("real/data.txt")).toUtf8());
}

void GoHandlerTest::theDataFileIsRefusedAsReportHoweverItIsSpelt()
{
    const QString data = dir_->filePath(QStringLiteral("d.txt"));
    QVERIFY(QFile::copy(sampleDataPath(), data));
    const QByteArray original = fileBytes(data);
    QVERIFY(QFile::link(data, dir_->filePath(QStringLiteral("link.txt"))));
    // A hard link is a second name for the same file with no target to resolve, so comparing
    // paths, even canonical ones, cannot find it; the files' identity has to be compared.
    QVERIFY(::link(QFile::encodeName(data).constData(),
                   QFile::encodeName(dir_->filePath(QStringLiteral("hard.txt"))).constData()) == 0);
    const QStringList spellings = {data, dir_->path() + QStringLiteral("/./d.txt"),
                                   dir_->filePath(QStringLiteral("link.txt")),
                                   dir_->filePath(QStringLiteral("hard.txt"))};

    // One window, as a user who tries again after each refusal.
    test::ScriptedDialogs dialogs;
    MyForm form(dialogs);
    form.show();
    for (const QString& report : spellings) {
        dialogs.openAnswers = {data};
        dialogs.saveAnswers = {report};
        // The errors pile up across clicks in the one dialogs object, so they are cleared for the
        // count below to cover this attempt alone.
        dialogs.errors.clear();
        QTest::mouseClick(&goButton(form), Qt::LeftButton);

        QCOMPARE(dialogs.errors.size(), 1);
        QVERIFY2(dialogs.errors[0].contains(QStringLiteral("is the same file as the data file")),
                 qPrintable(dialogs.errors[0]));
        QVERIFY(dialogs.messages.isEmpty());
        QVERIFY(dialogs.questions.isEmpty());
        QCOMPARE(fileBytes(data), original);
        QVERIFY(goButton(form).isEnabled());
        QCOMPARE(statusLabel(form).text(), initialLabel);
    }
    // d.txt, link.txt and hard.txt make three; a report or a hidden temporary file left by a
    // refused attempt would raise the count.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 3);
    form.close();
}

// Rows with a bad data file expect no report dialog, so the file must be read and judged before
// the user is asked where to save. The two rows that do expect it use the sample data, which is
// good.
void GoHandlerTest::goStaysAvailableWhenNothingCanBeRun_data()
{
    QTest::addColumn<QString>("dataFile");   // empty: the data dialog is cancelled
    QTest::addColumn<QByteArray>("contents"); // written to dataFile unless empty
    QTest::addColumn<QString>("reportFile"); // empty: the report dialog is cancelled
    QTest::addColumn<bool>("reportAsked");
    QTest::addColumn<QString>("problem");    // in the error message; empty: no message

    const QString sample = sampleDataPath();
    QTest::newRow("data dialog cancelled") << QString() << QByteArray() << QString() << false << QString();
    QTest::newRow("report dialog cancelled") << sample << QByteArray() << QString() << true << QString();
    QTest::newRow("data file missing")
        << QStringLiteral("none.txt") << QByteArray() << QStringLiteral("r.txt") << false
        << QStringLiteral("none.txt");
    QTest::newRow("no separator line")
        << QStringLiteral("plain.txt") << QByteArray("1.5\r\n2.5\r\n") << QStringLiteral("r.txt")
        << false << QStringLiteral("plain.txt");
    // The lines between the two "/" lines are the observations; here that is 1.5 alone.
    QTest::newRow("one observation")
        << QStringLiteral("one.txt") << QByteArray("header\r\n/\r\n1.5\r\n/\r\n")
        << QStringLiteral("r.txt") << false << QStringLiteral("fewer than two observations");
    // The folder "missing" does not exist, and the system's own reason must appear after the path.
    QTest::newRow("report cannot be created")
        << sample << QByteArray() << QStringLiteral("missing/r.txt") << true
        << QStringLiteral("/missing/r.txt: No such file or directory");
}

void GoHandlerTest::goStaysAvailableWhenNothingCanBeRun()
{
    QFETCH(QString, dataFile);
    QFETCH(QByteArray, contents);
    QFETCH(QString, reportFile);
    QFETCH(bool, reportAsked);
    QFETCH(QString, problem);
    // An empty name stays empty, because it stands for a cancelled dialog, and the absolute sample
    // path is left alone; other names go into the temporary folder.
    const auto inDir = [this](const QString& name) {
        return name.isEmpty() || QDir::isAbsolutePath(name) ? name : dir_->filePath(name);
    };
    const QString data = inDir(dataFile);
    const QString report = inDir(reportFile);
    // Rows that name the sample data have no contents, so the sample in the source tree is never
    // overwritten.
    if (!contents.isEmpty())
        QVERIFY(writeFile(data, contents));

    test::ScriptedDialogs dialogs;
    dialogs.openAnswers = {data};
    dialogs.saveAnswers = {report};
    // No User is made: each row must stop before the run, so no graph window should open and wait
    // to be closed.
    MyForm form(dialogs);
    form.show();
    QTest::mouseClick(&goButton(form), Qt::LeftButton);

    QCOMPARE(dialogs.saveRequests.size(), std::size_t{reportAsked ? 1u : 0u});
    if (problem.isEmpty()) {
        QVERIFY(dialogs.errors.isEmpty());
    } else {
        QCOMPARE(dialogs.errors.size(), 1);
        QVERIFY2(dialogs.errors[0].contains(problem), qPrintable(dialogs.errors[0]));
        // Its reason once: never "Cannot create the report file: cannot create the report file …".
        const QString opening = dialogs.errors[0].section(QLatin1Char(':'), 0, 0);
        QVERIFY2(dialogs.errors[0].count(opening, Qt::CaseInsensitive) == 1, qPrintable(dialogs.errors[0]));
    }
    QVERIFY(dialogs.messages.isEmpty());
    QVERIFY(!report.isEmpty() ? !QFile::exists(report) : true);
    QVERIFY(form.isVisible());
    QVERIFY(!form.isRunning());
    QVERIFY(goButton(form).isEnabled());
    QCOMPARE(statusLabel(form).text(), initialLabel);
    form.close();
}

void GoHandlerTest::aMisreadNumberIsAskedAboutBeforeAnythingIsWritten_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("Cancel") << false;
    QTest::newRow("OK") << true;
}

// One number misread whether "," or "." groups digits in the settings the test runs under.
void GoHandlerTest::aMisreadNumberIsAskedAboutBeforeAnythingIsWritten()
{
    QFETCH(bool, ok);
    const QString data = dir_->filePath(QStringLiteral("d.txt"));
    // Where "," groups digits, 51,26 is read as 5126; where "." does, 51.26 is. Either way the
    // question must mention 5126, so the test does not depend on the locale.
    QVERIFY(writeFile(data, "/\r\n51,26\r\n51.26\r\n52,5\r\n52.5\r\n49\r\n/\r\n"));
    const QString report = dir_->filePath(QStringLiteral("report.txt"));

    test::ScriptedDialogs dialogs;
    dialogs.openAnswers = {data};
    dialogs.saveAnswers = {report};
    dialogs.confirmAnswers = {ok};
    MyForm form(dialogs);
    form.show();
    User user(form);
    QTest::mouseClick(&goButton(form), Qt::LeftButton);

    // One question for the whole file, although 52,5 and 52.5 offer a second number of the same
    // kind.
    QCOMPARE(dialogs.confirmations.size(), 1);
    const QString& question = dialogs.confirmations[0];
    QVERIFY2(question.contains(data) && question.contains(QStringLiteral(" was read as 5126")),
             qPrintable(question));
    QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join(QLatin1Char('\n'))));
    if (!ok) {
        // Nothing asked, nothing written, and GO is there for the next file.
        QVERIFY(dialogs.saveRequests.empty());
        QVERIFY(dialogs.messages.isEmpty());
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList{QStringLiteral("d.txt")});
        QVERIFY(form.isVisible());
        QVERIFY(goButton(form).isEnabled());
        QCOMPARE(statusLabel(form).text(), initialLabel);
        form.close();
        return;
    }
    QCOMPARE(dialogs.messages, QStringList{report + QStringLiteral(" was saved.")});
    QVERIFY(QFile::exists(report));
}

void GoHandlerTest::scaleSgmIsTheTuningRule()
{
    struct Case {
        double rate;
        double factor;
    };
    const Case cases[] = {{1.0, 10.0}, {0.0, 0.1}, {0.6, 2.8}, {0.3, 1.0},
                          {0.4, 1.0},  {0.5, 1.0}, {0.1, 0.14285714285714285}};
    for (const Case& c : cases) {
        // Passed by reference: it must go from 5 to 6 when the factor differs from 1 and keep its
        // value otherwise.
        int ck = 5;
        QCOMPARE(MyForm::scale_sgm(c.rate, ck), c.factor);
        QCOMPARE(ck, c.factor == 1.0 ? 5 : 6);
    }
}

QTEST_MAIN(GoHandlerTest)
#include "go_handler_test.moc"
