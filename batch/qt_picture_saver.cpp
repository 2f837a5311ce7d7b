#include "batch/qt_picture_saver.h"

#include "graphs/qimage_picture.h"

namespace Korvane::batch {

void saveGraphPicture(const GraphKind& kind, const GraphPlot& plot, const std::string& path,
                      int width, int height)
{
    QImagePicture picture(width, height);
    paintGraph(picture, kind, plot);
    picture.save(path);
}

} // namespace Korvane::batch
