// The watchdog of the painting process: a painting that hangs, or keeps busy without a word,
// is stopped once its limit passes, and leaves neither a process nor a file.
#include "batch/paint_process.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace Korvane {
namespace {

#ifdef KORVANE_TEST_PICTURES

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string builtPainter = std::string(KORVANE_BINARY_DIR) + "/batch/korvane-paint";

TEST(PaintProcess, StopsAPaintingThatHangsOrSaysNothing)
{
    struct Case {
        const char* name;
        int signal; // sent to the painting process at once; 0: none
        batch::PaintLimits limits;
        const char* message;
    };
    // A picture this large keeps the painting busy well past the limits while it starts.
    const Case cases[] = {
        {"stopped", SIGSTOP, {250ms, 60s}, "the painting process hung (it did nothing for 0.25 seconds) and was stopped"},
        {"busy but silent", 0, {60s, 200ms}, "the painting process did not answer for 0.2 seconds and was stopped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDir dir;
        batch::BatchOptions options;
        options.muPicture = dir.file("m.bmp");
        options.pictureWidth = 20000;
        options.pictureHeight = 20000;
        pid_t painter = -1;
        std::string message;
        {
            batch::PaintProcess process(builtPainter, "", options, c.limits);
            painter = process.pid();
            ASSERT_GT(painter, 0);
            if (c.signal != 0)
                ::kill(painter, c.signal);
            GraphPlot plot;
            try {
                process.save(graphMu, plot, options.muPicture, 20000, 20000);
            } catch (const std::runtime_error& e) {
                message = e.what();
            }
            // Stopped and gone already, before the process object goes.
            EXPECT_EQ(::kill(painter, 0), -1);
        }
        EXPECT_EQ(message, "Cannot write the picture " + options.muPicture + ": " + c.message);
        EXPECT_FALSE(fs::exists(options.muPicture));
        EXPECT_TRUE(testing::hiddenFiles(dir.path()).empty());
    }
}

#endif

} // namespace
} // namespace Korvane
