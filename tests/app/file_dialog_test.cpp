/*
 * Runs the toolkit's own file dialogs through qtUserDialogs() and answers them from a timer, since
 * the calls block until the dialog closes. Each timer slot waits for the modal dialog, fills in or
 * reads its fields and then accepts or rejects it. The tests check the path that comes back: its
 * ending, its folder, and that no question about replacing a file was asked. The fields are found
 * by the object names of Qt's widget dialog, so a native dialog could not be driven this way.
 */
#include "widgets/user_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Korvane;

// The toolkit's save dialog with several filters, answered as a user would: choose a
// filter from the list, type a name, press Save.
class FileDialogTest : public QObject {
    Q_OBJECT

private slots:
    void aNameGetsTheEndingOfTheFilterChosenUnlessItHasOne_data();
    void aNameGetsTheEndingOfTheFilterChosenUnlessItHasOne();
    void theDialogOpensInTheFolderAskedForAndLeavesTheQuestionToTheCaller();
    void aChosenNameInAMissingFolderStillNamesThatFile_data();
    void aChosenNameInAMissingFolderStillNamesThatFile();
};

void FileDialogTest::aNameGetsTheEndingOfTheFilterChosenUnlessItHasOne_data()
{
    // filterIndex counts from 0 in the filter list of the request: Bitmap, PNG, SVG, PDF. In the
    // last row the typed ".png" stays although SVG is chosen, and the filter reported is still
    // SVG.
    QTest::addColumn<int>("filterIndex");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("filter");
    QTest::newRow("first filter") << 0 << "picture" << "picture.bmp" << "Bitmap(*.bmp)";
    QTest::newRow("SVG chosen") << 2 << "picture" << "picture.svg" << "SVG(*.svg)";
    QTest::newRow("PDF chosen") << 3 << "picture" << "picture.pdf" << "PDF(*.pdf)";
    QTest::newRow("own ending kept") << 2 << "picture.png" << "picture.png" << "SVG(*.svg)";
}

void FileDialogTest::aNameGetsTheEndingOfTheFilterChosenUnlessItHasOne()
{
    QFETCH(int, filterIndex);
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    QFETCH(QString, filter);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    bool answered = false;
    QTimer user;
    connect(&user, &QTimer::timeout, this, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || answered)
            return;
        // Set before anything else, so that later ticks leave the dialog alone while the queued
        // accept is pending.
        answered = true;
        // The request names no folder, so the dialog is moved to the temporary one, where the
        // result is expected.
        dialog->setDirectory(dir.path());
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        QVERIFY(types);
        types->setCurrentIndex(filterIndex);
        // Setting the index from code does not emit the signals that a user's choice would, so
        // both are sent by hand; without them the dialog would not learn of the new filter.
        emit types->activated(filterIndex);
        emit types->textActivated(types->currentText());
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setText(typed);
        // Queued, so the dialog closes after this slot has returned and not in the middle of it.
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    user.start(10);

    // The request carries "bmp" as its ending, yet "picture" must become "picture.svg" once SVG is
    // chosen.
    const FileRequest request{QStringLiteral("Save"),
                              QStringLiteral("Bitmap(*.bmp);;PNG(*.png);;SVG(*.svg);;PDF(*.pdf)"),
                              QString(), QStringLiteral("bmp"), QString()};
    QString chosen;
    const std::optional<QString> path = qtUserDialogs().saveFileName(nullptr, request, &chosen);
    QVERIFY(answered);
    QVERIFY(path.has_value());
    QCOMPARE(*path, dir.filePath(saved));
    QCOMPARE(chosen, filter);
}

// The caller asks whether to replace a file once it knows the file is no input: the dialog
// itself returns an existing file without asking.
void FileDialogTest::theDialogOpensInTheFolderAskedForAndLeavesTheQuestionToTheCaller()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile existing(dir.filePath(QStringLiteral("old.txt")));
    QVERIFY(existing.open(QIODevice::WriteOnly) && existing.write("old") == 3);
    existing.close();

    QString openedIn;
    bool asked = false;
    QTimer user;
    connect(&user, &QTimer::timeout, this, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // A question about replacing the file would be the active modal window on top of the
        // dialog, so it is looked for first. It is noted and answered, because leaving it open
        // would hang the test.
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            asked = true;
            if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                yes->click();
            else
                box->reject();
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog && openedIn.isNull()) {
            // A non-null openedIn also keeps later ticks from answering the dialog again.
            openedIn = dialog->directory().absolutePath();
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("old.txt"));
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        }
    });
    user.start(10);

    // The last field is the folder to open in; the file name is left empty.
    const FileRequest request{QStringLiteral("Save"), QStringLiteral("Text File (*.txt)"), QString(),
                              QStringLiteral("txt"), dir.path()};
    const std::optional<QString> path = qtUserDialogs().saveFileName(nullptr, request);
    QCOMPARE(openedIn, QDir(dir.path()).absolutePath());
    QVERIFY(path.has_value());
    QCOMPARE(*path, dir.filePath(QStringLiteral("old.txt")));
    // The path alone would not tell whether a box had come up and been answered with Yes, so this
    // is checked separately.
    QVERIFY(!asked);
}

void FileDialogTest::aChosenNameInAMissingFolderStillNamesThatFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("folder missing") << "missing/data.txt";
    QTest::newRow("two levels missing") << "missing/deeper/data.txt";
    QTest::newRow("folder exists") << "data.txt";
}

// A name given beforehand (the desktop program's FILE) whose folder does not exist: the
// dialog cannot open there, and the name in its field must still mean the same file from
// the folder it does open in, never one of the same spelling below the working folder.
void FileDialogTest::aChosenNameInAMissingFolderStillNamesThatFile()
{
    // name is relative to the temporary folder. In the first two rows the folder part does not
    // exist, and the last row is the plain case for comparison.
    QFETCH(QString, name);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(name);

    QString named;
    QTimer user;
    connect(&user, &QTimer::timeout, this, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !named.isNull())
            return;
        // The field may hold a relative or an absolute name. absoluteFilePath joins a relative one
        // to the dialog's folder and leaves an absolute one as it is: "missing/data.txt" in /tmp/d
        // means /tmp/d/missing/data.txt.
        const QString typed = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
        named = QDir::cleanPath(dialog->directory().absoluteFilePath(typed));
        // Rejecting makes openFileName return no value, which is checked below; what matters is
        // the name noted before.
        dialog->reject();
    });
    user.start(10);

    // The folder asked for is the file's own parent, so in the first two rows the dialog is sent
    // to one that is not there.
    const FileRequest request{QStringLiteral("Open"), QStringLiteral("Text File (*.txt)"), file,
                              QString(), QFileInfo(file).absolutePath()};
    QVERIFY(!qtUserDialogs().openFileName(nullptr, request).has_value());
    QCOMPARE(named, QDir::cleanPath(file));
}

QTEST_MAIN(FileDialogTest)
#include "file_dialog_test.moc"
