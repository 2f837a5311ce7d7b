/*
 * Passes one graph to the painting process and its encoded picture back through a shared anonymous
 * mapping, with one semaphore per direction. Fields are filled first and the semaphore posted
 * afterwards, so the two sides take turns with the same buffer and need no lock. The program calls
 * handGraph() once the painter is ready, then reads bytes() and answers a chunk with takeChunk()
 * or abandon().
 */
#include "batch/picture_channel.h"

#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace Korvane::batch {

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "two processes share the channel's atomics");

PictureChannel* PictureChannel::create() noexcept
{
    void* memory = ::mmap(nullptr, sizeof(PictureChannel), PROT_READ | PROT_WRITE,
                          MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return nullptr;
    auto* channel = new (memory) PictureChannel;
    // The second argument 1 makes the semaphores work between processes, which sharing the memory
    // alone would not.
    if (::sem_init(&channel->toPainter_, 1, 0) != 0 || ::sem_init(&channel->toProgram_, 1, 0) != 0) {
        ::munmap(memory, sizeof(PictureChannel));
        return nullptr;
    }
    return channel;
}

void PictureChannel::destroy(PictureChannel* channel) noexcept
{
    if (channel == nullptr)
        return;
    ::sem_destroy(&channel->toPainter_);
    ::sem_destroy(&channel->toProgram_);
    channel->~PictureChannel();
    ::munmap(channel, sizeof(PictureChannel));
}

void PictureChannel::await(sem_t& semaphore) noexcept
{
    while (::sem_wait(&semaphore) != 0 && errno == EINTR) {
    }
}

void PictureChannel::announce(State state) noexcept
{
    // Release here pairs with the acquire in state(), so a reader that sees the new state also
    // sees the bytes and length written before it.
    state_.store(static_cast<int>(state), std::memory_order_release);
    post(toProgram_);
}

void PictureChannel::sayFailed(std::string_view reason) noexcept
{
    length_ = std::min(reason.size(), capacity);
    std::memcpy(bytes_, reason.data(), length_);
    announce(State::failed);
}

GraphPlot PictureChannel::awaitGraph(int& width, int& height)
{
    await(toPainter_);
    width = width_;
    height = height_;
    GraphPlot plot;
    plot.a = a_;
    plot.b = b_;
    plot.kernelWidth = kernelWidth_;
    plot.scale = scale_;
    plot.mode = mode_;
    plot.lower = lower_;
    plot.upper = upper_;
    plot.density.assign(density_, density_ + points_);
    length_ = 0;
    return plot;
}

bool PictureChannel::send(const char* data, std::size_t length) noexcept
{
    while (length > 0) {
        if (abandoned_.load(std::memory_order_acquire))
            return false;
        // A full buffer is handed over only when more bytes follow: 600 KiB sent into an empty one
        // gives two chunks of 256 KiB, and the last 88 KiB wait for sayDone(). After the wait the
        // loop tests abandoned_ again, as abandon() posts the same semaphore as takeChunk().
        if (length_ == capacity) {
            announce(State::chunk);
            await(toPainter_);
            length_ = 0;
            continue;
        }
        const std::size_t n = std::min(length, capacity - length_);
        std::memcpy(bytes_ + length_, data, n);
        length_ += n;
        data += n;
        length -= n;
    }
    return !abandoned_.load(std::memory_order_acquire);
}

bool PictureChannel::awaitChange(const timespec& deadline) noexcept
{
    for (;;) {
        // The deadline is a point in time, so retrying after a signal does not lengthen the wait.
        if (::sem_timedwait(&toProgram_, &deadline) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

void PictureChannel::handGraph(const GraphPlot& plot, int width, int height) noexcept
{
    width_ = width;
    height_ = height;
    a_ = plot.a;
    b_ = plot.b;
    kernelWidth_ = plot.kernelWidth;
    scale_ = plot.scale;
    mode_ = plot.mode;
    lower_ = plot.lower;
    upper_ = plot.upper;
    points_ = std::min(plot.density.size(), std::size(density_));
    std::copy_n(plot.density.begin(), points_, density_);
    post(toPainter_);
}

void PictureChannel::abandon() noexcept
{
    abandoned_.store(true, std::memory_order_release);
    post(toPainter_);
}

} // namespace Korvane::batch
