/*
 * Paints the pictures in a forked copy of this program that hands their bytes over through shared
 * memory, while the files are written here. The constructor makes one channel for each wanted
 * picture and then forks; save() waits for the painter to be ready, hands it the graph and writes
 * one chunk after another, each released before the next can come. awaitPainter() is the one place
 * that waits, and it also notices a painter that ended or hangs. Both pictures depend on the same
 * process, so its exit status and the reason for stopping it are kept under mutex_.
 */
#include "batch/picture_process.h"

#include "batch/picture_channel.h"
#include "batch/picture_painter.h"
#include "batch/process_time.h"
#include "common/message_text.h"
#include "files/output_file.h"
#include "files/output_file_error.h"
#include "files/write_whole.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <string_view>

namespace Korvane::batch {

namespace {

std::runtime_error cannotWrite(const std::string& path, std::string_view reason)
{
    return std::runtime_error(fillMessage(translate("Cannot write the picture %1: %2"), {path, reason}));
}

std::string endText(int status)
{
    // WTERMSIG has a meaning only for a process that a signal ended, and WEXITSTATUS only for one
    // that exited, hence the order.
    if (WIFSIGNALED(status)) {
        const char* name = ::sigabbrev_np(WTERMSIG(status));
        return name != nullptr ? std::string("SIG") + name : std::to_string(WTERMSIG(status));
    }
    return fillMessage(translate("status %1"), {std::to_string(WEXITSTATUS(status))});
}

// A limit in whole seconds as "10", else with its fraction as "0.25".
std::string secondsText(std::chrono::milliseconds limit)
{
    std::string text = std::to_string(limit.count() / 1000);
    if (const long long fraction = limit.count() % 1000; fraction != 0) {
        // Adding 1000 keeps the leading zeros: for 10050 ms the fraction 50 becomes "1050", then
        // "050", then "05", and the text is "10.05". A fraction that is not 0 leaves at least one
        // digit.
        std::string digits = std::to_string(1000 + fraction).substr(1);
        digits.erase(digits.find_last_not_of('0') + 1);
        text += "." + digits;
    }
    return text;
}

// A deadline 100 ms ahead, on the clock that awaitChange() goes by. The carry keeps tv_nsec below
// a full second: 950,000,000 becomes 1,050,000,000, then 50,000,000 in the next second.
timespec aWhileFromNow()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    now.tv_nsec += 100'000'000;
    if (now.tv_nsec >= 1'000'000'000) {
        now.tv_nsec -= 1'000'000'000;
        ++now.tv_sec;
    }
    return now;
}

} // namespace

PictureProcess::PictureProcess(const BatchOptions& options, char* program, PaintLimits limits)
    : limits_(limits)
{
    const bool wanted[] = {!options.muPicture.empty(), !options.sgmPicture.empty()};
    for (int i = 0; i < 2; ++i) {
        if (!wanted[i])
            continue;
        // Made before the fork, since only memory mapped by then is shared with the child. When
        // the second one fails, the first is left to the destructor.
        channels_[i] = PictureChannel::create();
        if (channels_[i] == nullptr) {
            notStarted_ = fillMessage(translate("the painting process could not be started: %1"),
                                      {std::strerror(errno)});
            return;
        }
    }
    // A caller that ignores SIGCHLD would have the process reaped unseen.
    std::signal(SIGCHLD, SIG_DFL);
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    // The child never returns from this call, so what follows runs in the parent alone.
    if (pid_ == 0)
        runPicturePainter(channels_, options, program, parent);
    if (pid_ < 0)
        notStarted_ = fillMessage(translate("the painting process could not be started: %1"),
                                  {std::strerror(errno)});
}

PictureProcess::~PictureProcess()
{
    // The painter is killed and reaped before the memory it works in is given back.
    stop();
    for (PictureChannel* channel : channels_)
        PictureChannel::destroy(channel);
}

