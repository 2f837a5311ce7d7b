#include "app/my_form.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // Qt reads its own options from the command line; the program reads nothing.
    QApplication application(argc, argv);
    Korvane::MyForm form;
    form.exec();
    return 0;
}
