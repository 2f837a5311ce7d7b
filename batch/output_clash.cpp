/*
 * Finds out whether the summary or the draws file would land on another file of the same run, and
 * words the message for the first clash met; existing files are compared by identity, others by
 * resolved path.
 */
#include "batch/output_clash.h"

#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

namespace Korvane::batch {

namespace {

bool sameFile(const std::string& a, const std::string& b)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // Missing files make equivalent() return false, with ec absorbing the error instead of a
    // throw; the path comparison then decides.
    if (fs::equivalent(a, b, ec))
        return true;
    // Files not yet made: the same path, however it is spelt.
    const fs::path ca = fs::weakly_canonical(a, ec);
    if (ec)
        return false;
    const fs::path cb = fs::weakly_canonical(b, ec);
    return !ec && ca == cb;
}

} // namespace

std::string summaryOutputClash(const BatchOptions& o)
{
    const std::vector<std::pair<const char*, const std::string*>> files{
        {"the data file", &o.dataFile},     {"the report", &o.reportFile},
        {"--mu-picture", &o.muPicture},     {"--sgm-picture", &o.sgmPicture},
        {"--summary", &o.summaryFile},      {"--draws", &o.drawsFile}};
    for (const auto& [option, path] : {std::pair{"--summary", &o.summaryFile},
                                       std::pair{"--draws", &o.drawsFile}}) {
        if (path->empty() || *path == "-")
            continue;
        for (const auto& [other, otherPath] : files) {
            // Addresses are compared here, not texts: an option skips itself, yet --summary x with
            // --draws x still clashes.
            if (otherPath == path || otherPath->empty() || *otherPath == "-")
                continue;
            if (sameFile(*path, *otherPath))
                return std::string(option) + " names the same file as " + other + ": " + *path;
        }
    }
    return {};
}

} // namespace Korvane::batch
