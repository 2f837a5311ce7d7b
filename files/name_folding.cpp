#include "files/name_folding.h"

#include "files/probe_file.h"

#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Korvane {

namespace {

// The folded form, or the bytes themselves when ICU cannot fold them.
std::u16string folded(const std::string& name)
{
    UErrorCode error = U_ZERO_ERROR;
    // UTF-16 needs no more units than UTF-8 has bytes; the extra one leaves room for a terminator.
    std::u16string units(name.size() + 1, u'\0');
    int32_t length = 0;
    // Malformed bytes become U+FFFD, so names that differ only in such bytes fold alike.
    u_strFromUTF8WithSub(units.data(), static_cast<int32_t>(units.size()), &length, name.data(),
                         static_cast<int32_t>(name.size()), 0xFFFD, nullptr, &error);
    // ICU functions do nothing once error holds a failure, so one check covers both calls.
    const UNormalizer2* fold = unorm2_getNFKCCasefoldInstance(&error);
    if (U_FAILURE(error))
        return {name.begin(), name.end()};
    units.resize(static_cast<std::size_t>(length));
    // Folding may lengthen a text, a few units per unit at most.
    std::u16string out(units.size() * 4 + 8, u'\0');
    const int32_t outLength =
        unorm2_normalize(fold, units.data(), static_cast<int32_t>(units.size()), out.data(),
                         static_cast<int32_t>(out.size()), &error);
    if (U_FAILURE(error))
        return {name.begin(), name.end()};
    out.resize(static_cast<std::size_t>(outLength));
    return out;
}

// The name less the dots and spaces at its end, which vfat and SMB drop.
std::string withoutTrailingDotsAndSpaces(const std::string& name)
{
    const auto last = name.find_last_not_of(". ");
    return last == std::string::npos ? std::string() : name.substr(0, last + 1);
}

bool sameEntry(int folder, const std::string& a, const std::string& b)
{
    struct stat x {};
    struct stat y {};
    return ::fstatat(folder, a.c_str(), &x, AT_SYMLINK_NOFOLLOW) == 0 &&
           ::fstatat(folder, b.c_str(), &y, AT_SYMLINK_NOFOLLOW) == 0 && x.st_dev == y.st_dev &&
           x.st_ino == y.st_ino;
}

// A name too long for a probe beside it is asked about by itself: the file `a` is made for
// a moment (or looked at, when it is there), and `b` looked for.
bool takesForOneByOwnName(int folder, const std::string& a, const std::string& b)
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        struct stat there {};
        if (::fstatat(folder, a.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0)
            return sameEntry(folder, a, b);
        const ProbeFile probe(folder, a);
        if (probe.made())
            return sameEntry(folder, a, b);
        if (probe.error() != EEXIST)
            return true;
    }
    return true;
}

// Owns the folder's descriptor. Copying is deleted because two owners would close it twice.
class Folder {
public:
    explicit Folder(const std::string& path)
        : fd_(::open(path.empty() ? "." : path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC))
    {
    }
    ~Folder()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    int fd() const noexcept { return fd_; }

private:
    int fd_;
};

} // namespace

bool mayFoldToOne(const std::string& a, const std::string& b)
{
    return folded(withoutTrailingDotsAndSpaces(a)) == folded(withoutTrailingDotsAndSpaces(b));
}

bool folderTakesForOne(const std::string& folder, const std::string& a, const std::string& b)
{
    const Folder dir(folder);
    return dir.fd() < 0 || folderTakesForOneAt(dir.fd(), a, b);
}

bool folderTakesForOneAt(int folder, const std::string& a, const std::string& b)
{
    const long limit = ::fpathconf(folder, _PC_NAME_MAX);
    const std::size_t maxLength = limit > 0 ? static_cast<std::size_t>(limit) : NAME_MAX;
    for (int attempt = 0; attempt < 10; ++attempt) {
        // Before the names, so that their ends (trailing dots, say) stay ends.
        const std::string prefix = ".probe-" + probeDigits() + "-";
        if (prefix.size() + std::max(a.size(), b.size()) > maxLength)
            return takesForOneByOwnName(folder, a, b);
        const ProbeFile probe(folder, prefix + a);
        if (!probe.made()) {
            if (probe.error() == EEXIST)
                continue;
            return true;
        }
        struct stat made {};
        struct stat found {};
        return ::fstat(probe.descriptor(), &made) == 0 &&
               ::fstatat(folder, (prefix + b).c_str(), &found, AT_SYMLINK_NOFOLLOW) == 0 &&
               made.st_dev == found.st_dev && made.st_ino == found.st_ino;
    }
    return true;
}

} // namespace Korvane
