#pragma once

#include "files/output_target.h"

#include <span>
#include <string>

namespace Korvane {

// An output's target fixed once, before anything is written: its folder, open from then
// on, and its final name there, with what was there. Whatever is done later to the path
// (a folder renamed, a link planted or re-pointed at the name), the output goes into that
// folder under that name, and a link found at the name by then is replaced itself, never
// followed.
struct HeldTarget {
    OutputTarget target; // as found when it was held
    int folder = -1;     // -1 for an open descriptor, or a file only its path reaches
    std::string name;
};

// Finds and holds the target of `path`; throws OutputFileError.
HeldTarget holdTarget(const std::string& path);

// The targets of a run's outputs, held from construction to destruction, where
// OutputFile(path) and findOutputClash find them by the path as given. A path that cannot
// be held keeps its reason, which opening it gives, rather than being looked up anew.
// One run's at a time: the targets are the process's own.
class HeldOutputs {
public:
    explicit HeldOutputs(std::span<const std::string> paths);
    ~HeldOutputs();
    HeldOutputs(const HeldOutputs&) = delete;
    HeldOutputs& operator=(const HeldOutputs&) = delete;
};

// The held target of `path`, nullptr when none is held; throws OutputFileError with the
// reason it could not be held.
const HeldTarget* heldTarget(const std::string& path);

} // namespace Korvane
