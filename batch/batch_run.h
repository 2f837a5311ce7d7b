#pragma once

#include "batch/batch_options.h"
#include "graphs/graph_drawing.h"
#include "sampler/progress_display.h"

#include <functional>
#include <iosfwd>
#include <string>

namespace Korvane::batch {

// Writes a painted picture to its file; throws std::runtime_error with the reason.
using PictureWrite = std::function<void()>;

// Paints a computed graph into a picture of width x height for the file at path, in memory,
// and gives what writes it there; throws std::runtime_error with the reason. It may be called
// on any thread. Only a build with Qt has one.
using PicturePainter = std::function<PictureWrite(const GraphKind& kind, const GraphPlot& plot,
                                                  const std::string& path, int width,
                                                  int height)>;

// One analysis from the data file to the saved report, as the desktop program performs it
// when both graph windows are closed without a redraw. Messages go to `out` and `err`;
// returns the exit status: 0 saved, 1 refused data or a failed file.
int runBatch(const BatchOptions& options, std::ostream& out, std::ostream& err,
             const PicturePainter& paintPicture, const ProgressDisplayFactory& progress);

} // namespace Korvane::batch
