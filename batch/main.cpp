// korvane-batch: one analysis from a data file to its report, without windows.
#include "batch/batch_options.h"
#include "batch/batch_run.h"
#include "batch/terminal_progress.h"
#include "common/message_language.h"
#include "common/message_text.h"
#include "common/safe_text.h"
#include "files/fatal_signals.h"
#include "files/standard_descriptors.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#ifdef KORVANE_BATCH_WITH_PICTURES
#include "batch/picture_process.h"

#include <charconv>
#include <cstdlib>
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

#ifdef KORVANE_BATCH_WITH_PICTURES
// The painting's watchdog waits KORVANE_PAINT_STILL_LIMIT_MS milliseconds where it is set,
// so that a test of a hang need not wait out the limit a user gets. Nullopt, with the
// message said, for a value that is not a whole number of milliseconds up to the default.
std::optional<Korvane::batch::PaintLimits> paintLimits()
{
    Korvane::batch::PaintLimits limits;
    const char* text = std::getenv("KORVANE_PAINT_STILL_LIMIT_MS");
    if (text == nullptr)
        return limits;
    const std::string_view digits(text);
    long long milliseconds = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), milliseconds);
    if (error != std::errc() || end != digits.data() + digits.size() || milliseconds < 1 ||
        milliseconds > limits.still.count()) {
        std::cerr << Korvane::fillMessage(
                         Korvane::translate("korvane-batch: KORVANE_PAINT_STILL_LIMIT_MS needs a whole "
                                            "number of milliseconds from 1 to %1, not \"%2\""),
                         {std::to_string(limits.still.count()), Korvane::safeText(digits)})
                  << '\n';
        return std::nullopt;
    }
    limits.still = std::chrono::milliseconds(milliseconds);
    return limits;
}
#endif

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

    PictureSaver savePicture;
#ifdef KORVANE_BATCH_WITH_PICTURES
    // Forked first, while this process has one thread; Qt starts there while the analysis runs.
    std::optional<PictureProcess> pictures;
    if (!command.options.muPicture.empty() || !command.options.sgmPicture.empty()) {
        const std::optional<PaintLimits> limits = paintLimits();
        if (!limits)
            return 2;
        pictures.emplace(command.options, argv[0], *limits);
        savePicture = [&pictures](const Korvane::GraphKind& kind, const Korvane::GraphPlot& plot,
                                  const std::string& path, int width, int height) {
            pictures->save(kind, plot, path, width, height);
        };
    }
#endif
    handleFatalSignals(command.options.reportFile);
    return runBatch(command.options, std::cout, std::cerr, savePicture, progress);
} catch (const std::bad_alloc&) {
    // Whatever ran out of memory outside the analysis, say at start-up: a message, not an abort.
    std::fputs(Korvane::translate("korvane-batch: not enough memory to run\n"), stderr);
    return 1;
}
