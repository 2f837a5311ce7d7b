#pragma once

#include "batch/batch_options.h"
#include "graphs/graph_drawing.h"
#include "sampler/progress_display.h"

#include <functional>
#include <iosfwd>
#include <string>

namespace Korvane::batch {

// Paints a computed graph into a picture of width x height and saves it at path; throws
// std::runtime_error with the reason. It may be called on any thread. Only a build with Qt
// has one.
using PictureSaver = std::function<void(const GraphKind& kind, const GraphPlot& plot,
                                        const std::string& path, int width, int height)>;

// One analysis from the data file to the saved report, as the desktop program performs it
// when both graph windows are closed without a redraw. Messages go to `out` and `err`;
// returns the exit status: 0 saved, 1 refused data or a failed file.
int runBatch(const BatchOptions& options, std::ostream& out, std::ostream& err,
             const PictureSaver& savePicture, const ProgressDisplayFactory& progress);

// Whether standard error is the data file or a file that an output names: every message
// would then be written into it (`2<>d.txt`, `2>>r.txt`). Devices and pipes are not.
bool standardErrorIsAFileOfTheRun(const BatchOptions& options);

} // namespace Korvane::batch
