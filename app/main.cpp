#include "app/desktop_identity.h"
#include "app/my_form.h"
#include "common/message_language.h"
#include "common/message_text.h"
#include "files/fatal_signals.h"
#include "files/standard_descriptors.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

int main(int argc, char* argv[])
{
    // Before Qt opens anything that could take the place of a closed standard descriptor.
    Korvane::openClosedStandardDescriptors();
    Korvane::startMessageLanguage();
    Korvane::setMessageReader(Korvane::MessageReader::desktop);
    // Qt reads its own options from the command line; the program reads nothing.
    QApplication application(argc, argv);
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
    form.exec();
    return 0;
}
