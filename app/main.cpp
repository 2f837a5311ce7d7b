#include "app/desktop_identity.h"
#include "app/my_form.h"
#include "files/standard_descriptors.h"

#include "common/fatal_signals.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // Before Qt opens anything that could take the place of a closed standard descriptor.
    Korvane::openClosedStandardDescriptors();
    // Qt reads its own options from the command line; the program reads nothing.
    QApplication application(argc, argv);
    Korvane::applyDesktopIdentity(application);
    // A FIFO whose reader has gone is a failed write with a message, not the end; a signal
    // during the analysis removes the temporary report and keeps the earlier one.
    Korvane::installFatalSignalHandlers("korvane", false);
    Korvane::MyForm form;
    form.exec();
    return 0;
}
