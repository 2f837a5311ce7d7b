#include "app/desktop_identity.h"
#include "app/my_form.h"

#include <QApplication>

#include <csignal>

int main(int argc, char* argv[])
{
    // Qt reads its own options from the command line; the program reads nothing.
    QApplication application(argc, argv);
    Korvane::applyDesktopIdentity(application);
    // A FIFO whose reader has gone is a failed write with a message, not the end.
    std::signal(SIGPIPE, SIG_IGN);
    Korvane::MyForm form;
    form.exec();
    return 0;
}
