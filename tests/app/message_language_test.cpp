// The desktop program's refusals in Japanese: polite, whole sentences, the file names as given.
#include "app/my_form.h"
#include "common/message_language.h"
#include "common/message_text.h"
#include "scripted_dialogs.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <libintl.h>
#include <locale.h>

using namespace Korvane;

namespace {

// True only when the file opened and took each byte. It is opened without the Text flag, so the
// "\r\n" in the test data reaches the disk as written.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Runs GO with the scripted answers and returns the error boxes it showed.
QStringList refusalsOf(const QString& data, const QString& report)
{
    // Declared before the form, so it is destroyed after it and can still be read once the click
    // is over.
    test::ScriptedDialogs dialogs;
    dialogs.openAnswers = {data};
    dialogs.saveAnswers = {report};
    MyForm form(dialogs);
    form.show();
    // mouseClick hands the events straight to the button, so what its directly connected slots put
    // into dialogs.errors is there when the next line copies it.
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("buttonGO")), Qt::LeftButton);
    return dialogs.errors;
}

} // namespace

class MessageLanguageTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // As the program starts under a Japanese desktop, with the catalogue of this build.
        ::setenv("LC_ALL", "ja_JP.UTF-8", 1);
        ::unsetenv("LANGUAGE");
        // An empty name makes setlocale read the environment, so the variables have to be set
        // first. LANGUAGE is removed because gettext prefers it to LC_ALL when choosing a
        // catalogue. QFAIL here stops the whole test class, not just this function.
        if (!::setlocale(LC_ALL, ""))
            QFAIL("the locale ja_JP.UTF-8 is missing: scripts/install-deps test generates it");
        ::bindtextdomain("korvane", KORVANE_BINARY_DIR "/locale");
        ::bind_textdomain_codeset("korvane", "UTF-8");
        setMessageReader(MessageReader::desktop);
        QCOMPARE(QString::fromStdString(messageLanguage()), QStringLiteral("ja"));
    }
    // The message reader is shared state outside this object, so it is put back at the end; the
    // locale and the environment stay changed.
    void cleanupTestCase() { setMessageReader(MessageReader::commandLine); }

    void refusalsArePoliteJapanese()
    {
        const QTemporaryDir dir;
        const QString bad = dir.filePath(QStringLiteral("bad.txt"));
        const QString equal = dir.filePath(QStringLiteral("equal.txt"));
        const QString data = dir.filePath(QStringLiteral("data.txt"));
        QVERIFY(writeFile(bad, "/\r\n1\r\n12a.5\r\n3\r\n/\r\n"));
        QVERIFY(writeFile(equal, "/\r\n2\r\n2\r\n2\r\n/\r\n"));
        QVERIFY(QFile::copy(QStringLiteral(KORVANE_SOURCE_DIR "/examples/sample-data.txt"), data));
        const QString report = dir.filePath(QStringLiteral("r.txt"));
        struct Case {
            QString data;
            QString report;
            QString refusal;
        };
        const Case cases[] = {
            {bad, report,
             QStringLiteral("データファイルを読み込めません。\n") + bad +
                 QStringLiteral(": 3 行目: \"12a.5\" は数値ではありません。")},
            {equal, report,
             equal + QStringLiteral(" のデータは分析できません。\nすべての観測値が同じ値です。")},
            {data, data,
             QStringLiteral("レポートファイル ") + data + QStringLiteral(" はデータファイル ") + data +
                 QStringLiteral(" と同じファイルです。\n何も書き込んでいません。別のレポートファイルを選んでください。")},
        };
        for (const Case& c : cases) {
            // Comparing with a one-element list also demands that exactly one error box was shown.
            QCOMPARE(refusalsOf(c.data, c.report), QStringList{c.refusal});
            QVERIFY(!QFile::exists(report));
        }
    }

    void theQuestionOfAMisreadNumberIsPoliteJapanese()
    {
        const QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("comma.txt"));
        QVERIFY(writeFile(data, "/\r\n51,26\r\n49.5\r\n50.25\r\n/\r\n"));
        test::ScriptedDialogs dialogs;
        dialogs.openAnswers = {data};
        // False is Cancel.
        dialogs.confirmAnswers = {false};
        MyForm form(dialogs);
        form.show();
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("buttonGO")), Qt::LeftButton);
        // ja_JP groups digits with ",".
        QCOMPARE(dialogs.confirmations,
                 QStringList{data + QStringLiteral(" の 2 行目の数値 \"51,26\" は、この数値の書式では \",\" が"
                                                   "桁区切りのため、5126 として読み込みました。\n\n読み込んだ"
                                                   "とおりに分析する場合は「OK」を、何も書き込まずに中止する"
                                                   "場合は「キャンセル」を選んでください。")});
        // Cancelling ends the run before a report file is even asked for.
        QVERIFY(dialogs.saveRequests.empty());
    }
};

QTEST_MAIN(MessageLanguageTest)
#include "message_language_test.moc"
