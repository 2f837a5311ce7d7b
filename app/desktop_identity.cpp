#include "app/desktop_identity.h"

#include <QGuiApplication>
#include <QIcon>
#include <QString>

namespace Korvane {

void applyDesktopIdentity(QGuiApplication& application)
{
    const QString id = QString::fromLatin1(desktopEntryId);
    application.setDesktopFileName(id);
    // The installed theme's icon where there is one, else the copy built into the program.
    application.setWindowIcon(QIcon::fromTheme(id, QIcon(QStringLiteral(":/icons/%1.svg").arg(id))));
}

} // namespace Korvane
