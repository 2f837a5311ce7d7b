// A FUSE file system for the tests that, like vfat or an ext4 casefold folder, takes names
// that differ only in case for one, and like vfat drops the dots and spaces at a name's
// end: every name is kept so in a backing folder, which it mirrors under another device.
// Usage: case_folding_fs BACKING_FOLDER MOUNT_POINT (runs in the foreground until unmounted).
#define FUSE_USE_VERSION 31
#include <fuse.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// The backing folder, opened by main before FUSE starts. Every handler resolves its names relative
// to this descriptor, so none of them needs the folder's path or the current folder.
int backing = -1;

// "/Sub/R.TXT" as "sub/r.txt" in the backing folder.
std::string folded(const char* path)
{
    // The leading slash has to go: the *at calls ignore their folder descriptor for an absolute
    // path and would reach the real root.
    std::string name = path[0] == '/' ? path + 1 : path;
    // The mount's own root arrives as "/", which leaves nothing; "." then names the backing folder
    // itself.
    if (name.empty())
        return ".";
    // tolower takes no negative values, hence the cast to unsigned char for bytes above 127.
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Each component loses its trailing dots and spaces, but "." and ".." stay.
    std::string out;
    // Takes one component per round: "sub/s.json. ." gives "sub", then "s.json" once dot, space
    // and dot are dropped. After the last component `at` is size + 1, which ends the loop.
    for (std::size_t at = 0; at <= name.size();) {
        const std::size_t slash = std::min(name.find('/', at), name.size());
        std::string part = name.substr(at, slash - at);
        if (part != "." && part != "..")
            while (!part.empty() && (part.back() == '.' || part.back() == ' '))
                part.pop_back();
        out += part;
        if (slash < name.size())
            out += '/';
        at = slash + 1;
    }
    return out;
}

// Turns the system's -1 with errno into the negative errno that FUSE expects, and passes counts
// and zero through. The call has to be its direct argument, so that nothing else changes errno in
// between.
int result(int value)
{
    return value < 0 ? -errno : value;
}

void* onInit(fuse_conn_info*, fuse_config* config)
{
    config->use_ino = 1; // one file has one inode number under every spelling
    // With no caching the kernel asks again at every lookup. Otherwise it would remember an answer
    // per spelling, and "R.TXT" could still seem missing after "r.txt" was made.
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    return nullptr;
}

// Describes a link itself, not its target, as FUSE's getattr must.
int onGetattr(const char* path, struct stat* status, fuse_file_info*)
{
    return result(::fstatat(backing, folded(path).c_str(), status, AT_SYMLINK_NOFOLLOW));
}

int onAccess(const char* path, int mode)
{
    return result(::faccessat(backing, folded(path).c_str(), mode, 0));
}

