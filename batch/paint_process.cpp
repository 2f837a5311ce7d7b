/*
 * Has a separate program paint the pictures and writes the bytes it sends back into files held
 * here. The PaintProcess constructor spawns that program under a random channel name, and save()
 * opens the file, connects through reach(), waits for a first answer, sends the graph and writes
 * chunks until done. Both pictures share one socket, so next() lets one thread read at a time and
 * queue answers for either picture. Every wait is watched by a Watchdog or checks that the child
 * lives, and ending() turns what was recorded under mutex_ into the reason that save() throws.
 */
#include "batch/paint_process.h"

#include "batch/process_time.h"
#include "files/fatal_signals.h"
#include "common/message_language.h"
#include "common/message_text.h"
#include "common/safe_text.h"
#include "files/output_file.h"
#include "files/output_file_error.h"
#include "files/write_whole.h"
#include "graphs/picture_format.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <charconv>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <vector>

extern char** environ;

namespace Korvane::batch {

namespace {

using Clock = std::chrono::steady_clock;

std::runtime_error cannotWrite(const std::string& path, std::string_view reason)
{
    return std::runtime_error(fillMessage(translate("Cannot write the picture %1: %2"), {safeText(path), reason}));
}

// "10", or "0.25" for a limit that is no whole number of seconds.
std::string secondsText(std::chrono::milliseconds limit)
{
    // The shortest form of a double takes fewer than 32 characters, so the conversion always fits.
    // 10000 ms gives 10.0 and the text "10"; 250 ms gives "0.25".
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, static_cast<double>(limit.count()) / 1000.0).ptr;
    return std::string(text, end);
}

// Watches a painting that is waited for: it hangs when it says nothing for the silence
// limit, however busy, or uses no processor time for the still limit.
class Watchdog {
public:
    // Both clocks start at construction, so each wait needs a Watchdog of its own. Only a
    // reference to the limits is kept: they must outlive it.
    Watchdog(pid_t pid, const PaintLimits& limits)
        : pid_(pid), limits_(limits), since_(Clock::now()), stillSince_(since_), ticks_(processorTicks(pid))
    {
    }

    // Why the painting is taken to hang; empty while it is not.
    std::string verdict()
    {
        const long long now = processorTicks(pid_);
        // A negative count is no measurement: it neither restarts the still clock nor lets the
        // still limit strike below. With the default limits, a count that last changed 9 s into
        // the wait gives a still verdict at 19 s at the earliest.
        if (now >= 0 && now != ticks_) {
            ticks_ = now;
            stillSince_ = Clock::now();
        }
        // Nothing moves since_, so processor time used does not put off this limit.
        if (Clock::now() - since_ >= limits_.silence)
            return fillMessage(translate("the painting process did not answer for %1 seconds and was stopped"),
                               {secondsText(limits_.silence)});
        if (now >= 0 && Clock::now() - stillSince_ >= limits_.still)
            return fillMessage(translate("the painting process hung (it did nothing for %1 seconds) and was stopped"),
                               {secondsText(limits_.still)});
        return {};
    }

private:
    pid_t pid_;
    const PaintLimits& limits_;
    Clock::time_point since_;
    Clock::time_point stillSince_;
    long long ticks_;
};

// The text is "SIGKILL" for a process killed by that signal and "status 3" for one that exited
// with 3, because si_status holds a signal number or an exit code depending on si_code.
std::string endText(const siginfo_t& info)
{
    if (info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED) {
        const char* name = ::sigabbrev_np(info.si_status);
        // sigabbrev_np gives the name without its prefix, "SEGV" say, and null for a number it
        // does not know, which is then told as a number.
        return name != nullptr ? std::string("SIG") + name : std::to_string(info.si_status);
    }
    return fillMessage(translate("status %1"), {std::to_string(info.si_status)});
}

// The argument that names a picture's format; "-" for one not wanted.
std::string formatArgument(const std::string& path)
{
    if (path.empty())
        return "-";
    // A name whose format is not recognised falls back to BMP, so the painting program is given a
    // format for every picture that is wanted.
    return std::string(pictureFormatSuffix(pictureFormatOfName(path).value_or(PictureFormat::bmp)));
}

} // namespace

