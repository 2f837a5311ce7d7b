/*
 * Repeats write until nothing is left; empty input returns 0 without a call.
 */
#include "files/write_whole.h"

#include <cerrno>
#include <unistd.h>

namespace Korvane {

int writeWhole(int fd, std::string_view bytes) noexcept
{
    const char* data = bytes.data();
    std::size_t length = bytes.size();
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written < 0 && errno == EINTR)
            continue;
        // A zero return sets no errno, and retrying it could loop forever, so ENOSPC is reported.
        if (written <= 0)
            return written < 0 ? errno : ENOSPC;
        data += written;
        length -= static_cast<std::size_t>(written);
    }
    return 0;
}

} // namespace Korvane
