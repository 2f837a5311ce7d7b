/*
 * Opens the real box behind qtUserDialogs().confirm and answers it from a timer, since confirm
 * returns only once the box is closed. Each data row gives one answer and whether confirm should
 * then return true.
 */
#include "widgets/user_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

using namespace Korvane;

// The toolkit's OK/Cancel box, answered as a user would; only OK goes on.
class ConfirmBoxTest : public QObject {
    Q_OBJECT

private slots:
    void onlyOkGoesOn_data();
    void onlyOkGoesOn();
};

void ConfirmBoxTest::onlyOkGoesOn_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("goesOn");
    QTest::newRow("OK clicked") << "ok" << true;
    QTest::newRow("Cancel clicked") << "cancel" << false;
    // Enter has to give the same result as Cancel, so OK must not be the button that Enter
    // presses.
    QTest::newRow("Enter pressed") << "enter" << false;
    QTest::newRow("Escape pressed") << "escape" << false;
}

void ConfirmBoxTest::onlyOkGoesOn()
{
    QFETCH(QString, answer);
    QFETCH(bool, goesOn);

    QString shownText;
    QTimer user;
    connect(&user, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The timer fires every 10 ms, perhaps before the box is up. Once its text is recorded,
        // later ticks do nothing, so the box gets one answer.
        if (!box || !shownText.isNull())
            return;
        shownText = box->text();
        if (answer == QStringLiteral("ok"))
            box->button(QMessageBox::Ok)->click();
        else if (answer == QStringLiteral("cancel"))
            box->button(QMessageBox::Cancel)->click();
        else
            QTest::keyClick(box, answer == QStringLiteral("enter") ? Qt::Key_Return : Qt::Key_Escape);
    });
    user.start(10);

    QCOMPARE(qtUserDialogs().confirm(nullptr, QStringLiteral("Go on?")), goesOn);
    QCOMPARE(shownText, QStringLiteral("Go on?"));
}

QTEST_MAIN(ConfirmBoxTest)
#include "confirm_box_test.moc"
