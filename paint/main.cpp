// korvane-paint: paints the pictures of one run of korvane-batch, which starts it at the start
// of the run so that Qt starts while the analysis runs, and whatever Qt does costs the
// pictures alone. It talks with korvane-batch over a socket (graphs/paint_messages.h); it
// writes no file, and ends with korvane-batch.
//
// korvane-paint PARENT CHANNEL CATALOGUES MU-FORMAT SGM-FORMAT WIDTH HEIGHT
// PARENT: korvane-batch's process; CHANNEL: the name to listen under; CATALOGUES: its message
// catalogues; a format is bmp, png, svg or pdf, or - for a picture that is not wanted.
#include "common/message_language.h"
#include "common/message_text.h"
#include "graphs/graph_drawing.h"
#include "graphs/paint_messages.h"
#include "graphs/painter_picture.h"
#include "graphs/picture_format.h"
#include "graphs/picture_rendering.h"
#include "paint/answer_channel.h"
#include "paint/picture_font_file.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QString>

#include <malloc.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstddef>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace {

using namespace Korvane;
using namespace Korvane::paint;

struct Order {
    pid_t parent = 0;
    std::string channel;
    std::string catalogues;
    std::optional<PictureFormat> formats[2]; // mu, sgm; nothing: not wanted
    int width = 0;
    int height = 0;
};

template <class T>
bool readNumber(std::string_view text, T& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value > 0;
}

std::optional<Order> readOrder(int argc, char** argv)
{
    if (argc != 8)
        return std::nullopt;
    Order order;
    order.channel = argv[2];
    order.catalogues = argv[3];
    if (!readNumber(std::string_view(argv[1]), order.parent) || order.channel.empty() ||
        !readNumber(std::string_view(argv[6]), order.width) ||
        !readNumber(std::string_view(argv[7]), order.height))
        return std::nullopt;
    for (int i = 0; i < 2; ++i) {
        const std::string_view format = argv[4 + i];
        if (format == "-")
            continue;
        std::string name = ".";
        name += format;
        order.formats[i] = pictureFormatOfName(name);
        if (!order.formats[i])
            return std::nullopt;
    }
    return order;
}

// Qt's notes about the environment (a missing runtime folder, say) are not the runner's
// business; its warnings and errors still reach stderr.
void quietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    if (message.startsWith(QLatin1String("QStandardPaths:")))
        return;
    std::fprintf(stderr, "korvane-paint: %s\n", message.toLocal8Bit().constData());
}

[[noreturn]] void noFont()
{
    throw std::runtime_error(translate("it cannot be drawn: no font could be loaded for its texts"));
}

// Starts Qt on the offscreen platform with no plugin but that platform's: BMP and PNG are
// written by Qt itself, SVG and PDF by their own classes. The one font file that pictures
// use is the only one that fontconfig offers. Qt is never torn down: the process ends with
// _Exit.
void startQt(char* program)
{
    if (offerOnlyPictureFont(pictureFontFamilies()).empty())
        noFont();
    const QString platforms = QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");
    QCoreApplication::setLibraryPaths({});
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QPA_PLATFORM_PLUGIN_PATH", platforms.toLocal8Bit());
    qInstallMessageHandler(quietQtMessages);
    static int argc = 1;
    static char* argv[] = {program, nullptr};
    static const QGuiApplication app(argc, argv);
    preparePictureFonts();
    if (!pictureFontLoads())
        noFont();
}

// Paints a made-up graph for each wanted picture and throws it away: the font engine, the
// glyphs and the encoders are then set up before the first real picture is painted.
void warmUp(const Order& order)
{
    // Every digit appears in the title and the labels, as in a real one.
    GraphPlot plot;
    plot.a = 0.0;
    plot.b = 1.0;
    plot.kernelWidth = 0.02;
    plot.density.resize(gridIntervals + 1);
    for (std::size_t i = 0; i < plot.density.size(); ++i) {
        const double t = static_cast<double>(i) / gridIntervals - 0.5;
        plot.density[i] = 1.0 / (1.0 + 50.0 * t * t);
    }
    plot.scale = 1.1;
    plot.mode = 0.789;
    plot.lower = 0.123;
    plot.upper = 0.456;
    const GraphKind* const kinds[] = {&graphMu, &graphSgm};
    for (int i = 0; i < 2; ++i) {
        if (!order.formats[i])
            continue;
        try {
            encodePicture(*order.formats[i], order.width, order.height,
                          [&](Picture& picture) { paintGraph(picture, *kinds[i], plot); });
        } catch (const std::exception&) {
            // Only a head start: the real picture will say what is wrong, if anything is.
        }
    }
}

