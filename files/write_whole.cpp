/*
 * Drives one retry loop with a lambda that makes a single write(2) or send(2) call, until the
 * bytes run out or an errno value is returned.
 */
#include "files/write_whole.h"

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace Korvane {

namespace {

// Goes on after a short or interrupted write of `put`, which writes once as write(2) does.
template <typename Put>
int putWhole(std::string_view bytes, const Put& put) noexcept
{
    const char* data = bytes.data();
    std::size_t length = bytes.size();
    // Empty `bytes` return 0 without a system call.
    while (length > 0) {
        const ssize_t written = put(data, length);
        if (written < 0 && errno == EINTR)
            continue;
        // A result of 0 sets no errno, and retrying it could loop forever.
        if (written <= 0)
            return written < 0 ? errno : ENOSPC;
        // After 3 of 10 bytes, the next call gets the remaining 7.
        data += written;
        length -= static_cast<std::size_t>(written);
    }
    return 0;
}

} // namespace

int writeWhole(int fd, std::string_view bytes) noexcept
{
    return putWhole(bytes, [fd](const char* data, std::size_t length) { return ::write(fd, data, length); });
}

int sendWhole(int socket, std::string_view bytes) noexcept
{
    return putWhole(bytes, [socket](const char* data, std::size_t length) {
        // A peer gone comes back as EPIPE.
        return ::send(socket, data, length, MSG_NOSIGNAL);
    });
}

} // namespace Korvane
