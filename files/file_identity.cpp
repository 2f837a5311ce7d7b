/*
 * Detects outputs that would overwrite an input or another output. Each path is first reduced to
 * an Identity: the inode if the file exists, else its folder's inode and its name, else its
 * normalised spelling. same() then compares identities, and findOutputClash checks each output
 * against all inputs and the outputs before it. The comparison may create a short-lived file in
 * the output's folder, so it is not purely a reading of the file system.
 */
#include "files/file_identity.h"

#include "common/message_text.h"
#include "files/name_folding.h"
#include "files/path_parts.h"
#include "common/safe_text.h"
#include "files/symlink_target.h"

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <variant>
#include <vector>

namespace Korvane {

namespace {

struct Inode {
    dev_t device;
    ino_t inode;
    bool characterDevice;
};

// A file that does not exist: its folder, as the system knows it, and its name there.
struct Entry {
    dev_t device;
    ino_t inode;
    std::string folder; // as spelt, to ask the folder how it compares names
    std::string name;
};

// A file whose folder does not exist either: nothing can be written there, so spelling is
// as good as anything.
using Spelling = std::string;

using Identity = std::variant<Inode, Entry, Spelling>;

Identity entryOf(const std::string& path)
{
    // Links are followed first, so that a dangling link and its target yield the same folder and
    // name.
    const std::string target = symlinkTarget(path);
    const std::string folder = folderOf(target);
    struct stat status {};
    if (::stat(folder.empty() ? "." : folder.c_str(), &status) == 0)
        return Entry{status.st_dev, status.st_ino, folder, baseOf(target)};
    std::error_code ignored;
    return std::filesystem::absolute(target, ignored).lexically_normal().string();
}

Identity identify(const NamedPath& file)
{
    struct stat status {};
    // A descriptor takes precedence over the path; if the call fails, the path is treated as a
    // file yet to be made.
    if (file.descriptor >= 0 ? ::fstat(file.descriptor, &status) == 0
                             : ::stat(file.path.c_str(), &status) == 0)
        return Inode{status.st_dev, status.st_ino, S_ISCHR(status.st_mode)};
    return entryOf(file.path);
}

// Identities of different kinds are never the same.
bool same(const Identity& a, const Identity& b)
{
    if (const auto* x = std::get_if<Inode>(&a)) {
        const auto* y = std::get_if<Inode>(&b);
        return y && x->device == y->device && x->inode == y->inode;
    }
    if (const auto* x = std::get_if<Entry>(&a)) {
        const auto* y = std::get_if<Entry>(&b);
        if (!y || x->device != y->device || x->inode != y->inode)
            return false;
        // Ordered by cost: equal bytes settle it, then folding rules out most unrelated names, and
        // only names that may fold together cause a probe file in the folder.
        return x->name == y->name ||
               (mayFoldToOne(x->name, y->name) && folderTakesForOne(x->folder, x->name, y->name));
    }
    const auto* y = std::get_if<Spelling>(&b);
    return y && *y == std::get<Spelling>(a);
}

bool sharableDevice(const Identity& identity)
{
    const auto* inode = std::get_if<Inode>(&identity);
    return inode && inode->characterDevice;
}

std::string clash(const NamedPath& output, const NamedPath& other)
{
    // The roles are nouns of the catalogue as well: "the report file".
    return fillMessage(translate("%1 %2 is the same file as %3 %4"),
                       {translate(std::string(output.role).c_str()), safeText(output.path),
                        translate(std::string(other.role).c_str()), safeText(other.path)});
}

} // namespace

std::optional<std::string> findOutputClash(std::span<const NamedPath> inputs,
                                           std::span<const NamedPath> outputs)
{
    struct Seen {
        // A reference into the caller's spans, valid because seen does not outlive the call.
        const NamedPath& file;
        Identity identity;
        bool input;
    };
    std::vector<Seen> seen;
    for (const NamedPath& input : inputs)
        if (!input.path.empty())
            seen.push_back({input, identify(input), true});
    for (const NamedPath& output : outputs) {
        if (output.path.empty())
            continue;
        Identity identity = identify(output);
        // The exemption for character devices covers two outputs only. A terminal named as both
        // input and output is still a clash.
        for (const Seen& other : seen)
            if ((other.input || !sharableDevice(identity)) && same(other.identity, identity))
                return clash(output, other.file);
        // Added after the comparison, so an output is not matched against itself.
        seen.push_back({output, std::move(identity), false});
    }
    return std::nullopt;
}

// If either stat call fails the answer is false, as it is for a closed standard output.
bool isStandardOutputFile(const std::string& path)
{
    struct stat out {};
    struct stat file {};
    return ::fstat(STDOUT_FILENO, &out) == 0 && !S_ISCHR(out.st_mode) &&
           ::stat(path.c_str(), &file) == 0 && file.st_dev == out.st_dev &&
           file.st_ino == out.st_ino;
}

} // namespace Korvane
