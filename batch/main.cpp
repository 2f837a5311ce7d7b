// korvane-batch: one analysis from a data file to its report, without windows.
#include "batch/batch_options.h"
#include "batch/batch_run.h"
#include "batch/terminal_progress.h"
#include "common/message_language.h"
#include "common/message_text.h"
#include "files/standard_descriptors.h"
#include "common/fatal_signals.h"
#include "common/safe_text.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <iostream>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <vector>

#ifdef KORVANE_BATCH_WITH_PICTURES
#include "batch/picture_module_loader.h"
#endif

namespace {

// Text that cannot be written (stdout on a full disk) is a failure, not a quiet success.
int printText(const std::string& text)
{
    std::cout << text << std::flush;
    if (std::cout)
        return 0;
    std::cerr << Korvane::fillMessage(Korvane::translate("korvane-batch: cannot write to standard output: %1"),
                                      {std::strerror(errno)})
              << '\n';
    return 1;
}

void handleFatalSignals(const std::string& reportFile)
{
    Korvane::installFatalSignalHandlers("korvane-batch", isatty(STDERR_FILENO) != 0);
    Korvane::nameReportForSignals(reportFile);
}

} // namespace

int main(int argc, char** argv)
try {
    Korvane::openClosedStandardDescriptors();
    using namespace Korvane::batch;
    Korvane::startMessageLanguage();
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const CommandLine command = parseCommandLine(args);
    switch (command.action) {
    case CommandLine::Action::help:
        return printText(usageText());
    case CommandLine::Action::version:
        return printText(versionText());
    case CommandLine::Action::usageError:
        // The error quotes the command line, which may hold any byte.
        std::cerr << "korvane-batch: " << Korvane::safeText(command.error) << "\n\n" << usageText();
        return 2;
    case CommandLine::Action::run:
        break;
    }

    Korvane::ProgressDisplayFactory progress;
    if (!command.options.quiet && isatty(STDERR_FILENO))
        progress = [] { return std::make_unique<TerminalProgress>(stderr); };

#ifdef KORVANE_BATCH_WITH_PICTURES
    if (!command.options.muPicture.empty() || !command.options.sgmPicture.empty()) {
        // The analysis starts at once on a thread of its own, while the picture module loads
        // Qt and its fonts here, on the thread that must own the application; pictures wait
        // for them.
        std::promise<void> qtStarted;
        const std::shared_future<void> qtReady = qtStarted.get_future().share();
        const PictureModule* pictures = nullptr;
        std::string unloaded;
        const PictureSaver savePicture = [&](const Korvane::GraphKind& kind,
                                             const Korvane::GraphPlot& plot,
                                             const std::string& path, int width, int height) {
            qtReady.wait();
            if (pictures == nullptr)
                throw std::runtime_error(Korvane::fillMessage(
                    Korvane::translate("Cannot write the picture %1: %2"), {Korvane::safeText(path), unloaded}));
            pictures->save(kind, plot, path, width, height);
        };
        handleFatalSignals(command.options.reportFile);
        std::thread analysis([&] {
            Korvane::useAlternateSignalStack();
            int status = 1;
            try {
                status = runBatch(command.options, std::cout, std::cerr, savePicture, progress);
            } catch (const std::bad_alloc&) {
                std::fputs(Korvane::translate("korvane-batch: not enough memory to run\n"), stderr);
            }
            // Every file is closed by now: the program ends here, without waiting for this
            // thread to be joined or tearing Qt down.
            std::cout.flush();
            std::cerr.flush();
            std::_Exit(status);
        });
        try {
            const PictureModule& module = loadPictureModule();
            module.startQt(argv[0]);
            module.warmUp(command.options.muPicture, command.options.sgmPicture,
                          command.options.pictureWidth, command.options.pictureHeight);
            pictures = &module;
        } catch (const std::bad_alloc&) {
            unloaded = Korvane::translate("not enough memory to start Qt");
        } catch (const std::runtime_error& e) {
            unloaded = e.what();
        }
        qtStarted.set_value();
        analysis.join(); // never returns: the analysis ends the program
    }
#endif
    handleFatalSignals(command.options.reportFile);
    return runBatch(command.options, std::cout, std::cerr, PictureSaver(), progress);
} catch (const std::bad_alloc&) {
    // Whatever ran out of memory outside the analysis, say at start-up: a message, not an abort.
    std::fputs(Korvane::translate("korvane-batch: not enough memory to run\n"), stderr);
    return 1;
}
