#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace Korvane {

// What a file dialog is asked with. The filter is in Qt's form, e.g. "Text File (*.txt)", with
// several filters joined by ";;", the first chosen at the start; the default suffix is added to
// a name typed without one, and with several filters follows the one chosen. The dialog opens
// in `directory`, or in the working folder when it is empty, whatever dialogs came before.
struct FileRequest {
    QString title;
    QString filter;
    QString fileName;
    QString defaultSuffix;
    QString directory;
};

// The modal dialogs through which the windows talk to the user. The program uses the
// real ones (qtUserDialogs); tests answer them by script.
class UserDialogs {
public:
    virtual ~UserDialogs() = default;
    // The full path of an existing file, or nothing when the user cancels.
    virtual std::optional<QString> openFileName(QWidget* owner, const FileRequest& request) = 0;
    // The full path to write, or nothing when the user cancels. An existing file is returned
    // without a question, so that the caller can refuse it before asking (agreedToReplace).
    // The filter chosen last goes to `chosenFilter` when one is given.
    virtual std::optional<QString> saveFileName(QWidget* owner, const FileRequest& request,
                                                QString* chosenFilter = nullptr) = 0;
    // A message box with one text and an OK button; returns when it is dismissed.
    virtual void message(QWidget* owner, const QString& text) = 0;
    // The same for a failure, shown as a warning.
    virtual void error(QWidget* owner, const QString& text) = 0;
    // A warning with OK and Cancel; true when the user chooses OK. Closing the box cancels.
    virtual bool confirm(QWidget* owner, const QString& text) = 0;
    // A question answered Yes (true) or No; No is the default.
    virtual bool question(QWidget* owner, const QString& text) = 0;
};

// Asks whether the existing file at `path` may be replaced: true when there is no regular
// file there (a device or FIFO is written in place) or when the user says Yes.
bool agreedToReplace(UserDialogs& dialogs, QWidget* owner, const QString& path);

// The toolkit's file dialogs and message boxes.
UserDialogs& qtUserDialogs();

} // namespace Korvane