void PictureProcess::save(const GraphKind& kind, const GraphPlot& plot, const std::string& path,
                          int width, int height)
{
    // Compared by address: only graphSgm itself selects the second channel, and any other object
    // the first.
    PictureChannel* const channel = channels_[&kind == &graphSgm ? 1 : 0];
    if (!notStarted_.empty() || channel == nullptr)
        throw cannotWrite(path, notStarted_);
    try {
        // The file first, so that a path that cannot be written says so at once.
        OutputFile file(path);
        if (const std::string ended = awaitPainter(*channel, false); !ended.empty())
            throw cannotWrite(path, ended);
        if (channel->state() == PictureChannel::State::failed)
            throw cannotWrite(path, channel->bytes());
        channel->handGraph(plot, width, height);
        for (;;) {
            if (const std::string ended = awaitPainter(*channel, true); !ended.empty())
                throw cannotWrite(path, ended);
            const PictureChannel::State state = channel->state();
            if (state == PictureChannel::State::failed)
                throw cannotWrite(path, channel->bytes());
            // The bytes lie in the shared buffer and hold still only until takeChunk() lets the
            // painter go on, so they are written first.
            if (const int error = writeWhole(file.descriptor(), channel->bytes())) {
                // The painter waits for its chunk to be taken; told that no more are wanted, it
                // can leave this picture and go on with the other.
                channel->abandon();
                throw cannotWrite(path, std::strerror(error));
            }
            // Checked after the write, because done can carry the last bytes of the picture.
            if (state == PictureChannel::State::done)
                break;
            channel->takeChunk();
        }
        file.publish();
        file.close();
    } catch (const OutputFileError& e) {
        throw cannotWrite(path, e.what());
    }
}

std::string PictureProcess::awaitPainter(PictureChannel& channel, bool started)
{
    using Clock = std::chrono::steady_clock;
    // Counted anew in each call, so the silence limit applies to one answer and not to the whole
    // picture.
    const Clock::time_point silentSince = Clock::now();
    Clock::time_point stillSince = silentSince;
    long long ticks = processorTicks(pid_);
    for (;;) {
        if (channel.awaitChange(aWhileFromNow()))
            return {};
        if (const std::optional<int> status = ended(false)) {
            // What it said just before it ended still counts.
            timespec now{};
            // A deadline of zero has long passed, so this looks without waiting. It catches a
            // painter that spoke and ended between the wait above and the check of its status.
            if (channel.awaitChange(now))
                return {};
            {
                const std::lock_guard lock(mutex_);
                // The thread of the other picture may have stopped the painter; its reason is told
                // instead of the SIGKILL that followed.
                if (!stoppedFor_.empty())
                    return stoppedFor_;
            }
            const std::string how = endText(*status);
            return started ? fillMessage(translate("the painting process ended with %1 while it painted the picture"),
                                         {how})
                           : fillMessage(translate("Qt could not start: the painting process ended with %1"),
                                         {how});
        }
        // A process that computes is at work, unless it says nothing for very long; without
        // its processor time to go by, only that long silence counts.
        const long long now = processorTicks(pid_);
        if (now >= 0 && now != ticks) {
            ticks = now;
            stillSince = Clock::now();
        }
        std::string hung;
        if (Clock::now() - silentSince >= limits_.silence)
            hung = fillMessage(translate("the painting process did not answer for %1 seconds and was stopped"),
                               {secondsText(limits_.silence)});
        else if (now >= 0 && Clock::now() - stillSince >= limits_.still)
            hung = fillMessage(translate("the painting process hung (it did nothing for %1 seconds) and was stopped"),
                               {secondsText(limits_.still)});
        if (!hung.empty()) {
            {
                const std::lock_guard lock(mutex_);
                // The first reason stands, so both pictures report the same one. It is set before
                // stop(), so that a thread which sees the process end finds it there.
                if (stoppedFor_.empty())
                    stoppedFor_ = hung;
                hung = stoppedFor_;
            }
            stop();
            return hung;
        }
    }
}

std::optional<int> PictureProcess::ended(bool wait)
{
    const std::lock_guard lock(mutex_);
    if (!reaped_ && pid_ > 0) {
        int status = 0;
        pid_t got;
        // The process can be reaped only once, so the status is kept for later calls and for the
        // other thread. With `wait` the lock is held until the process is gone, which is short
        // after SIGKILL.
        while ((got = ::waitpid(pid_, &status, wait ? 0 : WNOHANG)) < 0 && errno == EINTR) {
        }
        if (got == pid_ || got < 0) { // gone unseen: no status to tell
            reaped_ = true;
            status_ = got == pid_ ? status : 0;
        }
    }
    if (!reaped_)
        return std::nullopt;
    return status_;
}

void PictureProcess::stop() noexcept
{
    if (pid_ <= 0)
        return;
    {
        // Checking reaped_ and killing under one lock keeps the other thread from reaping in
        // between, after which the pid could belong to another process.
        const std::lock_guard lock(mutex_);
        if (reaped_)
            return;
        ::kill(pid_, SIGKILL);
    }
    // Called with the lock released, as ended() takes it itself. If the other thread reaped the
    // process meanwhile, this only returns the kept status.
    ended(true);
}

} // namespace Korvane::batch
