#include "app/command_line.h"
#include "app/desktop_identity.h"
#include "app/my_form.h"
#include "common/message_language.h"
#include "common/message_text.h"
#include "common/safe_text.h"
#include "common/standard_output.h"
#include "files/fatal_signals.h"
#include "files/standard_descriptors.h"

#include <QApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QTranslator>

#include <algorithm>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::vector<std::string_view> arguments(int argc, char* argv[])
{
    return std::vector<std::string_view>(argv + std::min(argc, 1), argv + argc);
}

} // namespace

int main(int argc, char* argv[])
{
    // Before Qt opens anything that could take the place of a closed standard descriptor.
    Korvane::openClosedStandardDescriptors();
    Korvane::startMessageLanguage();
    // Answered before the toolkit starts, so that they need no display.
    switch (Korvane::earlyDesktopAction(arguments(argc, argv))) {
    case Korvane::DesktopCommand::Action::help:
        return Korvane::printOnStandardOutput("korvane", Korvane::desktopUsageText());
    case Korvane::DesktopCommand::Action::version:
        return Korvane::printOnStandardOutput("korvane", Korvane::desktopVersionText());
    default:
        break;
    }
    if (!Korvane::displayNamed(arguments(argc, argv))) {
        std::cerr << "korvane: "
                  << Korvane::translate("no display to open the windows on: set DISPLAY or WAYLAND_DISPLAY, "
                                        "or run the analysis with korvane-batch")
                  << '\n';
        return 1;
    }
    // Qt takes its own options out of the command line; the rest is read here.
    QApplication application(argc, argv);
    const Korvane::DesktopCommand command = Korvane::parseDesktopCommandLine(arguments(argc, argv));
    if (command.action == Korvane::DesktopCommand::Action::usageError) {
        // The error quotes the command line, which may hold any byte.
        std::cerr << "korvane: " << Korvane::safeText(command.error) << '\n' << Korvane::desktopUsageHint();
        return 2;
    }
    // The command line is read in the terminal's words; the windows speak politely.
    Korvane::setMessageReader(Korvane::MessageReader::desktop);
    Korvane::applyDesktopIdentity(application);
    // The toolkit's own buttons and dialogs speak the language of Korvane's messages.
    QTranslator qtTexts;
    const std::string language = Korvane::messageLanguage();
    if (!language.empty() &&
        qtTexts.load(QStringLiteral("qtbase_") + QString::fromStdString(language),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    // A FIFO whose reader has gone is a failed write with a message, not the end; a signal
    // during the analysis removes the temporary report and keeps the earlier one.
    Korvane::installFatalSignalHandlers("korvane", false);
    Korvane::MyForm form;
    form.startWith(QFile::decodeName(QByteArray::fromStdString(command.dataFile)));
    form.exec();
    return 0;
}
