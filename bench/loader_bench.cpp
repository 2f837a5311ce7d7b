// Reading 10^6 observations and writing the report's data section, against a plain
// getline + from_chars + to_chars loop that does the same without decoding Shift-JIS or
// rounding to the report's general format.
#include "analysis/data_loader.h"
#include "analysis/report_sections.h"
#include "analysis/report_writer.h"
#include "analysis/text_line_reader.h"
#include "support/private_temp_folder.h"
#include "support/ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int observations = 1000000;

const std::string& dataFile()
{
    // The lambda runs on the first call only, so the file is written once and later calls just
    // return its path.
    static const std::string path = [] {
        const std::string p = Korvane::bench::benchTempFolder().newFile("1e6");
        std::ofstream out(p, std::ios::binary);
        out << "\x83\x66\x81\x5b\x83\x5e\r\n/\r\n"; // a Shift-JIS header line
        // The fixed seed makes each build write the same observations in every run, so both
        // benchmarks and repeated runs read equal data.
        std::mt19937_64 engine(7);
        std::normal_distribution<double> normal(52.0, 3.5);
        char text[32];
        for (int i = 0; i < observations; ++i) {
            const auto end = std::to_chars(text, text + sizeof text, normal(engine),
                                           std::chars_format::fixed, 4).ptr;
            out.write(text, end - text);
            out << "\r\n";
        }
        // This second "/" line ends the data, and the plain loop stops reading at it.
        out << "/\r\n";
        return p;
    }();
    return path;
}

const std::string& outputFile()
{
    static const std::string path = Korvane::bench::benchTempFolder().newFile("out");
    return path;
}

void BM_LoaderAndDataSection(benchmark::State& state)
{
    const Korvane::RegionalSymbols& symbols = Korvane::RegionalSymbols::invariant();
    for (auto _ : state) {
        Korvane::TextLineReader reader(dataFile());
        const std::vector<double> x = Korvane::loadObservations(reader, symbols).values;
        Korvane::ReportWriter out(outputFile(), symbols);
        Korvane::report::writeData(out, x);
        out.close();
    }
}
BENCHMARK(BM_LoaderAndDataSection)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainLoop(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<double> x;
        {
            std::ifstream in(dataFile(), std::ios::binary);
            std::string line;
            // Skips the header up to and including the first "/" line; the loop after it starts at
            // the first observation.
            while (std::getline(in, line) && !line.starts_with("/")) {
            }
            while (std::getline(in, line) && !line.starts_with("/")) {
                // The file is opened in binary and getline drops only the line feed, so the
                // carriage return is still there. The empty test must come first, as back() needs
                // a character.
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                // from_chars leaves v alone when it finds no number, so such a line would be
                // stored as 0.
                double v = 0;
                std::from_chars(line.data(), line.data() + line.size(), v);
                x.push_back(v);
            }
        }
        std::ofstream out(outputFile(), std::ios::binary);
        out << "\r\nData...\r\n";
        // Room for one whole line: at most 20 digits of index, 2 for ": ", 24 for the shortest
        // form of a double and 2 for the line end, 48 in all.
        char text[64];
        for (std::size_t i = 0; i < x.size(); ++i) {
            char* p = std::to_chars(text, text + 24, i + 1).ptr;
            *p++ = ':';
            *p++ = ' ';
            char number[32];
            const auto end = std::to_chars(number, number + sizeof number, x[i]).ptr;
            // Right-aligns the number to ten characters: 52.1234 has seven, so three spaces go
            // before it. A longer number gets none and is not cut.
            for (auto pad = end - number; pad < 10; ++pad)
                *p++ = ' ';
            for (const char* c = number; c != end; ++c)
                *p++ = *c;
            *p++ = '\r';
            *p++ = '\n';
            out.write(text, p - text);
        }
    }
}
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return Korvane::bench::runWithRatios(argc, argv, [](const Korvane::bench::RatioReporter& r) {
        // UseRealTime() adds "/real_time" to the registered names, and the lookup needs the full
        // name; if either is absent, no ratio is printed.
        r.printRatio("BM_LoaderAndDataSection/real_time", "BM_PlainLoop/real_time",
                     "loader and data section / plain loop (time ratio, aim below 2)");
    });
}
