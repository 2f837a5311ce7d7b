#include "files/name_folding.h"

#include "files/random_text.h"
#include "files/unfinished_file.h"

#include <unicode/unorm2.h>
#include <unicode/ustring.h>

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
    std::u16string units(name.size() + 1, u'\0');
    int32_t length = 0;
    u_strFromUTF8WithSub(units.data(), static_cast<int32_t>(units.size()), &length, name.data(),
                         static_cast<int32_t>(name.size()), 0xFFFD, nullptr, &error);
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

std::string probeSuffix()
{
    return ".probe-" + randomText(8, "0123456789");
}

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
    return folded(a) == folded(b);
}

bool folderTakesForOne(const std::string& folder, const std::string& a, const std::string& b)
{
    const Folder dir(folder);
    if (dir.fd() < 0)
        return true;
    const long limit = ::fpathconf(dir.fd(), _PC_NAME_MAX);
    const std::size_t maxLength = limit > 0 ? static_cast<std::size_t>(limit) : NAME_MAX;
    for (int attempt = 0; attempt < 10; ++attempt) {
        const std::string suffix = probeSuffix();
        const std::string probeA = "." + a + suffix;
        const std::string probeB = "." + b + suffix;
        if (std::max(probeA.size(), probeB.size()) > maxLength)
            return true;
        const int slot = unfinished::begin(dir.fd(), probeA.c_str());
        if (slot < 0 && unfinished::stopping())
            unfinished::awaitTheEnd();
        const int fd = ::openat(dir.fd(), probeA.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            const int error = errno;
            unfinished::end(slot);
            if (error == EEXIST)
                continue;
            return true;
        }
        if (!unfinished::created(slot)) {
            if (slot < 0)
                ::unlinkat(dir.fd(), probeA.c_str(), 0);
            unfinished::awaitTheEnd();
        }
        struct stat made {};
        struct stat found {};
        const bool one = ::fstat(fd, &made) == 0 &&
                         ::fstatat(dir.fd(), probeB.c_str(), &found, AT_SYMLINK_NOFOLLOW) == 0 &&
                         made.st_dev == found.st_dev && made.st_ino == found.st_ino;
        ::close(fd);
        ::unlinkat(dir.fd(), probeA.c_str(), 0);
        unfinished::end(slot);
        return one;
    }
    return true;
}

} // namespace Korvane
