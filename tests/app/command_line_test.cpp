/*
 * Tests the command line at three levels. parseDesktopCommandLine is called directly on a table of
 * arguments, the built program is started as a child process without a display, and a MyForm with
 * scripted dialogs shows what becomes of the file name. The child processes get a cleaned
 * environment and a fixed locale, so their output does not depend on the session that runs the
 * tests.
 */
#include "app/command_line.h"
#include "app/my_form.h"
#include "scripted_dialogs.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTest>

#include <string>
#include <string_view>
#include <vector>

using namespace Korvane;

// Lets the enum be stored in a QVariant, which addColumn and QFETCH need. The macro has to stand
// outside any namespace, hence the full name.
Q_DECLARE_METATYPE(DesktopCommand::Action)

// `korvane [FILE]`, --help and --version, as a terminal and a desktop entry's "%f" give them.
class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls the slot ending in _data first, then runs its namesake once for each row.
    void theArgumentsAreReadAsTheUsageSays_data();
    void theArgumentsAreReadAsTheUsageSays();
    void helpAndVersionNeedNoDisplay_data();
    void helpAndVersionNeedNoDisplay();
    void withoutADisplayTheProgramSaysSoAndEnds();
    void aFileOnTheCommandLineIsChosenInTheFirstDataDialogOnly();
};

void CommandLineTest::theArgumentsAreReadAsTheUsageSays_data()
{
    // Help is looked for before mistakes are reported, so "--bogus --help" gives help. After "--"
    // everything is a name, even "--help". Where the action is not run, dataFile must stay empty,
    // as with "--version a.txt".
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<DesktopCommand::Action>("action");
    QTest::addColumn<QString>("dataFile");
    using A = DesktopCommand::Action;
    QTest::newRow("nothing") << QStringList{} << A::run << "";
    QTest::newRow("a file") << QStringList{"d/data.txt"} << A::run << "d/data.txt";
    QTest::newRow("a name after --") << QStringList{"--", "-data.txt"} << A::run << "-data.txt";
    QTest::newRow("a lone dash is a name") << QStringList{"-"} << A::run << "-";
    QTest::newRow("help wins over a mistake") << QStringList{"--bogus", "--help"} << A::help << "";
    QTest::newRow("short help") << QStringList{"a.txt", "-h"} << A::help << "";
    QTest::newRow("version") << QStringList{"--version", "a.txt"} << A::version << "";
    QTest::newRow("--help after -- is a name") << QStringList{"--", "--help"} << A::run << "--help";
    QTest::newRow("unknown option") << QStringList{"--verbose"} << A::usageError << "";
    QTest::newRow("two files") << QStringList{"a.txt", "b.txt"} << A::usageError << "";
}

void CommandLineTest::theArgumentsAreReadAsTheUsageSays()
{
    QFETCH(QStringList, args);
    QFETCH(DesktopCommand::Action, action);
    QFETCH(QString, dataFile);
    std::vector<std::string> texts;
    for (const QString& arg : args)
        texts.push_back(arg.toStdString());
    // The views point into texts, so texts must be complete before they are taken: a later
    // push_back could move the strings and leave the views dangling.
    const std::vector<std::string_view> views(texts.begin(), texts.end());
    const DesktopCommand command = parseDesktopCommandLine(views);
    QCOMPARE(command.action, action);
    QCOMPARE(QString::fromStdString(command.dataFile), dataFile);
    // An error text must be present for usageError and absent for the other actions, so both
    // directions are checked at once.
    QCOMPARE(command.error.empty(), action != DesktopCommand::Action::usageError);
}

void CommandLineTest::helpAndVersionNeedNoDisplay_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("firstLine");
    // The two literals are joined by the compiler, so the macro must expand to a quoted string.
    QTest::newRow("version") << "--version" << "korvane " KORVANE_PROJECT_VERSION;
    QTest::newRow("help") << "--help" << "Usage: korvane [FILE]";
    QTest::newRow("short help") << "-h" << "Usage: korvane [FILE]";
}

void CommandLineTest::helpAndVersionNeedNoDisplay()
{
    QFETCH(QString, option);
    QFETCH(QString, firstLine);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes too, since it could name a platform that needs no display. LANGUAGE can
    // choose the language of messages alongside LC_ALL, and the expected lines are English.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANGUAGE"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(KORVANE_DESKTOP_PROGRAM), {option});
    // A program that hangs fails the test after 20 seconds instead of blocking the run.
    QVERIFY(program.waitForFinished(20000));
    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    // Only the first line is pinned, so the rest of the help text can change freely.
    QCOMPARE(out.section(QLatin1Char('\n'), 0, 0), firstLine);
    QVERIFY(out.endsWith(QLatin1Char('\n')));
    // A complaint about the missing display would land here, even if the exit code were 0.
    QCOMPARE(program.readAllStandardError(), QByteArray());
}

void CommandLineTest::withoutADisplayTheProgramSaysSoAndEnds()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANGUAGE"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    // The wrong option must give the same message as no option at all: without a display, that is
    // reported ahead of the usage error.
    for (const QStringList& args : {QStringList{}, QStringList{QStringLiteral("--bogus")}}) {
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(KORVANE_DESKTOP_PROGRAM), args);
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        QVERIFY(program.readAllStandardError().startsWith("korvane: no display to open the windows on"));
    }
}

void CommandLineTest::aFileOnTheCommandLineIsChosenInTheFirstDataDialogOnly()
{
    test::ScriptedDialogs dialogs;
    MyForm form(dialogs);
    form.startWith(QStringLiteral("d/data.txt"));
    // The request arrives through the event loop after the window is shown, so the count is polled
    // and not compared at once.
    form.show();
    // The dialog comes by itself; cancelled, the window is as it was.
    QTRY_COMPARE(dialogs.openRequests.size(), std::size_t{1});
    // A relative name is resolved against the working folder, and neither the folder nor the file
    // has to exist for that.
    const QString chosen = QDir::current().absoluteFilePath(QStringLiteral("d/data.txt"));
    QCOMPARE(dialogs.openRequests[0].fileName, chosen);
    QCOMPARE(dialogs.openRequests[0].directory, QDir::current().absoluteFilePath(QStringLiteral("d")));
    auto* go = form.findChild<QPushButton*>(QStringLiteral("buttonGO"));
    QVERIFY(form.isVisible() && go->isEnabled());
    // The click asks for a file a second time. Both fields must now be empty, because the name
    // from the command line is used up by the first dialog.
    QTest::mouseClick(go, Qt::LeftButton);
    QCOMPARE(dialogs.openRequests.size(), std::size_t{2});
    QCOMPARE(dialogs.openRequests[1].fileName, QString());
    QCOMPARE(dialogs.openRequests[1].directory, QString());
    form.close();
}

QTEST_MAIN(CommandLineTest)
#include "command_line_test.moc"
