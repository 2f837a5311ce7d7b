#pragma once

#include "batch/batch_options.h"
#include "graphs/graph_drawing.h"

#include <sys/types.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <string>

namespace Korvane::batch {

class PictureChannel;

// How long the painting may say nothing and use no processor time before it is taken to
// hang and is stopped (a thread that Qt could not start is waited for for ever), and how
// long it may say nothing at all, however busy.
struct PaintLimits {
    std::chrono::milliseconds still{10'000};
    std::chrono::milliseconds silence{300'000};
};

// The pictures of a run are painted by a process of their own, forked before anything else
// starts: it loads the picture module and Qt while the analysis runs, and paints each graph
// that it is handed into bytes that this process writes to the picture's file. Whatever
// happens there (a damaged module, Qt failing to start for want of descriptors, stack or
// memory, a crash or a hang in the painting) costs only the pictures: this process sees it
// and says why, and holds every file itself, so that no temporary file of that process can
// be left behind.
class PictureProcess {
public:
    // Forks at once; must be called while this process has one thread. `program` is argv[0]
    // and must stay valid.
    PictureProcess(const BatchOptions& options, char* program, PaintLimits limits = {});
    // Stops the painting process if it still runs.
    ~PictureProcess();
    PictureProcess(const PictureProcess&) = delete;
    PictureProcess& operator=(const PictureProcess&) = delete;

    // Paints the graph of `kind` (once for each) and writes it to the file at path as
    // OutputFile does. Throws std::runtime_error "Cannot write the picture PATH: reason".
    // Each picture may be saved on a thread of its own.
    void save(const GraphKind& kind, const GraphPlot& plot, const std::string& path, int width,
              int height);

private:
    // Waits until the painter says something; the reason when it ended or hangs instead.
    std::string awaitPainter(PictureChannel& channel, bool started);
    // How the painting process ended, once it has; waits for it when `wait` is true.
    std::optional<int> ended(bool wait);
    void stop() noexcept;

    PaintLimits limits_;
    PictureChannel* channels_[2] = {nullptr, nullptr}; // mu, sgm
    pid_t pid_ = -1;
    std::string notStarted_; // why there is no painting process
    std::mutex mutex_;       // guards the three below
    bool reaped_ = false;
    int status_ = 0;
    std::string stoppedFor_; // why it was stopped, once it hung
};

} // namespace Korvane::batch
