/*
 * Builds each window of a table under two application fonts and checks that its controls lie where
 * the design puts them once scaled to the window's font. The table holds positions and sizes as
 * designed for a character cell of known size; the cell measured at run time, divided by that one,
 * gives a horizontal and a vertical ratio, from which every expected coordinate is computed.
 * Further tests check which font Japanese text really gets and where the focus starts.
 */
#include "widgets/form_layout.h"
#include "app/my_form.h"
#include "graphs/graph_window.h"
#include "sampler/disp_message_window.h"
#include "scripted_dialogs.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using namespace Korvane;

namespace {

// The designed rectangle is in unscaled design units relative to the window. Where sizedToText is
// set only its position counts, and the size must equal the widget's own size hint.
struct Control {
    const char* name;
    const char* className;
    const char* text; // nullptr: not checked
    QRect designed;
    bool sizedToText;
    bool japaneseFont;
};

// designCell is the divisor of the scaling ratios, so it must belong to the same design as the
// rectangles. make takes the dialogs for every window, even one that has no use for them, so that
// all cases share one signature.
struct WindowCase {
    const char* name;
    QSize designCell;
    QSize clientArea;
    std::function<std::unique_ptr<QWidget>(UserDialogs&)> make;
    std::vector<Control> controls;
    std::vector<const char*> tabOrder;
};

// The character cell of font-based automatic scaling, measured here on its own terms.
QSizeF measuredCell(const QFont& font)
{
    // The mean advance of these 52 letters, rounded to whole pixels, is the cell's width: a total
    // of 338 pixels gives 6.5 and so 7.
    const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    return QSizeF(std::round(QFontMetricsF(font).horizontalAdvance(letters) / 52.0),
                  QFontMetrics(font).height());
}

int scaled(int designed, double ratio)
{
    // Halves round away from zero, also for negative values: 37 at a ratio of 1.5 is 55.5 and
    // gives 56, while -1 gives -2.
    return static_cast<int>(std::lround(designed * ratio));
}

std::vector<WindowCase> windowCases()
{
    // GraphMu is designed for a cell of 8 by 15 and the others for 6 by 12, so one font gives
    // different ratios: a measured cell of 12 by 24 scales GraphMu by 1.5 and 1.6, the others by
    // 2.
    return {
        {"MyForm", QSize(6, 12), QSize(284, 262),
         [](UserDialogs& d) { return std::make_unique<MyForm>(d); },
         {
             {"buttonGO", "QPushButton", "GO", QRect(37, 117, 75, 23), false, false},
             {"label1", "QLabel", "GO ボタンをクリックして下さい", QRect(48, 56, 188, 16), true, true},
             {"buttonClose", "QPushButton", "Close", QRect(161, 117, 75, 23), false, false},
         },
         {"buttonGO", "buttonClose"}},
        {"DispMessage", QSize(6, 12), QSize(438, 135),
         [](UserDialogs&) { return std::make_unique<DispMessageWindow>(); },
         {
             {"label1", "QLabel", "label1", QRect(48, 38, 46, 16), true, true},
             {"label2", "QLabel", "label2", QRect(49, 81, 35, 12), true, false},
         },
         {}},
        {"GraphMu", QSize(8, 15), QSize(460, 404),
         [](UserDialogs& d) { return std::make_unique<GraphMu>(d); },
         {
             {"label1", "QLabel", "kw =", QRect(3, -1, 47, 20), true, true},
             {"textBox1", "QLineEdit", "", QRect(0, 22, 85, 27), false, true},
             {"buttonReDraw", "QPushButton", "ReDraw", QRect(0, 101, 85, 30), false, false},
             {"buttonSave", "QPushButton", "Save", QRect(0, 166, 85, 29), false, false},
             {"buttonClose", "QPushButton", "Close", QRect(0, 244, 85, 27), false, false},
             {"pictureBox1", "QLabel", nullptr, QRect(213, 165, 100, 50), false, false},
         },
         {"textBox1", "buttonReDraw", "buttonSave", "buttonClose"}},
        {"GraphSgm", QSize(6, 12), QSize(330, 337),
         [](UserDialogs& d) { return std::make_unique<GraphSgm>(d); },
         {
             {"label1", "QLabel", "kw =", QRect(2, 0, 38, 16), true, true},
             {"textBox1", "QLineEdit", "", QRect(5, 19, 73, 23), false, true},
             {"buttonReDraw", "QPushButton", "ReDraw", QRect(5, 79, 73, 26), false, false},
             {"buttonSave", "QPushButton", "Save", QRect(5, 148, 73, 27), false, false},
             {"buttonClose", "QPushButton", "Close", QRect(3, 219, 75, 28), false, false},
             {"pictureBox1", "QLabel", nullptr, QRect(175, 136, 100, 50), false, false},
         },
         {"textBox1", "buttonReDraw", "buttonSave", "buttonClose"}},
    };
}

QString controlText(const QWidget& widget)
{
    // QWidget has no text function of its own, so the kind of control decides which one to call.
    // Any other kind gives an empty string.
    if (auto* label = qobject_cast<const QLabel*>(&widget))
        return label->text();
    if (auto* edit = qobject_cast<const QLineEdit*>(&widget))
        return edit->text();
    if (auto* button = qobject_cast<const QPushButton*>(&widget))
        return button->text();
    return {};
}

// The widgets that Tab visits, in order, starting after the window itself.
QStringList tabChain(QWidget& window)
{
    QStringList names;
    // The focus chain is a ring, so the walk ends when it is back at the window. It also holds
    // widgets that Tab skips, such as plain labels, which the test on the focus policy leaves out.
    for (QWidget* w = window.nextInFocusChain(); w != &window; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled())
            names.append(w->objectName());
    return names;
}

} // namespace

class WindowLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void controlsAreNamedPlacedAndScaledByTheWindowFont_data();
    void controlsAreNamedPlacedAndScaledByTheWindowFont();
    void japaneseTextIsAskedForByNameWithInstalledFallbacks();
    void mainWindowStartsWithFocusOnGo();
};

void WindowLayoutTest::controlsAreNamedPlacedAndScaledByTheWindowFont_data()
{
    QTest::addColumn<int>("pointSize");
    // The toolkit's default font, and a large one that must scale the layout with it.
    QTest::newRow("default font") << 0;
    QTest::newRow("18 pt font") << 18;
}

void WindowLayoutTest::controlsAreNamedPlacedAndScaledByTheWindowFont()
{
    QFETCH(int, pointSize);
    // Kept for the end of the test, as the font set below applies to the whole application.
    const QFont original = QApplication::font();
    // A point size of 0 leaves the default font. A larger one is set before any window is made, so
    // that the layouts are built with it.
    if (pointSize > 0) {
        QFont large = original;
        large.setPointSize(pointSize);
        QApplication::setFont(large);
    }
    test::ScriptedDialogs dialogs;
    for (const WindowCase& c : windowCases()) {
        // The window is never shown: geometry, fonts and tab order are checked as its construction
        // leaves them.
        const std::unique_ptr<QWidget> window = c.make(dialogs);
        QCOMPARE(window->objectName(), QString::fromUtf8(c.name));
        QCOMPARE(window->windowTitle(), QString::fromUtf8(c.name));
        const QSizeF cell = measuredCell(window->font());
        // For MyForm a measured cell of 9 by 18 gives 1.5 both ways. The client area of 284 by 262
        // then becomes 426 by 393, and buttonGO at 37,117 moves to 56,176.
        const double rx = cell.width() / c.designCell.width();
        const double ry = cell.height() / c.designCell.height();
        QCOMPARE(window->size(), QSize(scaled(c.clientArea.width(), rx), scaled(c.clientArea.height(), ry)));
        for (const Control& control : c.controls) {
            const QString where = QStringLiteral("%1.%2").arg(c.name, control.name);
            auto* widget = window->findChild<QWidget*>(QString::fromUtf8(control.name));
            QVERIFY2(widget, qPrintable(where));
            // Looks the class up by name through Qt's meta-object, so a subclass passes too.
            QVERIFY2(widget->inherits(control.className), qPrintable(where));
            if (control.text)
                QCOMPARE(controlText(*widget), QString::fromUtf8(control.text));
            // Position and size are rounded separately, so a right edge can lie a pixel off its
            // own scaled value: at 1.5, buttonGO starts at 56 and is 113 wide, ending at 169,
            // though its designed edge of 112 scales to 168.
            const QPoint topLeft(scaled(control.designed.x(), rx), scaled(control.designed.y(), ry));
            QCOMPARE(widget->pos(), topLeft);
            if (control.sizedToText)
                QCOMPARE(widget->size(), widget->sizeHint());
            else
                QCOMPARE(widget->size(), QSize(scaled(control.designed.width(), rx),
                                               scaled(control.designed.height(), ry)));
            const QFont font = widget->font();
            if (control.japaneseFont) {
                // The first family is the one asked for, whatever font the system puts in its
                // place. The size stays at 12 points in the 18 pt row too, so only the position of
                // such a label follows the window's font.
                QCOMPARE(font.families().value(0), QStringLiteral("MS UI Gothic"));
                QCOMPARE(font.pointSize(), 12);
            } else {
                QCOMPARE(font, window->font());
            }
        }
        // An empty tabOrder, as for DispMessage, demands that Tab visits nothing.
        QStringList expectedChain;
        for (const char* name : c.tabOrder)
            expectedChain.append(QString::fromUtf8(name));
        QCOMPARE(tabChain(*window), expectedChain);
    }
    QApplication::setFont(original);
}

void WindowLayoutTest::japaneseTextIsAskedForByNameWithInstalledFallbacks()
{
    const QFont font = japaneseFont(QStringLiteral("MS UI Gothic"), 12);
    const QStringList acceptable = QStringList{QStringLiteral("MS UI Gothic")} + japaneseFallbackFamilies();
    // QFontInfo tells the family really in use, while QFont only repeats the request.
    const QString resolved = QFontInfo(font).family();
    QVERIFY2(acceptable.contains(resolved),
             qPrintable(QStringLiteral("resolved to %1; install IPA Gothic").arg(resolved)));
    // An acceptable family name does not prove that the font has Japanese glyphs, so one character
    // is looked up.
    QVERIFY(QFontMetrics(font).inFontUcs4(U'計'));
}

void WindowLayoutTest::mainWindowStartsWithFocusOnGo()
{
    test::ScriptedDialogs dialogs;
    MyForm form(dialogs);
    form.show();
    // focusWidget can be null until the window is active, and the next line dereferences it.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("buttonGO"));
    form.close();
}

QTEST_MAIN(WindowLayoutTest)
#include "window_layout_test.moc"
