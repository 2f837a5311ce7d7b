#include "widgets/user_dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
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
};

void FileDialogTest::aNameGetsTheEndingOfTheFilterChosenUnlessItHasOne_data()
{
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
        answered = true;
        dialog->setDirectory(dir.path());
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        QVERIFY(types);
        types->setCurrentIndex(filterIndex);
        emit types->activated(filterIndex);
        emit types->textActivated(types->currentText());
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setText(typed);
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    user.start(10);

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

QTEST_MAIN(FileDialogTest)
#include "file_dialog_test.moc"
