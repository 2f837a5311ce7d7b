// The whole analysis run, from loaded observations to the posterior quantiles.
#include "analysis/analysis_run.h"
#include "analysis/data_loader.h"
#include "analysis/report_writer.h"
#include "analysis/text_line_reader.h"
#include "rng/rnp2to191.h"
#include "support/private_temp_folder.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// The name is made at the first call and then kept, so every pass of every benchmark writes to the
// same report file.
const std::string& reportFile()
{
    static const std::string path = Korvane::bench::benchTempFolder().newFile("report");
    return path;
}

void runOnce(benchmark::State& state, const std::vector<double>& x)
{
    // Opening the report and closing it are inside the loop, so their file work counts towards the
    // measured time.
    for (auto _ : state) {
        Korvane::ReportWriter out(reportFile(), Korvane::RegionalSymbols::invariant());
        Korvane::runAnalysis("data.txt", x, out);
        out.close();
    }
    state.counters["observations"] = static_cast<double>(x.size());
}

void BM_AnalysisOfTheExampleFile(benchmark::State& state)
{
    // The file is read before the timed loop starts, so loading is not part of the result.
    Korvane::TextLineReader reader(std::string(KORVANE_SOURCE_DIR) + "/examples/sample-data.txt");
    runOnce(state, Korvane::loadObservations(reader).values);
}
BENCHMARK(BM_AnalysisOfTheExampleFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AnalysisOf100000Observations(benchmark::State& state)
{
    // Drawing the 100000 values also happens outside the timing; all passes then analyse the same
    // data.
    rnp2to191::RNP2to191 rn;
    std::vector<double> x(100000);
    for (double& v : x)
        v = rn.normalMS(25.0, 4.0);
    runOnce(state, x);
}
BENCHMARK(BM_AnalysisOf100000Observations)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
