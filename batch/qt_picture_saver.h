#pragma once

#include "batch/batch_run.h"

namespace Korvane::batch {

// Paints with QPainter into a QImage; needs a QGuiApplication, offscreen is enough.
void saveGraphPicture(const GraphKind& kind, const GraphPlot& plot, const std::string& path,
                      int width, int height);

} // namespace Korvane::batch
