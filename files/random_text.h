#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Korvane {

// `length` characters drawn at random from `alphabet`, to make a file name that no other
// file is likely to have. Safe to call from several threads at once.
std::string randomText(std::size_t length, std::string_view alphabet);

} // namespace Korvane
