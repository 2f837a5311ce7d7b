#include "batch/picture_painter.h"

#include "batch/picture_channel.h"
#include "batch/picture_module_loader.h"
#include "common/message_text.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>
#include <system_error>
#include <thread>

namespace Korvane::batch {

namespace {

// The program's signal handlers speak of its report, which this process never touches:
// here every signal has its default action, and a crash ends this process alone. A closed
// standard error does not end it; standard output, which may carry the summary, gets nothing.
void standAlone(pid_t parent) noexcept
{
    for (int signo = 1; signo < NSIG; ++signo)
        std::signal(signo, SIG_DFL);
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent)
        std::_Exit(0);
    // Qt's threads and the painting's need little stack; reserving less than the usual 8 MiB
    // each lets them start where address space is short.
    pthread_attr_t threads;
    if (::pthread_attr_init(&threads) == 0) {
        ::pthread_attr_setstacksize(&threads, std::size_t{2} << 20);
        ::pthread_setattr_default_np(&threads);
        ::pthread_attr_destroy(&threads);
    }
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null > STDOUT_FILENO) {
        ::dup2(null, STDOUT_FILENO);
        ::close(null);
    }
}

void paintOne(const PictureModule& module, PictureChannel& channel, const GraphKind& kind,
              const std::string& path) noexcept
{
    try {
        int width = 0;
        int height = 0;
        const GraphPlot plot = channel.awaitGraph(width, height);
        module.paint(kind, plot, path, width, height,
                     [&](const char* data, std::size_t length) { return channel.send(data, length); });
        channel.sayDone();
    } catch (const std::bad_alloc&) {
        channel.sayFailed(translate("not enough memory to paint the picture"));
    } catch (const std::exception& e) {
        channel.sayFailed(e.what());
    }
}

} // namespace

void runPicturePainter(PictureChannel* const (&channels)[2], const BatchOptions& options,
                       char* program, pid_t parent)
{
    standAlone(parent);
    const PictureModule* module = nullptr;
    std::string failure;
    try {
        module = &loadPictureModule();
        module->startQt(program);
        module->warmUp(options.muPicture, options.sgmPicture, options.pictureWidth,
                       options.pictureHeight);
    } catch (const std::bad_alloc&) {
        failure = translate("not enough memory to start Qt");
    } catch (const std::exception& e) {
        failure = e.what();
    }
    for (PictureChannel* channel : channels) {
        if (channel != nullptr && failure.empty())
            channel->sayReady();
        else if (channel != nullptr)
            channel->sayFailed(failure);
    }
    if (!failure.empty())
        std::_Exit(0);

    // Both pictures at once, as their graphs come.
    const GraphKind* const kinds[] = {&graphMu, &graphSgm};
    const std::string* const paths[] = {&options.muPicture, &options.sgmPicture};
    std::thread second;
    if (channels[0] != nullptr && channels[1] != nullptr) {
        try {
            second = std::thread(paintOne, std::cref(*module), std::ref(*channels[1]),
                                 std::cref(*kinds[1]), std::cref(*paths[1]));
        } catch (const std::system_error&) {
            // One after the other, then.
        }
    }
    for (int i = 0; i < 2; ++i)
        if (channels[i] != nullptr && !(i == 1 && second.joinable()))
            paintOne(*module, *channels[i], *kinds[i], *paths[i]);
    if (second.joinable())
        second.join();
    std::_Exit(0);
}

} // namespace Korvane::batch
