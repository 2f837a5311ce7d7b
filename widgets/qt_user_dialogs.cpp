#include "widgets/user_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QWidget>

namespace Korvane {
namespace {

// The suffix of a filter's first pattern: "svg" for "SVG(*.svg)"; empty for "*" or none.
QString suffixOfFilter(const QString& filter)
{
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([^\\s;()*?]+)"));
    return pattern.match(filter).captured(1);
}

// A dialog no larger than the screen it opens on, frame included: at a high scale factor the
// toolkit's preferred size can exceed a small screen.
void fitToScreen(QWidget& dialog, QWidget* owner)
{
    QScreen* const screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Room for a window manager's frame and title bar.
    const QSize room = screen->availableGeometry().size() - QSize(16, 48);
    const QSize wanted = dialog.sizeHint().expandedTo(dialog.minimumSizeHint());
    dialog.setMinimumSize(dialog.minimumSizeHint().boundedTo(room));
    dialog.resize(wanted.boundedTo(room));
}

// The folder itself, or the nearest one above it that exists. A dialog asked for a missing
// folder stays in the working folder and shows a name chosen in it without its leading
// "/", so that the name would read as another file below the working folder.
QString existingFolder(const QString& folder)
{
    QString path = QDir::cleanPath(QDir(folder).absolutePath());
    while (!QFileInfo(path).isDir() && !QDir(path).isRoot())
        path = QFileInfo(path).absolutePath();
    return path;
}

std::optional<QString> runFileDialog(QWidget* owner, const FileRequest& request,
                                     QFileDialog::AcceptMode mode, QString* chosenFilter = nullptr)
{
    QFileDialog dialog(owner, request.title);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setNameFilter(request.filter);
    dialog.setDefaultSuffix(request.defaultSuffix);
    // Always set: left to the toolkit, a dialog opens where the last one was pointed, so that
    // after a cancelled report dialog a path typed relative to the working folder misses.
    dialog.setDirectory(existingFolder(request.directory.isEmpty() ? QDir::currentPath() : request.directory));
    dialog.selectFile(request.fileName);
    if (!request.defaultSuffix.isEmpty() && dialog.nameFilters().size() > 1) {
        // A name typed without an ending gets the ending of the filter chosen.
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
            const QString suffix = suffixOfFilter(filter);
            if (!suffix.isEmpty())
                dialog.setDefaultSuffix(suffix);
        });
    }
    // The caller asks before replacing, once it has made sure that the file is no input.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    fitToScreen(dialog, owner);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    if (chosenFilter)
        *chosenFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles().constFirst();
}

// The text with a break opportunity (a zero-width space) every few characters of a run too
// long for a line, such as a long number or path: a box breaks lines at spaces only, and grows
// as wide as its longest word otherwise.
QString wrappable(const QString& text)
{
    constexpr qsizetype longest = 40;
    constexpr qsizetype piece = 20;
    QString out;
    out.reserve(text.size() + text.size() / piece);
    qsizetype run = 0;
    for (const QChar c : text) {
        if (c.isSpace()) {
            run = 0;
        } else if (++run > longest && (run - longest) % piece == 1 && !c.isLowSurrogate()) {
            out += QChar(0x200B);
        }
        out += c;
    }
    return out;
}

QMessageBox::StandardButton runMessageBox(QWidget* owner, const QString& text, QMessageBox::Icon icon,
                                          QMessageBox::StandardButtons buttons = QMessageBox::Ok)
{
    // A blank title: an empty one would be replaced by the program's name.
    QMessageBox box(icon, QStringLiteral(" "), wrappable(text), buttons, owner);
    if (buttons.testFlag(QMessageBox::Cancel))
        box.setDefaultButton(QMessageBox::Cancel); // Enter does not go on by accident
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

bool runQuestionBox(QWidget* owner, const QString& text)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral(" "), wrappable(text),
                    QMessageBox::Yes | QMessageBox::No, owner);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

class QtUserDialogs final : public UserDialogs {
public:
    std::optional<QString> openFileName(QWidget* owner, const FileRequest& request) override
    {
        return runFileDialog(owner, request, QFileDialog::AcceptOpen);
    }
    std::optional<QString> saveFileName(QWidget* owner, const FileRequest& request,
                                        QString* chosenFilter) override
    {
        return runFileDialog(owner, request, QFileDialog::AcceptSave, chosenFilter);
    }
    void message(QWidget* owner, const QString& text) override
    {
        runMessageBox(owner, text, QMessageBox::NoIcon);
    }
    void error(QWidget* owner, const QString& text) override
    {
        runMessageBox(owner, text, QMessageBox::Warning);
    }
    bool confirm(QWidget* owner, const QString& text) override
    {
        return runMessageBox(owner, text, QMessageBox::Warning,
                             QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
    }
    bool question(QWidget* owner, const QString& text) override
    {
        return runQuestionBox(owner, text);
    }
};

} // namespace

UserDialogs& qtUserDialogs()
{
    static QtUserDialogs dialogs;
    return dialogs;
}

} // namespace Korvane