void paintOne(AnswerChannel& channel, const Order& order, const Request& request) noexcept
{
    const GraphKind& kind = request.picture == 0 ? graphMu : graphSgm;
    try {
        // Each thread has fonts of its own, which open the font file again: with no
        // descriptor left for it the texts would be boxes.
        if (!pictureFontLoads())
            noFont();
        AnswerDevice device(channel, request.picture);
        renderPicture(device, *order.formats[request.picture], request.width, request.height,
                      [&](Picture& picture) { paintGraph(picture, kind, request.plot); });
        if (device.finish())
            channel.send(request.picture, Answer::done);
    } catch (const std::bad_alloc&) {
        channel.send(request.picture, Answer::failed, translate("not enough memory to paint the picture"));
    } catch (const std::exception& e) {
        channel.send(request.picture, Answer::failed, e.what());
    }
}

// Listens under the channel's name at once, so that korvane-batch can connect whenever it
// has a picture; -1 when it cannot.
int listenOn(const std::string& channel)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = channelName(channel);
    if (name.size() > sizeof address.sun_path) {
        ::close(fd);
        return -1;
    }
    std::memcpy(address.sun_path, name.data(), name.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size());
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0 || ::listen(fd, 4) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The connection of korvane-batch itself; any other is closed unanswered.
int acceptParent(int listening, pid_t parent)
{
    for (;;) {
        const int fd = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return -1;
        }
        ucred peer{};
        socklen_t size = sizeof peer;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.pid == parent) {
            ::close(listening);
            return fd;
        }
        ::close(fd);
    }
}

// Qt's threads and the painting's need little stack; reserving less than the usual 8 MiB
// each lets them start where address space is short.
void smallThreadStacks()
{
    pthread_attr_t threads;
    if (::pthread_attr_init(&threads) == 0) {
        ::pthread_attr_setstacksize(&threads, std::size_t{2} << 20);
        ::pthread_setattr_default_np(&threads);
        ::pthread_attr_destroy(&threads);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Ends with korvane-batch, even when that ends before this process can look.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    const std::optional<Order> order = readOrder(argc, argv);
    if (!order || ::getppid() != order->parent) {
        startMessageLanguage();
        std::fputs(translate("korvane-paint: it paints the pictures of korvane-batch, which alone starts it\n"), stderr);
        return 2;
    }
    const int listening = listenOn(order->channel);
    if (listening < 0)
        return 3; // korvane-batch sees it end before it listened
    // A socket whose reader has gone is a failed write, not a silent death.
    std::signal(SIGPIPE, SIG_IGN);
    smallThreadStacks();
    // One heap for all threads: each further arena reserves 64 MiB of address space, which
    // under a limit leaves Qt's own small allocations to fail at random.
    ::mallopt(M_ARENA_MAX, 1);
    startMessageLanguage(order->catalogues);
    std::string failure;
    try {
        startQt(argv[0]);
        warmUp(*order);
    } catch (const std::bad_alloc&) {
        failure = translate("not enough memory to start Qt");
    } catch (const std::exception& e) {
        failure = e.what();
    }
    const int connection = acceptParent(listening, order->parent);
    if (connection < 0)
        std::_Exit(3);
    AnswerChannel channel(connection);
    for (int i = 0; i < 2; ++i)
        if (order->formats[i])
            channel.send(i, failure.empty() ? Answer::ready : Answer::failed, failure);
    if (!failure.empty())
        std::_Exit(0);

    // Both pictures at once, as their graphs come.
    std::vector<std::thread> painting;
    while (const std::optional<Request> request = channel.receive()) {
        if (!order->formats[request->picture])
            break;
        try {
            painting.emplace_back(paintOne, std::ref(channel), std::cref(*order), *request);
        } catch (const std::system_error&) {
            paintOne(channel, *order, *request); // one after the other, then
        }
    }
    for (std::thread& thread : painting)
        thread.join();
    std::_Exit(0);
}
