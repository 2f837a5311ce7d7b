/*
 * Drives the progress window, first through DispMessage as its owner and then through
 * DispMessageDisplay directly, and reads the labels and the bar back by object name. Besides the
 * texts shown, the tests fix how updates treat the event loop and a window that the user has
 * closed.
 */
#include "sampler/disp_message.h"
#include "sampler/disp_message_window.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Korvane;

namespace {

struct Shown {
    QString label1;
    QString label2;
    int value;
    int maximum;
};

Shown shown(DispMessageWindow& window)
{
    auto* bar = window.findChild<QProgressBar*>(QStringLiteral("progressBar"));
    return {window.findChild<QLabel*>(QStringLiteral("label1"))->text(),
            window.findChild<QLabel*>(QStringLiteral("label2"))->text(), bar->value(), bar->maximum()};
}

} // namespace

class DispMessageWindowTest : public QObject {
    Q_OBJECT

private slots:
    void showsThePrefixedProgressAndTheBar();
    void startsHiddenWithTheDesignedTexts();
    void processesWaitingEventsOnEveryUpdate();
    void updatesAfterTheUserClosedItNeitherFailNorReopenIt();
};

void DispMessageWindowTest::showsThePrefixedProgressAndTheBar()
{
    auto display = std::make_unique<DispMessageDisplay>();
    // Taken before the move below. Moving the unique_ptr hands over ownership but leaves the
    // display where it is, so the reference stays good as long as message lives.
    DispMessageWindow& window = display->window();
    DispMessage message(std::move(display));
    message.SetMsg("Main MCMC");
    message.Show();
    QVERIFY(window.isVisible());

    // The text from SetMsg, a colon and a space go before the first text, which has a leading
    // space of its own; hence two spaces in "Main MCMC:  1000/100000".
    message.ShowMessage(" 1000/100000", " ", 1000, 100000);
    const Shown after = shown(window);
    QCOMPARE(after.label1, QStringLiteral("Main MCMC:  1000/100000"));
    QCOMPARE(after.label2, QStringLiteral(" "));
    QCOMPARE(after.value, 1000);
    QCOMPARE(after.maximum, 100000);
    // Labels size themselves to their texts.
    auto* label1 = window.findChild<QLabel*>(QStringLiteral("label1"));
    QCOMPARE(label1->size(), label1->sizeHint());

    message.Close();
    QVERIFY(!window.isVisible());
}

void DispMessageWindowTest::startsHiddenWithTheDesignedTexts()
{
    DispMessageDisplay display;
    const Shown initial = shown(display.window());
    QVERIFY(!display.window().isVisible());
    QCOMPARE(initial.label1, QStringLiteral("label1"));
    QCOMPARE(initial.label2, QStringLiteral("label2"));
    QCOMPARE(initial.value, 0);
    // A run of no iterations only shows and closes the window.
    display.show();
    display.close();
    QCOMPARE(shown(display.window()).label1, QStringLiteral("label1"));
}

void DispMessageWindowTest::processesWaitingEventsOnEveryUpdate()
{
    DispMessageDisplay display;
    display.show();
    int handled = 0;
    // The test runs no event loop itself, and the timer is set after show, so the count can reach
    // 1 only if update handles waiting events.
    QTimer::singleShot(0, [&handled] { ++handled; });
    display.update("stage", " ", 0, 10000);
    QCOMPARE(handled, 1);
    display.close();
}

void DispMessageWindowTest::updatesAfterTheUserClosedItNeitherFailNorReopenIt()
{
    DispMessageDisplay display;
    display.show();
    display.update(" 0/10000", " ", 0, 10000);
    QVERIFY(display.window().close()); // as the title bar's close box does
    display.update(" 1000/10000", " ", 1000, 10000);
    QVERIFY(!display.window().isVisible());
    // The closed window must still exist and take new texts; it just stays hidden.
    QCOMPARE(shown(display.window()).label1, QStringLiteral(" 1000/10000"));
    display.close();
}

QTEST_MAIN(DispMessageWindowTest)
#include "disp_message_window_test.moc"
