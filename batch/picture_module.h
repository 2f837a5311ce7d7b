#pragma once

#include "batch/batch_run.h"

#include <cstddef>
#include <functional>
#include <string>

namespace Korvane::batch {

// Takes the next bytes of an encoded picture; false when no more are wanted.
using PictureBytes = std::function<bool(const char* data, std::size_t length)>;

// What the picture module of korvane-batch offers. The program's painting process loads it
// while the analysis runs, so that the program starts without waiting for Qt and its
// libraries to load, and whatever Qt does cannot cost the report; the module takes everything
// else from the program. Every function but paint must run on the one thread that called
// startQt.
struct PictureModule {
    // Starts Qt on the offscreen platform, for the program `program` (its argv[0], which must
    // stay valid), and finds the fonts; throws std::runtime_error when no font can be loaded,
    // as pictures would then show boxes for their texts. Qt is never torn down: the process
    // ends with _Exit.
    void (*startQt)(char* program);
    // warmUpPicturePainting.
    void (*warmUp)(const std::string& muPath, const std::string& sgmPath, int width,
                   int height);
    // encodeGraphPicture; any thread may call it once startQt has returned.
    void (*paint)(const GraphKind& kind, const GraphPlot& plot, const std::string& path,
                  int width, int height, const PictureBytes& write);
};

} // namespace Korvane::batch

// The module's one entry point, found by name.
extern "C" const Korvane::batch::PictureModule* korvane_batch_picture_module();