std::string paintProgramBesideThis(std::string& problem)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // The link leads to the program's own file whatever argv[0] or the working folder says. The
    // error_code overload reports a failure through `problem` instead of throwing.
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error) {
        problem = fillMessage(translate("the painting program cannot be found: %1"), {error.message()});
        return {};
    }
    // Beside the program in the build folder; in its private library folder once installed.
    const fs::path folder = program.parent_path();
    const fs::path candidates[] = {folder / "korvane-paint", folder / KORVANE_PAINT_FOLDER / "korvane-paint"};
    // The build folder is tried first. symlink_status does not follow a link, so one whose target
    // is gone is still chosen here, and the start then fails with ENOENT.
    for (const fs::path& candidate : candidates)
        if (fs::exists(fs::symlink_status(candidate, error)))
            return candidate.string();
    problem = fillMessage(translate("the painting program %1 is missing"), {safeText(candidates[1].lexically_normal().string())});
    return {};
}

PaintProcess::PaintProcess(const std::string& program, const std::string& problem,
                           const BatchOptions& options, PaintLimits limits)
    : limits_(limits)
{
    // Set before anything can return or any thread can read: answers for a picture without a path
    // are read off the socket but not queued.
    taken_[0] = !options.muPicture.empty();
    taken_[1] = !options.sgmPicture.empty();
    // A failure is only noted, here and below, and the constructor returns normally; save()
    // reports it for each picture, so the rest of the run goes on.
    if (!problem.empty()) {
        notStarted_ = problem;
        return;
    }
    const auto cannotStart = [&](int error) {
        notStarted_ = fillMessage(translate("the painting program %1 cannot be started: %2"),
                                  {safeText(program), std::strerror(error)});
    };
    // 12 random bytes become 24 hexadecimal digits, high half first: the byte 0xa7 adds "a7". A
    // name that cannot be foretold keeps others from taking it beforehand.
    unsigned char random[12];
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
        cannotStart(errno);
        return;
    }
    static constexpr char digits[] = "0123456789abcdef";
    for (const unsigned char byte : random) {
        channel_ += digits[byte >> 4];
        channel_ += digits[byte & 15];
    }
    const std::string parent = std::to_string(::getpid());
    const std::string catalogues = catalogueFolder().string();
    const std::string formats[] = {formatArgument(options.muPicture), formatArgument(options.sgmPicture)};
    const std::string width = std::to_string(options.pictureWidth);
    const std::string height = std::to_string(options.pictureHeight);
    // The arguments are told apart by position alone: parent, channel, catalogues, the mu and sgm
    // formats, width, height. The pointers lead into the strings above, which must stay unchanged
    // until posix_spawn has returned.
    std::vector<char*> argv;
    const std::string& channel = channel_;
    for (const std::string* argument :
         {&program, &parent, &channel, &catalogues, &formats[0], &formats[1], &width, &height})
        argv.push_back(const_cast<char*>(argument->c_str()));
    // posix_spawn finds the end of the arguments by this null.
    argv.push_back(nullptr);

    // Standard input and output, which may be the data or the summary, give and take
    // nothing; every signal has its default action and none is blocked, whatever this
    // process set.
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    ::posix_spawnattr_init(&attributes);
    sigset_t all;
    sigset_t none;
    sigfillset(&all);
    sigemptyset(&none);
    ::posix_spawnattr_setsigdefault(&attributes, &all);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    // A caller that ignores SIGCHLD would have the process reaped unseen.
    std::signal(SIGCHLD, SIG_DFL);
    // The error comes back as the result, not in errno.
    const int error = ::posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv.data(), environ);
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        // After a failed spawn the content of pid_ is unspecified; -1 keeps save() and stop() from
        // using it as a process.
        pid_ = -1;
        if (error == ENOENT)
            notStarted_ = fillMessage(translate("the painting program %1 is missing"), {safeText(program)});
        else
            cannotStart(error);
        return;
    }
    // Registered only once there is a child; stop() takes the registration back before it kills.
    endChildOnFatalSignals(pid_);
}

PaintProcess::~PaintProcess()
{
    stop();
    if (socket_ >= 0)
        ::close(socket_);
}

