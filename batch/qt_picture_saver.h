#pragma once

#include "batch/batch_run.h"

namespace Korvane::batch {

// Saves in the format that the ending names (".bmp", ".png", ".svg", ".pdf"), BMP for any
// other; needs a QGuiApplication, offscreen is enough.
void saveGraphPicture(const GraphKind& kind, const GraphPlot& plot, const std::string& path,
                      int width, int height);

} // namespace Korvane::batch
