// A signal during the desktop program's analysis removes the temporary report, keeps the
// earlier one and ends the program as the signal does. Each case runs this program again
// as a child that plays the user and is sent the signal mid-run.
#include "app/my_form.h"
#include "files/fatal_signals.h"
#include "scripted_dialogs.h"
#include "tests/support/test_files.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace Korvane;

namespace {

// QDir::Hidden adds the hidden files to the ordinary ones, so the pattern then keeps only names
// that begin with a dot.
bool hasHiddenFile(const QString& folder)
{
    return !QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression(QStringLiteral("^\\."))).isEmpty();
}

// The marker makes a file that cannot be opened differ from an empty one in a failed comparison.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The child: GO with the data and report of its arguments; the signal comes once the
// temporary report exists.
int playUser(int argc, char** argv, int signo)
{
    QApplication application(argc, argv);
    // Installed before the sending thread starts, so the signal cannot arrive ahead of the
    // handlers.
    installFatalSignalHandlers("korvane", false);
    test::ScriptedDialogs dialogs;
    dialogs.openAnswers = {QString::fromLocal8Bit(argv[1])};
    dialogs.saveAnswers = {QString::fromLocal8Bit(argv[2])};
    dialogs.questionAnswers = {true}; // replace the earlier report
    const QString folder = QFileInfo(QString::fromLocal8Bit(argv[2])).path();
    // Started before the click, since the click occupies this thread while the analysis runs. The
    // wait looks every millisecond; after 60 seconds the signal is sent anyway, so a run that
    // never writes a temporary file does not leave the parent waiting on this loop.
    std::thread sender([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!testing::writesTemporaryFile(::getpid(), folder.toStdString()) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ::kill(::getpid(), signo);
    });
    // A std::thread still joinable when destroyed would call std::terminate.
    sender.detach();
    MyForm form(dialogs);
    form.show();
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("buttonGO")), Qt::LeftButton);
    // An ordinary exit makes WIFSIGNALED false in the parent, which fails the test.
    return 0; // not reached when the signal ends the program
}

// Set by main before any test runs. posix_spawn takes it as a path, without searching PATH.
const char* self = nullptr;

} // namespace

class SignalTest : public QObject {
    Q_OBJECT

private slots:
    void aSignalDuringTheAnalysisKeepsTheEarlierReport_data();
    void aSignalDuringTheAnalysisKeepsTheEarlierReport();
};

// Qt Test runs the test of the same name once per row, fetching the signal and the words expected
// in the child's last message.
void SignalTest::aSignalDuringTheAnalysisKeepsTheEarlierReport_data()
{
    QTest::addColumn<int>("signo");
    QTest::addColumn<QString>("said");
    QTest::newRow("SIGINT") << SIGINT << QStringLiteral("stopped by SIGINT");
    QTest::newRow("SIGTERM") << SIGTERM << QStringLiteral("stopped by SIGTERM");
    QTest::newRow("SIGHUP") << SIGHUP << QStringLiteral("stopped by SIGHUP");
    QTest::newRow("SIGUSR1") << SIGUSR1 << QStringLiteral("stopped by SIGUSR1");
}

void SignalTest::aSignalDuringTheAnalysisKeepsTheEarlierReport()
{
    QFETCH(int, signo);
    QFETCH(QString, said);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString data = dir.filePath(QStringLiteral("d.txt"));
    const QString report = dir.filePath(QStringLiteral("r.txt"));
    const QString log = dir.filePath(QStringLiteral("log"));
    {
        QFile file(data);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray bytes = "generated\r\n/\r\n";
        // A million values give the analysis enough work for the signal to land in it. For i = 30
        // the line is 50 + 2, a dot and 1110 % 1000, that is "52.110".
        for (int i = 0; i < 1'000'000; ++i)
            bytes += QByteArray::number(50 + i % 7) + '.' + QByteArray::number(i * 37 % 1000) + "\r\n";
        file.write(bytes + "/\r\n");
        // Both files are closed, and so flushed, at the end of this block, before the child opens
        // them.
        QFile old(report);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an earlier report\r\n");
    }
    const std::string signal = std::to_string(signo);
    // Named variables, because childArgv keeps only pointers into these bytes and they must last
    // until the spawn.
    const QByteArray dataName = data.toLocal8Bit();
    const QByteArray reportName = report.toLocal8Bit();
    const QByteArray logName = log.toLocal8Bit();
    const char* childArgv[] = {self, dataName.constData(), reportName.constData(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard error goes to the log, which is checked below and printed when a check
    // fails.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logName.constData(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::setenv("KORVANE_SIGNAL_CHILD", signal.c_str(), 1);
    pid_t pid = -1;
    // The child gets its own copy of the environment here, so the variable can be removed straight
    // afterwards. Failure comes back as the return value, not through errno.
    const int spawned = posix_spawn(&pid, self, &actions, nullptr, const_cast<char* const*>(childArgv), environ);
    ::unsetenv("KORVANE_SIGNAL_CHILD");
    posix_spawn_file_actions_destroy(&actions);
    QCOMPARE(spawned, 0);
    int status = 0;
    // Waits for the child's end, so the log and the folder are final when they are examined.
    QCOMPARE(::waitpid(pid, &status, 0), pid);

    // WTERMSIG means something only when this holds. A handler that merely exited with a status
    // code would fail here.
    QVERIFY2(WIFSIGNALED(status), fileBytes(log).constData());
    QCOMPARE(WTERMSIG(status), signo);
    // Qt may say something of its own first; the program's message is the last line.
    QVERIFY2(fileBytes(log).endsWith(QStringLiteral("korvane: %1; the report %2 was not changed\n")
                                         .arg(said, report).toLocal8Bit()),
             fileBytes(log).constData());
    QCOMPARE(fileBytes(report), QByteArray("an earlier report\r\n"));
    // The temporary report has a name starting with a dot, so no such file may remain.
    QVERIFY(!hasHiddenFile(dir.path()));
}

int main(int argc, char** argv)
{
    self = argv[0];
    // The variable picks the child's role before a QApplication exists, as playUser creates its
    // own.
    if (const char* signo = std::getenv("KORVANE_SIGNAL_CHILD"))
        return playUser(argc, argv, std::atoi(signo));
    QApplication application(argc, argv);
    SignalTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "signal_test.moc"
