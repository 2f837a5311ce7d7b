/*
 * Puts the overwrite question through the caller's dialogs, so scripted ones can answer.
 */
#include "widgets/user_dialogs.h"

#include "common/message_text.h"

#include <QFileInfo>

namespace Korvane {

bool agreedToReplace(UserDialogs& dialogs, QWidget* owner, const QString& path)
{
    // Symbolic links are followed: a link to a regular file also asks.
    if (!QFileInfo(path).isFile())
        return true;
    const std::string text =
        fillMessage(translate("%1 already exists.\nDo you want to replace it?"), {path.toStdString()});
    return dialogs.question(owner, QString::fromStdString(text));
}

} // namespace Korvane
