#pragma once

#include "batch/picture_module.h"

namespace Korvane::batch {

// Loads the picture module from where the build or the installation put it beside this
// program, found from the program's own file, never from the environment or the working
// folder. Throws std::runtime_error naming the module and the reason.
const PictureModule& loadPictureModule();

} // namespace Korvane::batch
