#include "analysis/resolved_path.h"

#include <filesystem>
#include <system_error>

namespace Korvane {

std::string resolvedPath(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::canonical(path, error);
    if (!error)
        return canonical.string();
    // Deliberately no lexical normalisation: "link/.." is not the folder holding "link".
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.string();
}

} // namespace Korvane
