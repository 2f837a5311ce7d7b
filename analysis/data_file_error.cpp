#include "analysis/data_file_error.h"

#include "common/safe_text.h"
#include <utility>

namespace Korvane {

namespace {

std::string fullMessage(const std::string& path, int line, const std::string& problem)
{
    std::string message = safeText(path) + ": ";
    if (line > 0)
        message += "line " + std::to_string(line) + ": ";
    return message + problem;
}

} // namespace

DataFileError::DataFileError(std::string path, int line, const std::string& problem)
    : std::runtime_error(fullMessage(path, line, problem)), path_(std::move(path)), line_(line),
      problem_(problem)
{
}

} // namespace Korvane
