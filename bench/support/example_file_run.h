#pragma once

#include "analysis/analysis_run.h"
#include "analysis/data_loader.h"
#include "analysis/report_writer.h"
#include "analysis/text_line_reader.h"
#include "support/private_temp_folder.h"

#include <string>
#include <vector>

namespace Korvane::bench {

// The observations of the example file and the analysis of them, its report written to a
// temporary file: what the summary's benchmarks measure on.
struct ExampleFileRun {
    std::vector<double> x;
    AnalysisResult analysis;
};

inline ExampleFileRun analyseExampleFile()
{
    TextLineReader reader(std::string(KORVANE_SOURCE_DIR) + "/examples/sample-data.txt");
    std::vector<double> x = loadObservations(reader).values;
    static const std::string path = benchTempFolder().newFile("report");
    ReportWriter out(path, RegionalSymbols::invariant());
    AnalysisResult a = runAnalysis("data.txt", x, out);
    out.close();
    return {std::move(x), std::move(a)};
}

} // namespace Korvane::bench
