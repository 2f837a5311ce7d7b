// The picture module of korvane-batch: Qt and the painting of pictures.
#include "batch/picture_module.h"

#include "batch/qt_picture_saver.h"
#include "common/message_text.h"
#include "graphs/painter_picture.h"

#include <QGuiApplication>
#include <QString>

#include <cstdio>
#include <stdexcept>

namespace Korvane::batch {

namespace {

// Qt's notes about the environment (a missing runtime folder, say) are not the runner's
// business; its warnings and errors still reach stderr.
void quietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    if (message.startsWith(QLatin1String("QStandardPaths:")))
        return;
    std::fprintf(stderr, "korvane-batch: %s\n", message.toLocal8Bit().constData());
}

void startQt(char* program)
{
    // Pictures are painted in memory: no display is needed, whatever the environment says.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietQtMessages);
    static int argc = 1;
    static char* argv[] = {program, nullptr};
    static const QGuiApplication app(argc, argv);
    preparePictureFonts();
    if (!pictureFontLoads())
        throw std::runtime_error(
            translate("it cannot be drawn: no font could be loaded for its texts"));
}

constexpr PictureModule module{startQt, warmUpPicturePainting, encodeGraphPicture};

} // namespace

} // namespace Korvane::batch

extern "C" const Korvane::batch::PictureModule* korvane_batch_picture_module()
{
    return &Korvane::batch::module;
}
