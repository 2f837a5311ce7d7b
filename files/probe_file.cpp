#include "files/probe_file.h"

#include "files/random_text.h"
#include "files/unfinished_file.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace Korvane {

std::string probeDigits()
{
    return randomText(8, "0123456789");
}

ProbeFile::ProbeFile(int folder, std::string name) : folder_(folder), name_(std::move(name))
{
    slot_ = unfinished::begin(folder_, name_.c_str());
    if (slot_ < 0 && unfinished::stopping())
        unfinished::awaitTheEnd();
    // O_EXCL: never a file that is there already, nor a link planted there.
    fd_ = ::openat(folder_, name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        error_ = errno;
        unfinished::end(slot_);
        slot_ = -1;
        return;
    }
    if (!unfinished::created(slot_)) {
        if (slot_ < 0)
            ::unlinkat(folder_, name_.c_str(), 0); // a file the handler does not know of
        unfinished::awaitTheEnd();
    }
}

ProbeFile::~ProbeFile()
{
    if (fd_ < 0)
        return;
    ::close(fd_);
    ::unlinkat(folder_, name_.c_str(), 0);
    unfinished::end(slot_);
}

} // namespace Korvane
