#pragma once

#include "batch/batch_run.h"
#include "batch/picture_module.h"

namespace Korvane::batch {

// Paints the graph in the format that the ending of `path` names (".bmp", ".png", ".svg",
// ".pdf"), BMP for any other, and hands the file's bytes to `write` as they are encoded.
// Throws std::runtime_error with the reason when the picture cannot be made or `write` takes
// no more. Needs a QGuiApplication, offscreen is enough.
void encodeGraphPicture(const GraphKind& kind, const GraphPlot& plot, const std::string& path,
                        int width, int height, const PictureBytes& write);


// Paints a made-up graph of width x height for each picture path that is not empty, and
// throws the pictures away: the font engine, the glyphs and the image writers are then set
// up before the first real picture is painted. Needs a QGuiApplication.
void warmUpPicturePainting(const std::string& muPath, const std::string& sgmPath, int width,
                           int height);

} // namespace Korvane::batch
