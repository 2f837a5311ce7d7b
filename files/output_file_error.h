#pragma once

#include <stdexcept>

namespace Korvane {

// Why an output file could not be opened, written or put in place, without its path: the
// caller says which file it was.
class OutputFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace Korvane
