#pragma once

#include <string>

namespace Korvane::batch {

// Why the file at `path` cannot be a shared library that this program may load, or empty when
// it can: it must be an ELF shared object of this program's class, byte order and machine, and
// hold every byte that its headers say it has. A copy cut short (a full disk) would otherwise
// be mapped and fail with SIGBUS as soon as a missing page is read.
std::string sharedLibraryProblem(const std::string& path);

} // namespace Korvane::batch
