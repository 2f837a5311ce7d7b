#pragma once

#include "batch/batch_options.h"
#include "graphs/graph_drawing.h"
#include "graphs/paint_messages.h"

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

namespace Korvane::batch {

// The painting program, korvane-paint, beside this program: in the build folder, or in
// the library folder's private korvane/ folder once installed; found from this program's
// own file, never from PATH or the working folder. Empty, with `problem` set, when it is
// missing.
std::string paintProgramBesideThis(std::string& problem);

// How long the painting may say nothing and use no processor time before it is taken to
// hang and is stopped (a thread that Qt could not start is waited for for ever), and how
// long it may say nothing at all, however busy.
struct PaintLimits {
    std::chrono::milliseconds still{10'000};
    std::chrono::milliseconds silence{300'000};
};

// The pictures of a run are painted by a program of their own, started before anything else:
// it starts Qt while the analysis runs and paints each graph that it is sent into bytes that
// this process writes to the picture's file. Whatever happens there (a missing or damaged
// program, Qt failing to start for want of descriptors, stack or memory, a crash or a hang in
// the painting) costs only the pictures: this process sees it and says why, and holds every
// file itself. The painting process never outlives this object, nor this process: a fatal
// signal kills it too.
class PaintProcess {
public:
    // Starts `program` at once (with posix_spawn); a program that cannot be started is
    // reported by save(). `problem`, when not empty, is why there is no program to start.
    PaintProcess(const std::string& program, const std::string& problem, const BatchOptions& options,
                 PaintLimits limits = {});
    // Kills the painting process (SIGKILL reaches a stopped one too) and waits until it is gone.
    ~PaintProcess();
    PaintProcess(const PaintProcess&) = delete;
    PaintProcess& operator=(const PaintProcess&) = delete;

    // Paints the graph of `kind` (once for each) and saves it at path as OutputFile does.
    // Throws std::runtime_error "Cannot write the picture PATH: reason". Each picture may be
    // saved on a thread of its own.
    void save(const GraphKind& kind, const GraphPlot& plot, const std::string& path, int width,
              int height);

    // The painting process; -1 when none was started.
    pid_t pid() const noexcept { return pid_; }

private:
    struct Piece {
        paint::Answer answer;
        std::string bytes;
    };
    // The next answer for `picture`; nothing when the painting process ended or was stopped,
    // which ending() then tells.
    std::optional<Piece> next(int picture);
    // Connects to the painting process, once; empty, or why it cannot be reached. Until
    // then this process holds no descriptor for the pictures, which the report may need.
    std::string reach();
    // Reads one answer into its picture's queue; false when there is none to be had.
    bool readAnswer();
    // Reads exactly `length` bytes, watching that the painting is alive; false when not.
    bool readExactly(char* into, std::size_t length);
    std::string ending(bool painting);
    bool hasEnded() noexcept;
    void stop() noexcept;

    PaintLimits limits_;
    pid_t pid_ = -1;
    std::string notStarted_; // why there is no painting process
    std::string channel_;    // the random part of the name it listens under

    std::mutex reaching_; // guards the two below
    int socket_ = -1;
    std::string unreached_;

    std::mutex mutex_; // guards the members below
    std::condition_variable changed_;
    bool reading_ = false; // a thread is reading the socket for all
    bool over_ = false;    // the painting process ended or was stopped: no more answers
    std::string endedWith_;
    std::string stoppedFor_;
    std::deque<Piece> answers_[2]; // mu, sgm
    bool taken_[2] = {true, true}; // its answers are still wanted
    std::mutex sending_;
};

} // namespace Korvane::batch
