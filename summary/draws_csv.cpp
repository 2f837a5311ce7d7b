/*
 * Writes paired mu and sgm draws as CSV rows through one reused buffer, handing the sink large
 * pieces instead of single rows.
 */
#include "summary/draws_csv.h"

#include "analysis/number_format.h"

#include <charconv>
#include <stdexcept>
#include <vector>

namespace Korvane {

void writeDrawsCsv(ChainSet mu, ChainSet sgm, const TextSink& write)
{
    if (mu.size() != sgm.size())
        throw std::invalid_argument("writeDrawsCsv: mu and sgm list different chains");
    constexpr std::size_t flushAt = 1 << 16;
    // Two counters, two numbers, three commas and the line end. A row starts only while fewer than
    // flushAt characters are held, so this much room is left for it.
    constexpr std::size_t longestRow = 2 * 12 + 2 * 32 + 4;
    std::vector<char> buffer(flushAt + longestRow);
    char* const begin = buffer.data();
    char* const end = begin + buffer.size();
    char* p = begin;
    write("chain,iteration,mu,sgm\n");
    for (std::size_t c = 0; c < mu.size(); ++c) {
        // Checked as each chain is reached: the sink may already hold earlier chains when this
        // throws.
        if (mu[c].size() != sgm[c].size())
            throw std::invalid_argument("writeDrawsCsv: a chain of mu and sgm differ in length");
        for (std::size_t i = 0; i < mu[c].size(); ++i) {
            p = std::to_chars(p, end, c + 1).ptr;
            *p++ = ',';
            p = std::to_chars(p, end, i + 1).ptr;
            *p++ = ',';
            p = formatShortest(p, end, mu[c][i]);
            *p++ = ',';
            p = formatShortest(p, end, sgm[c][i]);
            *p++ = '\n';
            if (static_cast<std::size_t>(p - begin) >= flushAt) {
                write(std::string_view(begin, static_cast<std::size_t>(p - begin)));
                p = begin;
            }
        }
    }
    // The remainder, which is empty if the last row has just been flushed or there are no draws.
    write(std::string_view(begin, static_cast<std::size_t>(p - begin)));
}

} // namespace Korvane
