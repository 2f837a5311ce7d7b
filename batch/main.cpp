// korvane-batch: one analysis from a data file to its report, without windows.
#include "batch/batch_options.h"
#include "batch/batch_run.h"
#include "batch/terminal_progress.h"

#include <cstdio>
#include <iostream>
#include <memory>
#include <string_view>
#include <unistd.h>
#include <vector>

#ifdef KORVANE_BATCH_WITH_QT
#include "batch/qt_picture_saver.h"
#include <QGuiApplication>

namespace {

// Qt's notes about the environment (a missing runtime folder, say) are not the runner's
// business; its warnings and errors still reach stderr.
void quietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    if (message.startsWith(QLatin1String("QStandardPaths:")))
        return;
    std::fprintf(stderr, "korvane-batch: %s\n", message.toLocal8Bit().constData());
}

} // namespace
#endif

int main(int argc, char** argv)
{
    using namespace Korvane::batch;
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const CommandLine command = parseCommandLine(args);
    switch (command.action) {
    case CommandLine::Action::help:
        std::cout << usageText();
        return 0;
    case CommandLine::Action::version:
        std::cout << versionText() << '\n';
        return 0;
    case CommandLine::Action::usageError:
        std::cerr << "korvane-batch: " << command.error << "\n\n" << usageText();
        return 2;
    case CommandLine::Action::run:
        break;
    }

    Korvane::ProgressDisplayFactory progress;
    if (!command.options.quiet && isatty(STDERR_FILENO))
        progress = [] { return std::make_unique<TerminalProgress>(stderr); };

    PictureSaver savePicture;
#ifdef KORVANE_BATCH_WITH_QT
    // Pictures are painted in memory: no display is needed, whatever the environment says.
    std::unique_ptr<QGuiApplication> app;
    if (!command.options.muPicture.empty() || !command.options.sgmPicture.empty()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qInstallMessageHandler(quietQtMessages);
        int qtArgc = 1;
        app = std::make_unique<QGuiApplication>(qtArgc, argv);
        savePicture = saveGraphPicture;
    }
#endif
    return runBatch(command.options, std::cout, std::cerr, savePicture, progress);
}
