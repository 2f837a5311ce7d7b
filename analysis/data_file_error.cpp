/*
 * Composes the what() text once, at construction, and keeps the unescaped path, line and problem
 * beside it.
 */
#include "analysis/data_file_error.h"

#include "common/message_text.h"
#include "common/safe_text.h"

#include <utility>

namespace Korvane {

namespace {

std::string fullMessage(const std::string& path, int line, const std::string& problem)
{
    const std::string name = safeText(path);
    if (line > 0)
        return fillMessage(translate("%1: line %2: %3"), {name, std::to_string(line), problem});
    return name + ": " + problem;
}

} // namespace

// The base class is initialised before the members, so fullMessage reads `path` before it is moved
// from.
DataFileError::DataFileError(std::string path, int line, const std::string& problem)
    : std::runtime_error(fullMessage(path, line, problem)), path_(std::move(path)), line_(line),
      problem_(problem)
{
}

} // namespace Korvane
