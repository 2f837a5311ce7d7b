#include "batch/qt_picture_saver.h"

#include "graphs/picture_rendering.h"

namespace Korvane::batch {

void saveGraphPicture(const GraphKind& kind, const GraphPlot& plot, const std::string& path,
                      int width, int height)
{
    const PictureFormat format = pictureFormatOfName(path).value_or(PictureFormat::bmp);
    savePicture(path, format, width, height,
                [&](Picture& picture) { paintGraph(picture, kind, plot); });
}

} // namespace Korvane::batch
