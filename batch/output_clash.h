#pragma once

#include "batch/batch_options.h"

#include <string>

namespace Korvane::batch {

// Whether the --summary or --draws file names the data file, the report, a picture or the
// other one (the same path, or a link to the same file); the message says which, empty when
// none does. "-" names no file.
std::string summaryOutputClash(const BatchOptions& options);

} // namespace Korvane::batch
