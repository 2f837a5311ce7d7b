#pragma once

#include "batch/batch_run.h"

#include <string>

namespace Korvane::batch {

// What the picture module of korvane-batch offers. The program loads it while the analysis
// runs, so that it starts without waiting for Qt and its libraries to load; the module takes
// everything else from the program. Every function but save must run on the one thread that
// called startQt.
struct PictureModule {
    // Starts Qt on the offscreen platform, for the program `program` (its argv[0], which must
    // stay valid), and finds the fonts. Qt is never torn down: the program ends with _Exit.
    void (*startQt)(char* program);
    // warmUpPicturePainting.
    void (*warmUp)(const std::string& muPath, const std::string& sgmPath, int width,
                   int height);
    // saveGraphPicture; any thread may call it once startQt has returned.
    void (*save)(const GraphKind& kind, const GraphPlot& plot, const std::string& path,
                 int width, int height);
};

} // namespace Korvane::batch

// The module's one entry point, found by name.
extern "C" const Korvane::batch::PictureModule* korvane_batch_picture_module();
