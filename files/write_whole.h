#pragma once

#include <string_view>

namespace Korvane {

// Writes all of `bytes` at the descriptor's offset, going on after a short or interrupted
// write; returns 0, or the system's error (ENOSPC for a write that made no progress).
int writeWhole(int fd, std::string_view bytes) noexcept;
// The same through a connected socket, without the SIGPIPE that a peer gone would raise.
int sendWhole(int socket, std::string_view bytes) noexcept;

} // namespace Korvane
