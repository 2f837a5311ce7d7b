#pragma once

#include "batch/batch_options.h"

#include <sys/types.h>

namespace Korvane::batch {

class PictureChannel;

// The painting process of korvane-batch, just forked: it loads the picture module, starts
// Qt and paints the graph handed on each channel that is not null (mu, sgm), then ends. It
// writes no file and never outlives `parent`.
[[noreturn]] void runPicturePainter(PictureChannel* const (&channels)[2],
                                    const BatchOptions& options, char* program, pid_t parent);

} // namespace Korvane::batch