// Lists the names as the backing folder has them. The offset is ignored and 0 is passed to fill,
// which means the whole listing is given in one call.
int onReaddir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*,
            fuse_readdir_flags)
{
    const int fd = ::openat(backing, folded(path).c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return -errno;
    // On success the stream owns fd and closedir closes it; only on failure is it still ours to
    // close.
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return -errno;
    }
    while (const dirent* entry = ::readdir(dir))
        fill(buffer, entry->d_name, nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    ::closedir(dir);
    return 0;
}

// The descriptor travels in file->fh to read, write, fsync, truncate and finally onRelease, which
// closes it.
int onOpen(const char* path, fuse_file_info* file)
{
    const int fd = ::openat(backing, folded(path).c_str(), file->flags);
    if (fd < 0)
        return -errno;
    file->fh = static_cast<uint64_t>(fd);
    return 0;
}

int onCreate(const char* path, mode_t mode, fuse_file_info* file)
{
    // A file that exists under another spelling is the one opened here, since both fold to one
    // name.
    const int fd = ::openat(backing, folded(path).c_str(), file->flags | O_CREAT, mode);
    if (fd < 0)
        return -errno;
    file->fh = static_cast<uint64_t>(fd);
    return 0;
}

int onRead(const char*, char* buffer, size_t size, off_t offset, fuse_file_info* file)
{
    return result(static_cast<int>(::pread(static_cast<int>(file->fh), buffer, size, offset)));
}

int onWrite(const char*, const char* buffer, size_t size, off_t offset, fuse_file_info* file)
{
    return result(static_cast<int>(::pwrite(static_cast<int>(file->fh), buffer, size, offset)));
}

int onRelease(const char*, fuse_file_info* file)
{
    ::close(static_cast<int>(file->fh));
    return 0;
}

int onFsync(const char*, int, fuse_file_info* file)
{
    return result(::fsync(static_cast<int>(file->fh)));
}

// An open file is truncated through its own descriptor; with a path alone, the file is opened just
// for this.
int onTruncate(const char* path, off_t size, fuse_file_info* file)
{
    if (file)
        return result(::ftruncate(static_cast<int>(file->fh), size));
    const int fd = ::openat(backing, folded(path).c_str(), O_WRONLY);
    if (fd < 0)
        return -errno;
    // Taken before the close, so that the errno is ftruncate's.
    const int done = result(::ftruncate(fd, size));
    ::close(fd);
    return done;
}

int onUnlink(const char* path)
{
    return result(::unlinkat(backing, folded(path).c_str(), 0));
}

int onMkdir(const char* path, mode_t mode)
{
    return result(::mkdirat(backing, folded(path).c_str(), mode));
}

int onRmdir(const char* path)
{
    return result(::unlinkat(backing, folded(path).c_str(), AT_REMOVEDIR));
}

// Both names are folded. A rename with flags, such as one that must not replace, is refused, as
// renameat has no way to honour them.
int onRename(const char* from, const char* to, unsigned int flags)
{
    if (flags != 0)
        return -EINVAL;
    return result(::renameat(backing, folded(from).c_str(), backing, folded(to).c_str()));
}

int onChmod(const char* path, mode_t mode, fuse_file_info*)
{
    return result(::fchmodat(backing, folded(path).c_str(), mode, 0));
}

int onChown(const char* path, uid_t uid, gid_t gid, fuse_file_info*)
{
    return result(::fchownat(backing, folded(path).c_str(), uid, gid, AT_SYMLINK_NOFOLLOW));
}

int onUtimens(const char* path, const timespec times[2], fuse_file_info*)
{
    return result(::utimensat(backing, folded(path).c_str(), times, AT_SYMLINK_NOFOLLOW));
}

int onStatfs(const char*, struct statvfs* status)
{
    return result(::fstatvfs(backing, status));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: case_folding_fs BACKING_FOLDER MOUNT_POINT\n", stderr);
        return 2;
    }
    backing = ::open(argv[1], O_RDONLY | O_DIRECTORY);
    if (backing < 0) {
        std::perror(argv[1]);
        return 1;
    }
    // Handlers not set below stay null, so FUSE answers for them itself.
    fuse_operations operations{};
    operations.init = onInit;
    operations.getattr = onGetattr;
    operations.access = onAccess;
    operations.readdir = onReaddir;
    operations.open = onOpen;
    operations.create = onCreate;
    operations.read = onRead;
    operations.write = onWrite;
    operations.release = onRelease;
    operations.fsync = onFsync;
    operations.truncate = onTruncate;
    operations.unlink = onUnlink;
    operations.mkdir = onMkdir;
    operations.rmdir = onRmdir;
    operations.rename = onRename;
    operations.chmod = onChmod;
    operations.chown = onChown;
    operations.utimens = onUtimens;
    operations.statfs = onStatfs;
    // The backing folder is ours alone and is not passed on. -f keeps the process in the
    // foreground, so the process id its starter holds stays the right one to wait for; -s handles
    // one request at a time.
    char* args[] = {argv[0], argv[2], const_cast<char*>("-f"), const_cast<char*>("-s"), nullptr};
    return fuse_main(4, args, &operations, nullptr);
}
