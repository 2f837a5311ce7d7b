#pragma once

#include "graphs/graph_drawing.h"

#include <semaphore.h>

#include <atomic>
#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>

namespace Korvane::batch {

// What one picture's painting process and korvane-batch tell each other, in memory that both
// share. It holds no descriptor, so that the pictures never take one that the report needs,
// however few the system allows. Each side waits for the other in turn: the painter says it is
// ready (or why it cannot paint), the program hands it the graph, the painter hands back the
// picture's bytes a chunk at a time, each taken before the next, and says it is done or why
// it failed.
class PictureChannel {
public:
    enum class State : int { starting, ready, chunk, done, failed };

    // Made before the painting process is forked, so that both see it; nullptr when the
    // system gives no shared memory.
    static PictureChannel* create() noexcept;
    static void destroy(PictureChannel* channel) noexcept;

    // The painter's side.
    void sayReady() noexcept { announce(State::ready); }
    void sayFailed(std::string_view reason) noexcept;
    GraphPlot awaitGraph(int& width, int& height);
    // Adds bytes of the picture; false once the program no longer takes them.
    bool send(const char* data, std::size_t length) noexcept;
    // Hands on the last bytes and says that the picture is complete.
    void sayDone() noexcept { announce(State::done); }

    // The program's side.
    // Waits until the painter says something or the deadline (CLOCK_REALTIME) passes; true
    // when it said something, which state() then is.
    bool awaitChange(const timespec& deadline) noexcept;
    State state() const noexcept { return static_cast<State>(state_.load(std::memory_order_acquire)); }
    // The bytes of a chunk or of done, or the reason of failed.
    std::string_view bytes() const noexcept { return {bytes_, length_}; }
    void handGraph(const GraphPlot& plot, int width, int height) noexcept;
    // The chunk is written: the painter may go on.
    void takeChunk() noexcept { post(toPainter_); }
    // No more bytes are taken: the painter stops.
    void abandon() noexcept;

private:
    // Large writes for the file, little address space taken from the analysis.
    static constexpr std::size_t capacity = std::size_t{256} << 10;

    void announce(State state) noexcept;
    static void post(sem_t& semaphore) noexcept { ::sem_post(&semaphore); }
    static void await(sem_t& semaphore) noexcept;

    sem_t toPainter_; // a graph handed, a chunk taken, or abandoned
    sem_t toProgram_; // the state changed
    std::atomic<int> state_{static_cast<int>(State::starting)};
    std::atomic<bool> abandoned_{false};
    double a_ = 0, b_ = 0, kernelWidth_ = 0, scale_ = 0, mode_ = 0, lower_ = 0, upper_ = 0;
    int width_ = 0, height_ = 0;
    std::size_t points_ = 0;
    double density_[gridIntervals + 1] = {};
    std::size_t length_ = 0;
    char bytes_[capacity];
};

} // namespace Korvane::batch