void PaintProcess::save(const GraphKind& kind, const GraphPlot& plot, const std::string& path,
                        int width, int height)
{
    // The kind is told by its address, so callers must pass graphSgm itself and not a copy; any
    // other object counts as mu, index 0.
    const int picture = &kind == &graphSgm ? 1 : 0;
    if (!notStarted_.empty() || pid_ < 0)
        throw cannotWrite(path, notStarted_);
    // Whatever becomes of this picture, the rest of its answers are read and dropped.
    struct Drop {
        PaintProcess& process;
        int picture;
        ~Drop()
        {
            const std::lock_guard lock(process.mutex_);
            process.taken_[picture] = false;
            process.answers_[picture].clear();
        }
    } drop{*this, picture};
    try {
        // The file first, so that a path that cannot be written says so at once.
        OutputFile file(path);
        // Must come before next(), which reads from the socket that this connects.
        if (const std::string unreached = reach(); !unreached.empty())
            throw cannotWrite(path, unreached);
        // The first answer says whether the painter is ready; a failed one carries the reason as
        // its bytes.
        std::optional<Piece> piece = next(picture);
        if (!piece)
            throw cannotWrite(path, ending(false));
        if (piece->answer == paint::Answer::failed)
            throw cannotWrite(path, piece->bytes);
        const std::string request = paint::encodeRequest({picture, width, height, plot});
        {
            // The two pictures share the socket, and without this lock their requests could mix.
            // It is a lock apart from mutex_, so that another thread can still take and queue
            // answers while this one is blocked in sending.
            const std::lock_guard lock(sending_);
            sendWhole(socket_, request); // when it fails, the process ended: the answer says how
        }
        for (;;) {
            piece = next(picture);
            if (!piece)
                throw cannotWrite(path, ending(true));
            if (piece->answer == paint::Answer::failed)
                throw cannotWrite(path, piece->bytes);
            // Done ends the loop before the write below, so bytes belonging to the picture have to
            // come in the pieces before it.
            if (piece->answer == paint::Answer::done)
                break;
            if (const int error = writeWhole(file.descriptor(), piece->bytes))
                throw cannotWrite(path, std::strerror(error));
        }
        // Reached only after done: an error on the way leaves by an exception, and a partly
        // written picture is not published.
        file.publish();
        file.close();
    } catch (const OutputFileError& e) {
        throw cannotWrite(path, e.what());
    }
}

std::string PaintProcess::reach()
{
    // Held during the whole attempt, so a second thread waits and then gets the same outcome. A
    // failure is remembered as well as a success and is not tried again. mutex_ is only taken
    // inside this lock, never the other way round.
    const std::lock_guard once(reaching_);
    if (socket_ >= 0 || !unreached_.empty())
        return unreached_;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = paint::channelName(channel_);
    std::memcpy(address.sun_path, name.data(), name.size());
    // The length counts exactly the bytes of the name, without a terminating null.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size());
    Watchdog watchdog(pid_, limits_);
    for (;;) {
        // Each attempt has a new socket, closed again when it fails, so waiting for the painter
        // uses up no descriptors.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            unreached_ = fillMessage(translate("the painting process cannot be reached: %1"), {std::strerror(errno)});
            return unreached_;
        }
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
            // Only the painting process itself, not whatever took its name.
            ucred peer{};
            socklen_t size = sizeof peer;
            if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.pid != pid_) {
                ::close(fd);
                unreached_ = fillMessage(translate("the painting process cannot be reached: %1"),
                                         {translate("another process answered in its place")});
                return unreached_;
            }
            socket_ = fd;
            return {};
        }
        const int error = errno;
        ::close(fd);
        // These four errors can pass while the painter starts, so they are retried every 5 ms or
        // so; any other is final.
        if (error != ECONNREFUSED && error != ENOENT && error != EAGAIN && error != EINTR) {
            unreached_ = fillMessage(translate("the painting process cannot be reached: %1"), {std::strerror(error)});
            return unreached_;
        }
        // Not listening yet: starting, stopped, or ended.
        if (hasEnded()) {
            unreached_ = ending(false);
            return unreached_;
        }
        const std::string hung = watchdog.verdict();
        if (!hung.empty()) {
            {
                // The reason is noted before stop(), so that the kill is told as a hang and not as
                // an end by SIGKILL.
                const std::lock_guard lock(mutex_);
                stoppedFor_ = hung;
            }
            stop();
            unreached_ = hung;
            return unreached_;
        }
        ::poll(nullptr, 0, 5);
    }
}

std::optional<PaintProcess::Piece> PaintProcess::next(int picture)
{
    std::unique_lock lock(mutex_);
    for (;;) {
        // The queue is looked at before over_, so answers that arrived before the painter ended
        // are still handed out, a final done among them.
        if (!answers_[picture].empty()) {
            Piece piece = std::move(answers_[picture].front());
            answers_[picture].pop_front();
            return piece;
        }
        if (over_)
            return std::nullopt;
        // One thread reads for all. If the mu thread is reading and an sgm piece comes, it is
        // queued, the sgm thread is woken and takes it, and the mu thread reads on.
        if (reading_) {
            changed_.wait(lock);
            continue;
        }
        reading_ = true;
        // Unlocked while reading, as readAnswer() and what it calls lock mutex_ themselves, and as
        // the other thread must be able to take its queued pieces meanwhile.
        lock.unlock();
        const bool read = readAnswer();
        lock.lock();
        reading_ = false;
        if (!read)
            over_ = true;
        // All are woken after each read, with or without an answer for them: this thread may now
        // leave with its piece, and a waiting one has to take over the reading.
        changed_.notify_all();
    }
}

