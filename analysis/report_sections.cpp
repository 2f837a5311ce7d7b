/*
 * Turns the results of an analysis into the fixed lines of the report and passes them one by one
 * to the ReportWriter. Floating-point values are formatted with the writer's own symbols, so one
 * report never mixes separators. The functions keep no state: the order of the sections is the
 * order of the calls, and errors thrown by the writer pass through. Apart from the header, which
 * ends with an empty line, each section begins with one.
 */
#include "analysis/report_sections.h"

#include "analysis/number_format.h"
#include "common/safe_text.h"

#include <string>

namespace Korvane::report {

namespace {

std::string general(const ReportWriter& out, double value)
{
    return formatGeneral(value, out.symbols());
}

std::string f5(const ReportWriter& out, double value)
{
    return formatFixed(value, 5, out.symbols());
}

// A std::string_view has no operator+ with strings here, hence the two appends into memory
// reserved once.
std::string joined(std::string_view a, std::string_view b)
{
    std::string text;
    text.reserve(a.size() + b.size());
    return text.append(a).append(b);
}

} // namespace

void writeHeader(ReportWriter& out, std::string_view dataPath)
{
    // A name may hold any byte but "/" and NUL: it must never add a line to the report.
    out.writeLine(joined("Data file...", safeText(dataPath)));
    out.writeEmptyLine();
}

void writeCount(ReportWriter& out, int n)
{
    out.writeEmptyLine();
    out.writeLine("Number of data = " + formatInt(n));
}

void writeData(ReportWriter& out, std::span<const double> x)
{
    out.writeEmptyLine();
    out.writeLine("Data...");
    std::string line;
    for (std::size_t i = 0; i < x.size(); ++i) {
        // Numbering starts at 1, so x[0] is written as "1: ". The index is not padded, so the
        // values move one column to the right at 10, 100 and so on. An empty span leaves just the
        // heading.
        line = formatInt(static_cast<std::int64_t>(i) + 1);
        line += ": ";
        line += alignRight(general(out, x[i]), 10);
        out.writeLine(line);
    }
}

void writeStatistics(ReportWriter& out, double mean, double sd)
{
    out.writeEmptyLine();
    out.writeLine("Mean = " + f5(out, mean) + "     sd = " + f5(out, sd));
}

void writeStageBlock(ReportWriter& out, double startMean, double startSD, double rateMu,
                     double rateSgm, int ck)
{
    out.writeEmptyLine();
    out.writeLine("InitMean = " + general(out, startMean) + "   InitSD = " + general(out, startSD));
    out.writeLine("r_acpt_mean = " + f5(out, rateMu) + "   r_accpt_sd = " + f5(out, rateSgm));
    out.writeLine("n_param = " + formatInt(ck));
}

// A section that follows adds its own empty line, so two of them separate it from this heading.
void writeMainRunHeading(ReportWriter& out)
{
    out.writeEmptyLine();
    out.writeLine("Main MCMC starts.");
    out.writeEmptyLine();
}

void writePosteriorMeans(ReportWriter& out, double meanMu, double meanSgm, double rateMu,
                         double rateSgm)
{
    out.writeEmptyLine();
    out.writeLine("Mean(mu) = " + general(out, meanMu) + "   Mean(sgm) = " + general(out, meanSgm));
    out.writeLine("r_acpt_mean = " + f5(out, rateMu) + "   r_accpt_sd = " + f5(out, rateSgm));
}

void writeQuantiles(ReportWriter& out, std::string_view parameter, double q1, double median,
                    double q3, double lower, double upper)
{
    // The copy is needed for the concatenations below. The name goes into the lines unchecked, so
    // it must hold no line break.
    const std::string p(parameter);
    out.writeEmptyLine();
    out.writeLine("Q1(" + p + ") = " + f5(out, q1) + "   Med(" + p + ") = " + f5(out, median) +
                  "   Q3(" + p + ") = " + f5(out, q3));
    // The ", " between the bounds does not depend on the symbols. With a decimal comma, 1.5 and
    // 2.5 give "[1,50000, 2,50000]", where only the blank tells the bounds apart.
    out.writeLine("95% Credible Interval(" + p + ") = [" + f5(out, lower) + ", " +
                  f5(out, upper) + "]");
}

void writeGraphBlock(ReportWriter& out, std::string_view parameter, double kernelWidth,
                     double mode)
{
    const std::string p(parameter);
    out.writeEmptyLine();
    out.writeLine("k_w(" + p + ") = " + general(out, kernelWidth));
    out.writeLine("Mod(" + p + ") = " + f5(out, mode));
}

// This writes the message and no more; stopping the run and publishing the report are left to the
// caller.
void writeTuningStopped(ReportWriter& out, int stages)
{
    out.writeEmptyLine();
    out.writeLine("Tuning did not converge after " + formatInt(stages) +
                  " stages; analysis stopped.");
}

} // namespace Korvane::report
