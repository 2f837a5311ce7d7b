/*
 * Holds the program's windows and its desktop entry together. applyDesktopIdentity sets the
 * desktop file name, which leads to the entry in the source tree, and the entry is then searched
 * as plain text for the lines that must agree with the program. After that the windows are built
 * and asked for their icons, and the graph windows' controls for their tooltips.
 */
#include "app/desktop_identity.h"
#include "app/my_form.h"
#include "graphs/graph_window.h"
#include "scripted_dialogs.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QTest>

#include <memory>

using namespace Korvane;

// What ties the windows to the desktop: the entry's name, the icon and the tooltips.
class DesktopIdentityTest : public QObject {
    Q_OBJECT

private slots:
    void theWindowsCarryTheIconOfTheDesktopEntryTheyBelongTo();
    void theGraphWindowsControlsSayWhatTheyDo();
};

void DesktopIdentityTest::theWindowsCarryTheIconOfTheDesktopEntryTheyBelongTo()
{
    // Has to come first: the id read next is the one set here, and it decides which entry is
    // opened.
    applyDesktopIdentity(*qApp);
    const QString id = QGuiApplication::desktopFileName();
    QFile entry(QStringLiteral(KORVANE_SOURCE_DIR "/app/%1.desktop").arg(id));
    QVERIFY2(entry.open(QIODevice::ReadOnly), qPrintable(entry.fileName()));
    const QByteArray text = entry.readAll();
    // The line breaks on both sides make the whole line match, so a longer icon name that merely
    // starts with the id is refused.
    QVERIFY(text.contains("\nIcon=" + id.toUtf8() + "\n"));
    // "Open with" hands the program one file.
    QVERIFY(text.contains("\nExec=korvane %f\n"));
    for (const QByteArray key : {"Name[ja]=", "Comment[ja]="})
        QVERIFY2(text.contains("\n" + key), key.constData());
    // X11 matches windows to the entry by their WM_CLASS, the program's name.
    QVERIFY(text.contains("\nStartupWMClass=korvane\n"));

    test::ScriptedDialogs dialogs;
    // The windows are declared after dialogs and so are destroyed before it.
    const std::unique_ptr<QWidget> windows[] = {std::make_unique<MyForm>(dialogs),
                                                std::make_unique<GraphMu>(dialogs),
                                                std::make_unique<GraphSgm>(dialogs)};
    for (const auto& window : windows) {
        QVERIFY2(!window->windowIcon().isNull(), qPrintable(window->objectName()));
        // An icon can be non-null and still have nothing to draw, so a picture is requested as
        // well.
        QVERIFY(!window->windowIcon().pixmap(48, 48).isNull());
    }
}

void DesktopIdentityTest::theGraphWindowsControlsSayWhatTheyDo()
{
    test::ScriptedDialogs dialogs;
    GraphMu mu(dialogs);
    GraphSgm sgm(dialogs);
    for (GraphWindow* window : {static_cast<GraphWindow*>(&mu), static_cast<GraphWindow*>(&sgm)}) {
        // The controls are found by object name, so both windows must keep these five names.
        for (const char* name : {"label1", "textBox1", "buttonReDraw", "buttonSave", "buttonClose"}) {
            const auto* control = window->findChild<QWidget*>(QString::fromLatin1(name));
            QVERIFY(control);
            const QString tip = control->toolTip();
            QVERIFY2(!tip.isEmpty() && tip.size() <= 80, name);
        }
    }
}

QTEST_MAIN(DesktopIdentityTest)
#include "desktop_identity_test.moc"
