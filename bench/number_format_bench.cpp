// The data section of a report holds one general-format number per observation, and
// the loader parses one number per line; these compare both with plain to_chars and
// from_chars over the same values.
#include "analysis/number_format.h"
#include "analysis/number_parse.h"

#include <benchmark/benchmark.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using Korvane::RegionalSymbols;

// Observations as a data file holds them: a few decimals each.
std::vector<double> shortValues()
{
    // The fixed seed gives every caller the same values, so the short benchmarks, formatting and
    // parsing alike, work on equal input.
    std::mt19937_64 engine(12345);
    // Whole thousandths: -9'999'999 becomes -9999.999, so a value has at most four digits before
    // the point and three after.
    std::uniform_int_distribution<std::int64_t> units(-9'999'999, 9'999'999);
    std::vector<double> values(4096);
    for (double& v : values)
        v = static_cast<double>(units(engine)) / 1000.0;
    return values;
}

// Computed values (means, rates) that need all 17 digits to round-trip.
std::vector<double> longValues()
{
    std::mt19937_64 engine(54321);
    std::uniform_real_distribution<double> uniform(-1000.0, 1000.0);
    std::vector<double> values(4096);
    for (double& v : values)
        v = uniform(engine);
    return values;
}

// Times one call of format per iteration, cycling through values, which must not be empty. The
// reference may bind to a temporary vector, as in the calls below, because that lives until run()
// returns.
template <typename Format>
void run(benchmark::State& state, const std::vector<double>& values, Format format)
{
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(format(values[i]));
        // Wraps from the last value to the first: with 4096 values, 4095 is followed by 0.
        i = (i + 1) % values.size();
    }
    // One number per iteration, so the items per second are numbers per second.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

// The baseline for formatting, and the source of the parsers' input. Without a precision, to_chars
// writes the shortest text that reads back as v, at most 24 characters, so 32 always suffice.
std::string plainToChars(double v)
{
    std::array<char, 32> text;
    const auto end = std::to_chars(text.data(), text.data() + text.size(), v).ptr;
    return std::string(text.data(), end);
}

// The values are made as an argument, before run() starts its loop, and so are not timed.
void BM_ToCharsShortest_Short(benchmark::State& s) { run(s, shortValues(), plainToChars); }
void BM_FormatGeneral_Short(benchmark::State& s)
{
    run(s, shortValues(), [](double v) { return Korvane::formatGeneral(v, RegionalSymbols::invariant()); });
}
void BM_FormatFixed5_Short(benchmark::State& s)
{
    run(s, shortValues(), [](double v) { return Korvane::formatFixed(v, 5, RegionalSymbols::invariant()); });
}
void BM_ToCharsShortest_Long(benchmark::State& s) { run(s, longValues(), plainToChars); }
void BM_FormatGeneral_Long(benchmark::State& s)
{
    run(s, longValues(), [](double v) { return Korvane::formatGeneral(v, RegionalSymbols::invariant()); });
}
void BM_FormatFixed5_Long(benchmark::State& s)
{
    run(s, longValues(), [](double v) { return Korvane::formatFixed(v, 5, RegionalSymbols::invariant()); });
}

// Shortest texts, so 1234.5 becomes "1234.5" with no padding zeros.
std::vector<std::string> texts(const std::vector<double>& values)
{
    std::vector<std::string> out;
    out.reserve(values.size());
    for (double v : values)
        out.push_back(plainToChars(v));
    return out;
}

void BM_FromChars_Short(benchmark::State& state)
{
    // The texts are ready before the loop, which leaves only the parsing to be timed.
    const auto lines = texts(shortValues());
    std::size_t i = 0;
    for (auto _ : state) {
        double v = 0;
        // A reference, so that no string copy is added to the time.
        const std::string& t = lines[i];
        std::from_chars(t.data(), t.data() + t.size(), v);
        // The result is only in v; without this the compiler could drop the parsing.
        benchmark::DoNotOptimize(v);
        i = (i + 1) % lines.size();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void BM_ParseNumber_Short(benchmark::State& state)
{
    const auto lines = texts(shortValues());
    std::size_t i = 0;
    for (auto _ : state) {
        // Walks the same texts in the same order as BM_FromChars_Short, so the two rates compare
        // directly.
        benchmark::DoNotOptimize(Korvane::parseNumber(lines[i], RegionalSymbols::invariant()));
        i = (i + 1) % lines.size();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

// Benchmarks run in the order registered here, which puts each plain baseline just before the
// functions compared with it.
BENCHMARK(BM_ToCharsShortest_Short);
BENCHMARK(BM_FormatGeneral_Short);
BENCHMARK(BM_FormatFixed5_Short);
BENCHMARK(BM_ToCharsShortest_Long);
BENCHMARK(BM_FormatGeneral_Long);
BENCHMARK(BM_FormatFixed5_Long);
BENCHMARK(BM_FromChars_Short);
BENCHMARK(BM_ParseNumber_Short);

} // namespace

BENCHMARK_MAIN();
