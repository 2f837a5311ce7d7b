#include "batch/qt_picture_saver.h"

#include "batch/interrupt_handlers.h"
#include "files/output_file_error.h"
#include "files/output_target.h"
#include "graphs/picture_rendering.h"

#include <optional>

namespace Korvane::batch {

namespace {

bool writesInPlace(const std::string& path)
{
    try {
        return findOutputTarget(path).kind == OutputTarget::Kind::special;
    } catch (const OutputFileError&) {
        return false; // the save reports it
    }
}

} // namespace

void saveGraphPicture(const GraphKind& kind, const GraphPlot& plot, const std::string& path,
                      int width, int height)
{
    const PictureFormat format = pictureFormatOfName(path).value_or(PictureFormat::bmp);
    // An interrupt would leave the picture's temporary file behind. A device or FIFO has
    // none, and a FIFO whose reader stalls must stay interruptible.
    std::optional<DeferredInterrupts> deferred;
    if (!writesInPlace(path))
        deferred.emplace();
    savePicture(path, format, width, height,
                [&](Picture& picture) { paintGraph(picture, kind, plot); });
}

} // namespace Korvane::batch
