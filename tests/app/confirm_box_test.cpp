/*
 * Opens the real message box through qtUserDialogs().confirm and answers it from a timer. confirm
 * does not return until the box is closed, so the answer has to come from inside the box's own
 * event loop. The timer looks every 10 ms for an active modal box, notes what the test needs and
 * answers once. The noted values are compared after confirm has returned.
 */
#include "widgets/user_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>

using namespace Korvane;

// The toolkit's OK/Cancel box, answered as a user would; only OK goes on.
class ConfirmBoxTest : public QObject {
    Q_OBJECT

private slots:
    void onlyOkGoesOn_data();
    void onlyOkGoesOn();
    void aLongWordWrapsWithinTheScreen();
};

void ConfirmBoxTest::onlyOkGoesOn_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("goesOn");
    QTest::newRow("OK clicked") << "ok" << true;
    QTest::newRow("Cancel clicked") << "cancel" << false;
    // Enter must give false, so OK cannot be the default button: a hasty key press does not go on.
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
        // shownText also serves as the mark that the box was answered. It is null until the first
        // tick that finds the box, and later ticks then do nothing.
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

// A 400-digit number, or a long path, wraps instead of widening the box past the screen.
void ConfirmBoxTest::aLongWordWrapsWithinTheScreen()
{
    // Without spaces the number offers no ordinary place for a line break.
    const QString number = QString(400, QLatin1Char('7'));
    const QString text = QStringLiteral("The kernel width \"%1\" is so large.").arg(number);
    QString shownText;
    QRect frame;
    QRect screen;
    int lineHeight = 0;
    QTimer user;
    connect(&user, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !shownText.isNull())
            return;
        shownText = box->text();
        // The sizes are taken before the click, while the box is still on the screen.
        frame = box->frameGeometry();
        screen = box->screen()->availableGeometry();
        lineHeight = box->fontMetrics().height();
        box->button(QMessageBox::Cancel)->click();
    });
    user.start(10);
    QVERIFY(!qtUserDialogs().confirm(nullptr, text));
    // Only invisible break opportunities were added.
    QCOMPARE(QString(shownText).remove(QChar(0x200B)), text);
    // The limit is half the screen and 100 pixels for borders and the like: on a screen 800 wide
    // the box may take 500.
    QVERIFY2(frame.width() <= screen.width() / 2 + 100,
             qPrintable(QStringLiteral("%1 wide on %2").arg(frame.width()).arg(screen.width())));
    // A box taller than six lines shows that the digits really wrapped and were not cut off.
    QVERIFY(frame.height() > 6 * lineHeight);
}

QTEST_MAIN(ConfirmBoxTest)
#include "confirm_box_test.moc"
