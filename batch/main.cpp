// korvane-batch: one analysis from a data file to its report, without windows.
#include "batch/batch_options.h"
#include "batch/batch_run.h"
#include "batch/terminal_progress.h"
#include "common/message_language.h"
#include "common/message_text.h"
#include "common/safe_text.h"
#include "common/standard_output.h"
#include "common/scheduler.h"
#include "files/fatal_signals.h"
#include "files/standard_descriptors.h"

#include <cstdio>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#ifdef KORVANE_BATCH_WITH_PICTURES
#include "batch/paint_process.h"
#endif

namespace {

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
        return Korvane::printOnStandardOutput("korvane-batch", usageText());
    case CommandLine::Action::version:
        return Korvane::printOnStandardOutput("korvane-batch", versionText());
    case CommandLine::Action::usageError:
        // The error quotes the command line, which may hold any byte.
        std::cerr << usageErrorText(Korvane::safeText(command.error));
        return 2;
    case CommandLine::Action::run:
        break;
    }

    // With standard error on a file of the run, no reason can be given anywhere without
    // writing into that file, not even a warning: the run stops before anything is read or
    // written.
    if (standardErrorIsAFileOfTheRun(command.options))
        return 1;
    for (const std::string& warning : command.warnings)
        std::cerr << "korvane-batch: " << warning << '\n';

    Korvane::ProgressDisplayFactory progress;
    if (!command.options.quiet && isatty(STDERR_FILENO))
        progress = [] { return std::make_unique<TerminalProgress>(stderr); };

    PictureSaver savePicture;
#ifdef KORVANE_BATCH_WITH_PICTURES
    // Started first, so that Qt starts there while the analysis runs.
    std::optional<PaintProcess> pictures;
    if (!command.options.muPicture.empty() || !command.options.sgmPicture.empty()) {
        std::string problem;
        const std::string program = paintProgramBesideThis(problem);
        pictures.emplace(program, problem, command.options);
        savePicture = [&pictures](const Korvane::GraphKind& kind, const Korvane::GraphPlot& plot,
                                  const std::string& path, int width, int height) {
            pictures->save(kind, plot, path, width, height);
        };
    }
#endif
    handleFatalSignals(command.options.reportFile);
    Korvane::limitThreads(static_cast<unsigned>(command.options.threads));
    return runBatch(command.options, std::cout, std::cerr, savePicture, progress);
} catch (const std::bad_alloc&) {
    // Whatever ran out of memory outside the analysis, say at start-up: a message, not an abort.
    std::fputs(Korvane::translate("korvane-batch: not enough memory to run\n"), stderr);
    return 1;
} catch (const std::exception& e) {
    // The last resort, as when the scheduler cannot start a thread ("pthread_create has
    // failed") under a limit on processes: a message, not an abort; the temporary files are
    // gone with their owners.
    std::cerr << Korvane::fillMessage(Korvane::translate("korvane-batch: the run stopped: %1; every output "
                                                         "not said to be saved was left as it was"),
                                      {e.what()})
              << '\n';
    return 1;
}
