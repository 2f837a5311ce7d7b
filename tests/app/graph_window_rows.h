#pragma once

#include "analysis/report_writer.h"
#include "graphs/graph_window.h"
#include "widgets/form_layout.h"
#include "widgets/user_dialogs.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace Korvane::test {

// Qt Test data rows: each graph window with the font cell and client area it is designed for.
inline void addGraphWindowRows()
{
    QTest::addColumn<bool>("mu");
    QTest::addColumn<QSize>("designCell");
    QTest::addColumn<QSize>("clientArea");
    QTest::newRow("GraphMu") << true << QSize(8, 15) << QSize(460, 404);
    QTest::newRow("GraphSgm") << false << QSize(6, 12) << QSize(330, 337);
}

// The window of the current row, opened from `parent` where one is given.
inline std::unique_ptr<GraphWindow> graphWindowOfRow(UserDialogs& dialogs, QWidget* parent = nullptr)
{
    QFETCH(bool, mu);
    if (mu)
        return std::make_unique<GraphMu>(dialogs, parent);
    return std::make_unique<GraphSgm>(dialogs, parent);
}

// The current row's designed client area, scaled with the window's font.
inline QSize designedSizeOfRow(const GraphWindow& window)
{
    QFETCH(QSize, designCell);
    QFETCH(QSize, clientArea);
    return FormScale(window.font(), designCell).size(clientArea.width(), clientArea.height());
}

// True once the window is maximised and its picture fills the client area right of the
// buttons, at the screen's pixels: the maximised size has arrived and been painted.
// What the check below looks at, for a failure's message.
inline QString maximisedFitState(const GraphWindow& window)
{
    const auto* picture = window.findChild<QLabel*>(QStringLiteral("pictureBox1"));
    const QRect box = picture->geometry();
    const QRect work = window.screen()->availableGeometry();
    return QStringLiteral("maximised %1, window %2x%3, work area %4x%5, box %6,%7 %8x%9, ratio %10, "
                          "pw x ph %11x%12, pixmap %13x%14")
        .arg(window.isMaximized())
        .arg(window.width())
        .arg(window.height())
        .arg(work.width())
        .arg(work.height())
        .arg(box.left())
        .arg(box.top())
        .arg(box.width())
        .arg(box.height())
        .arg(window.devicePixelRatioF())
        .arg(window.pw)
        .arg(window.ph)
        .arg(picture->pixmap().width())
        .arg(picture->pixmap().height());
}

inline bool pictureFillsMaximisedWindow(const GraphWindow& window)
{
    const auto* picture = window.findChild<QLabel*>(QStringLiteral("pictureBox1"));
    const auto* reDraw = window.findChild<QPushButton*>(QStringLiteral("buttonReDraw"));
    const QRect box = picture->geometry();
    const QRect work = window.screen()->availableGeometry();
    const qreal ratio = window.devicePixelRatioF();
    return window.isMaximized() && window.width() > work.width() - 20 &&
           window.height() > work.height() - 60 && box.left() == reDraw->x() + reDraw->width() + 1 &&
           box.top() == 0 && box.right() + 1 == window.width() && box.bottom() + 1 == window.height() &&
           window.pw == qRound(box.width() * ratio) && window.ph == qRound(box.height() * ratio) &&
           picture->pixmap().size() == QSize(window.pw, window.ph);
}

// The lines of a report file with CR LF line ends.
inline QStringList reportLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("<unreadable>")};
    QStringList lines = QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// When a test closes a graph window after showing it.
enum class CloseMoment {
    atOnce,        // in the same call, with no event-loop turn
    afterOneTurn,  // once the events waiting after the show have been handled
    whenExposed,   // as soon as it is mapped and exposed, plus `milliseconds`
    whenMaximised, // once the maximised picture is shown
};

// The moments at which the timing tests close each window, on the offscreen platform and on
// an X server alike: columns "mu", "moment" (a CloseMoment) and "milliseconds".
inline void addClosingMomentRows()
{
    QTest::addColumn<bool>("mu");
    QTest::addColumn<int>("moment");
    QTest::addColumn<int>("milliseconds");
    const int atOnce = static_cast<int>(CloseMoment::atOnce);
    const int oneTurn = static_cast<int>(CloseMoment::afterOneTurn);
    const int exposed = static_cast<int>(CloseMoment::whenExposed);
    for (const bool mu : {true, false}) {
        const char* name = mu ? "GraphMu" : "GraphSgm";
        QTest::addRow("%s at once, no event-loop turn", name) << mu << atOnce << 0;
        QTest::addRow("%s after one event-loop turn", name) << mu << oneTurn << 0;
        for (const int ms : {0, 10, 25, 50})
            QTest::addRow("%s %d ms after it is exposed", name, ms) << mu << exposed << ms;
    }
}

// Shows the current row's window with a report of its own, closes it at `moment` and
// returns the report's lines.
inline QStringList reportOfWindowClosed(UserDialogs& dialogs, CloseMoment moment, int milliseconds = 0)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.txt"));
    {
        ReportWriter fout(path.toStdString(), RegionalSymbols::invariant());
        const std::unique_ptr<GraphWindow> window = graphWindowOfRow(dialogs);
        window->fout = &fout;
        window->show();
        switch (moment) {
        case CloseMoment::atOnce: break;
        case CloseMoment::afterOneTurn: QCoreApplication::processEvents(); break;
        case CloseMoment::whenExposed:
            if (!QTest::qWaitForWindowExposed(window.get()))
                return {QStringLiteral("<never exposed>")};
            QTest::qWait(milliseconds);
            break;
        case CloseMoment::whenMaximised:
            if (!QTest::qWaitFor([&] { return pictureFillsMaximisedWindow(*window); }, 10000))
                return {QStringLiteral("<never maximised: %1>").arg(maximisedFitState(*window))};
            break;
        }
        window->close();
        fout.close();
    }
    return reportLines(path);
}

} // namespace Korvane::test
