#include "files/file_identity.h"

#include "common/message_text.h"
#include "files/held_output.h"
#include "files/mirrored_folder.h"
#include "files/name_folding.h"
#include "files/output_file_error.h"
#include "files/path_parts.h"
#include "common/safe_text.h"
#include "files/symlink_target.h"

#include <climits>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Korvane {

namespace {

// A folder where a file is or would be made, open for asking it about names.
class Folder {
public:
    // Takes `fd` over when `owned`.
    Folder(int fd, bool owned) : fd_(fd), owned_(owned)
    {
        struct stat status {};
        known_ = fd_ >= 0 && ::fstat(fd_, &status) == 0;
        device_ = status.st_dev;
        inode_ = status.st_ino;
    }
    ~Folder()
    {
        if (owned_ && fd_ >= 0)
            ::close(fd_);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    int fd() const noexcept { return fd_; }
    bool known() const noexcept { return known_; }
    // One folder by any path or mount that keeps its device number.
    bool plainlySame(const Folder& other) const noexcept
    {
        return known_ && other.known_ && device_ == other.device_ && inode_ == other.inode_;
    }

private:
    int fd_;
    bool owned_;
    bool known_ = false;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

struct Identity {
    bool exists = false;
    dev_t device = 0; // of a file that exists
    ino_t inode = 0;
    bool characterDevice = false;
    // Where the file is or would be made; none for a file open only on a descriptor.
    std::shared_ptr<const Folder> folder;
    std::string name;
    // A new file whose folder does not exist either: nothing can be written there, so
    // spelling is as good as anything.
    std::string spelling;
};

void setFile(Identity& identity, const struct stat& status)
{
    identity.exists = true;
    identity.device = status.st_dev;
    identity.inode = status.st_ino;
    identity.characterDevice = S_ISCHR(status.st_mode);
}

// Where writing to `path` goes: its folder and name, once the links are followed.
void placeOf(Identity& identity, const std::string& path)
{
    const std::string target = symlinkTarget(path);
    const std::string folder = folderOf(target);
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        identity.folder = std::make_shared<const Folder>(fd, true);
        identity.name = baseOf(target);
        return;
    }
    std::error_code ignored;
    identity.spelling = std::filesystem::absolute(target, ignored).lexically_normal().string();
}

// The path a descriptor's file was opened by, while that name still leads to it.
void placeOfDescriptor(Identity& identity, int descriptor)
{
    std::vector<char> path(PATH_MAX + 1);
    const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
    const ssize_t length = ::readlink(link.c_str(), path.data(), path.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size() || path[0] != '/')
        return;
    const std::string name(path.data(), static_cast<std::size_t>(length));
    struct stat status {};
    if (::stat(name.c_str(), &status) == 0 && status.st_dev == identity.device &&
        status.st_ino == identity.inode)
        placeOf(identity, name);
}

Identity identify(const NamedPath& file)
{
    Identity identity;
    struct stat status {};
    if (file.descriptor >= 0) {
        if (::fstat(file.descriptor, &status) == 0) {
            setFile(identity, status);
            if (S_ISREG(status.st_mode))
                placeOfDescriptor(identity, file.descriptor);
        }
        return identity;
    }
    // An output held for its run is judged where it will be written.
    const HeldTarget* held = nullptr;
    try {
        held = heldTarget(file.path);
    } catch (const OutputFileError&) {
        // Never written, as its reason is given when it is opened; judged by its path.
    }
    if (held && held->target.kind == OutputTarget::Kind::descriptor) {
        return identify({file.role, file.path, held->target.descriptor});
    }
    if (held && held->folder >= 0) {
        if (held->target.kind != OutputTarget::Kind::absent)
            setFile(identity, held->target.status);
        identity.folder = std::make_shared<const Folder>(held->folder, false);
        identity.name = held->name;
        return identity;
    }
    if (::stat(file.path.c_str(), &status) == 0)
        setFile(identity, status);
    placeOf(identity, file.path);
    return identity;
}

bool same(const Identity& a, const Identity& b)
{
    if (a.exists != b.exists)
        return false;
    if (a.exists && a.device == b.device && a.inode == b.inode)
        return true;
    if (!a.folder || !b.folder) {
        // A new file in a folder that does not exist (an existing file has a folder).
        return !a.exists && !a.folder && !b.folder && !a.spelling.empty() && a.spelling == b.spelling;
    }
    const bool sameName = a.name == b.name;
    if (!sameName && !mayFoldToOne(a.name, b.name))
        return false;
    if (a.folder->plainlySame(*b.folder)) {
        // Two files that exist with two inodes in one folder are two files.
        return !a.exists && (sameName || folderTakesForOneAt(a.folder->fd(), a.name, b.name));
    }
    // A folder seen through another mount shows its files with another device number.
    if (!foldersShowOneAnother(a.folder->fd(), b.folder->fd()))
        return false;
    return sameName || folderTakesForOneAt(a.folder->fd(), a.name, b.name);
}

bool sharableDevice(const Identity& identity)
{
    return identity.exists && identity.characterDevice;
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
        for (const Seen& other : seen)
            if ((other.input || !sharableDevice(identity)) && same(identity, other.identity))
                return clash(output, other.file);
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