bool PaintProcess::readAnswer()
{
    char head[paint::answerHeadSize];
    if (!readExactly(head, sizeof head))
        return false;
    // Without a valid head the start of the next answer is unknown, so reading ends for both
    // pictures.
    const std::optional<paint::AnswerHead> told = paint::decodeAnswerHead({head, sizeof head});
    if (!told) {
        const std::lock_guard lock(mutex_);
        stoppedFor_ = translate("the painting process sent what is no picture and was stopped");
        return false;
    }
    Piece piece{told->answer, std::string(told->length, '\0')};
    // The bytes are read even for a picture no longer wanted, since the next head follows right
    // after them. A length of 0 succeeds at once.
    if (!readExactly(piece.bytes.data(), piece.bytes.size()))
        return false;
    const std::lock_guard lock(mutex_);
    if (taken_[told->picture])
        answers_[told->picture].push_back(std::move(piece));
    return true;
}

bool PaintProcess::readExactly(char* into, std::size_t length)
{
    // Made anew for each head and each body. Bytes that arrive do not restart it: the silence
    // limit runs over the whole of one read.
    Watchdog watchdog(pid_, limits_);
    while (length > 0) {
        pollfd wait{socket_, POLLIN, 0};
        // Wakes at least every 100 ms without data, so that the watchdog is asked even when
        // nothing arrives.
        const int ready = ::poll(&wait, 1, 100);
        if (ready > 0) {
            const ssize_t n = ::recv(socket_, into, length, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break; // it ended
            into += n;
            length -= static_cast<std::size_t>(n);
            continue;
        }
        if (ready < 0 && errno != EINTR)
            break;
        // A process that computes is at work, unless it says nothing for very long; without
        // its processor time to go by, only that long silence counts.
        const std::string hung = watchdog.verdict();
        if (!hung.empty()) {
            {
                const std::lock_guard lock(mutex_);
                stoppedFor_ = hung;
            }
            stop();
            return false;
        }
    }
    if (length == 0)
        return true;
    // The socket closed: the process ended, or is about to. One that closed it and goes on
    // is stopped once the still limit passes.
    const Clock::time_point closedAt = Clock::now();
    // The wait lets hasEnded() record how the process ended, which ending() needs: the socket
    // closes a little before the exit status can be had.
    while (!hasEnded() && Clock::now() - closedAt < limits_.still)
        ::poll(nullptr, 0, 5);
    if (!hasEnded())
        stop();
    return false;
}

// Locks mutex_, so it must not be called with that held. WNOWAIT leaves the ended process
// unreaped: it can be asked again, and its pid cannot go to another process before stop() has
// killed and reaped it.
bool PaintProcess::hasEnded() noexcept
{
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        return true; // gone unseen: no status to tell
    // With WNOHANG the call succeeds even when nothing has ended, and si_pid then keeps the 0 it
    // was set to.
    if (info.si_pid != pid_)
        return false;
    const std::lock_guard lock(mutex_);
    if (endedWith_.empty())
        endedWith_ = endText(info);
    return true;
}

std::string PaintProcess::ending(bool painting)
{
    const std::lock_guard lock(mutex_);
    // A reason for stopping it goes before the way it ended, which would only be the signal sent
    // from here. With neither recorded, status 0 is told.
    if (!stoppedFor_.empty())
        return stoppedFor_;
    const std::string how = endedWith_.empty() ? fillMessage(translate("status %1"), {"0"}) : endedWith_;
    return painting ? fillMessage(translate("the painting process ended with %1 while it painted the picture"), {how})
                    : fillMessage(translate("Qt could not start: the painting process ended with %1"), {how});
}

void PaintProcess::stop() noexcept
{
    // Not waited for twice: a fatal signal that took it over ends this program itself.
    if (pid_ < 0 || !forgetChildOnFatalSignals(pid_))
        return;
    ::kill(pid_, SIGKILL);
    // Reaps the process so that no zombie is left; a wait cut short by a signal is taken up again.
    // pid_ keeps its value, so the check above is what bars a second kill.
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
}

} // namespace Korvane::batch
