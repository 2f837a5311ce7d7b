#pragma once

#include <stdexcept>

namespace Korvane {

// Why an output file could not be opened, written or put in place, without its path: the
// caller says which file it was.
class OutputFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file is complete and in place, but the system reported a failure afterwards (closing
// it, or putting its folder entry on the disk): the reason, for a message that says both.
class SavedFileError : public OutputFileError {
public:
    using OutputFileError::OutputFileError;
};

} // namespace Korvane
