#pragma once

#include "graphs/graph_window.h"
#include "widgets/form_layout.h"
#include "widgets/user_dialogs.h"

#include <QSize>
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

// The window of the current row.
inline std::unique_ptr<GraphWindow> graphWindowOfRow(UserDialogs& dialogs)
{
    QFETCH(bool, mu);
    if (mu)
        return std::make_unique<GraphMu>(dialogs);
    return std::make_unique<GraphSgm>(dialogs);
}

// The current row's designed client area, scaled with the window's font.
inline QSize designedSizeOfRow(const GraphWindow& window)
{
    QFETCH(QSize, designCell);
    QFETCH(QSize, clientArea);
    return FormScale(window.font(), designCell).size(clientArea.width(), clientArea.height());
}

} // namespace Korvane::test
