#pragma once

#include "batch/batch_run.h"

namespace Korvane::batch {

// Saves in the format that the ending names (".bmp", ".png", ".svg", ".pdf"), BMP for any
// other; needs a QGuiApplication, offscreen is enough.
void saveGraphPicture(const GraphKind& kind, const GraphPlot& plot, const std::string& path,
                      int width, int height);

// Paints a made-up graph of width x height for each picture path that is not empty, and
// throws the pictures away: the font engine, the glyphs and the image writers are then set
// up before the first real picture is painted. Needs a QGuiApplication.
void warmUpPicturePainting(const std::string& muPath, const std::string& sgmPath, int width,
                           int height);

} // namespace Korvane::batch
