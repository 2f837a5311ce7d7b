// korvane-batch: one analysis from a data file to its report, without windows.
#include "batch/batch_options.h"
#include "batch/batch_run.h"
#include "batch/interrupt_handlers.h"
#include "batch/terminal_progress.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <iostream>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <vector>

#ifdef KORVANE_BATCH_WITH_QT
#include "batch/qt_picture_saver.h"
#include "graphs/painter_picture.h"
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

namespace {

// Text that cannot be written (stdout on a full disk) is a failure, not a quiet success.
int printText(const std::string& text)
{
    std::cout << text << std::flush;
    if (std::cout)
        return 0;
    std::cerr << "korvane-batch: cannot write to standard output: " << std::strerror(errno) << '\n';
    return 1;
}

} // namespace

int main(int argc, char** argv)
try {
    using namespace Korvane::batch;
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const CommandLine command = parseCommandLine(args);
    switch (command.action) {
    case CommandLine::Action::help:
        return printText(usageText());
    case CommandLine::Action::version:
        return printText(versionText());
    case CommandLine::Action::usageError:
        std::cerr << "korvane-batch: " << command.error << "\n\n" << usageText();
        return 2;
    case CommandLine::Action::run:
        break;
    }

    Korvane::ProgressDisplayFactory progress;
    if (!command.options.quiet && isatty(STDERR_FILENO))
        progress = [] { return std::make_unique<TerminalProgress>(stderr); };

#ifdef KORVANE_BATCH_WITH_QT
    if (!command.options.muPicture.empty() || !command.options.sgmPicture.empty()) {
        // The analysis starts at once on a thread of its own, while Qt and its fonts come up
        // here, on the thread that must own the application; pictures wait for them.
        std::promise<void> qtStarted;
        const std::shared_future<void> qtReady = qtStarted.get_future().share();
        const PicturePainter paintPicture = [qtReady](const auto&... args) {
            qtReady.wait();
            return paintGraphPicture(args...);
        };
        int status = 1;
        installInterruptHandlers(command.options.reportFile);
        std::thread analysis([&] {
            try {
                status = runBatch(command.options, std::cout, std::cerr, paintPicture, progress);
            } catch (const std::bad_alloc&) {
                std::fputs("korvane-batch: not enough memory to run\n", stderr);
            }
        });
        // Pictures are painted in memory: no display is needed, whatever the environment says.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qInstallMessageHandler(quietQtMessages);
        int qtArgc = 1;
        const QGuiApplication app(qtArgc, argv);
        Korvane::preparePictureFonts();
        warmUpPicturePainting(command.options.muPicture, command.options.sgmPicture,
                              command.options.pictureWidth, command.options.pictureHeight);
        qtStarted.set_value();
        analysis.join();
        // Every file is closed by now; tearing Qt down would only cost time.
        std::cout.flush();
        std::cerr.flush();
        std::_Exit(status);
    }
#endif
    installInterruptHandlers(command.options.reportFile);
    return runBatch(command.options, std::cout, std::cerr, PicturePainter(), progress);
} catch (const std::bad_alloc&) {
    // Whatever ran out of memory outside the analysis, say at start-up: a message, not an abort.
    std::fputs("korvane-batch: not enough memory to run\n", stderr);
    return 1;
}
