#include "files/random_text.h"

#include <random>

namespace Korvane {

std::string randomText(std::size_t length, std::string_view alphabet)
{
    // Pictures, the report and the summary may be made on several threads at once.
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string text(length, ' ');
    for (char& c : text)
        c = alphabet[pick(generator)];
    return text;
}

} // namespace Korvane
