/*
 * Turns the arguments of korvane-batch into a CommandLine that says what to do, and builds the
 * help, usage error and version texts. parseCommandLine looks for a request for help or the
 * version first, then lets CLI11 store the option texts, and hands those to checkValues, which
 * converts the numbers, tests the combinations and completes the BatchOptions. Mistakes travel
 * back as message text, an empty string meaning success, and the action becomes run only when both
 * steps have passed. The texts are returned to the caller rather than printed here.
 */
#include "batch/batch_options.h"

#include "batch/question_options.h"
#include "common/message_text.h"
#include "common/version.h"
#include "graphs/picture_format.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <string_view>
#include <vector>

namespace Korvane::batch {

namespace {

// Accepts plain decimal digits and nothing else: from_chars skips no spaces and takes no plus
// sign, and a leading minus is refused here, so "-0" fails whatever the range. Text left over
// fails too: "12x" stops at the x, short of the end. A number outside low to high has already been
// stored in value when false is returned, so callers must not use value after a failure.
bool parseWhole(std::string_view digits, int low, int high, int& value)
{
    const char* end = digits.data() + digits.size();
    const auto [ptr, ec] = std::from_chars(digits.data(), end, value);
    return ec == std::errc() && ptr == end && !digits.empty() && digits[0] != '-' &&
           value >= low && value <= high;
}

bool parseSize(std::string_view text, int& width, int& height)
{
    // Splits at the first x: "1000x600" gives "1000" and "600". In "1000x600x2" the second piece
    // is "600x2", which parseWhole refuses, as it does an empty piece in "x600" or "1000x".
    const auto x = text.find('x');
    if (x == std::string_view::npos)
        return false;
    return parseWhole(text.substr(0, x), 1, 20000, width) &&
           parseWhole(text.substr(x + 1), 1, 20000, height);
}

// A name whose last part has a dot names its format by what follows it; one without names BMP.
bool namesAPictureFormat(std::string_view name)
{
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is kept.
    // Cutting off the folders matters for "out.d/mu", whose dot belongs to the folder: "mu" has no
    // ending and passes as a BMP.
    const std::string_view last = name.substr(name.find_last_of('/') + 1);
    return last.find('.') == std::string_view::npos || pictureFormatOfName(last).has_value();
}

// CLI11's words for the mistakes a user makes most, in the runner's own.
std::string explain(const CLI::ParseError& e)
{
    const std::string what = e.what();
    // The type of the exception picks the wording, while the arguments themselves can be had just
    // from the message text, after its first ": ". If that separator is not found, the whole
    // message stands in for them.
    if (dynamic_cast<const CLI::ExtrasError*>(&e)) {
        const auto colon = what.find(": ");
        const std::string extras = colon == std::string::npos ? what : what.substr(colon + 2);
        // A lone "-" is reported as an argument, not as an option, although it begins with a dash.
        return fillMessage(extras.starts_with("-") && extras != "-" ? translate("unknown option %1")
                                                                    : translate("unexpected argument %1"),
                           {extras});
    }
    // The text before the first colon is taken as the option's name. A message with "missing" in
    // it means that the value was left out; the other mismatches with a colon are told as a
    // repeated option.
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e)) {
        const auto colon = what.find(':');
        if (what.find("missing") != std::string::npos && colon != std::string::npos)
            return fillMessage(translate("%1 needs a value"), {what.substr(0, colon)});
        if (colon != std::string::npos)
            return fillMessage(translate("%1 may be given once"), {what.substr(0, colon)});
    }
    // Other parse errors, and messages without the expected colon, keep CLI11's own words.
    return what;
}

// Returns the message for the first mistake found, or an empty string when all is well, so the
// order of the checks decides which of several mistakes the user sees. It fills o on the way, so o
// may be half filled when a message comes back.
std::string checkValues(const CLI::App& app, BatchOptions& o, const std::vector<std::string>& files,
                        const std::string& size, const std::string& chains, const std::string& threads,
                        QuestionTexts& questions)
{
    for (const auto& [name, value] : {std::pair{"--mu-picture", &o.muPicture},
                                      std::pair{"--sgm-picture", &o.sgmPicture},
                                      std::pair{"--summary", &o.summaryFile},
                                      std::pair{"--draws", &o.drawsFile}}) {
        // The string is empty both when the option is absent and when it was given an empty text;
        // the count tells the two apart.
        if (app.count(name) > 0 && value->empty())
            return fillMessage(translate("%1 needs a file name, not an empty text"), {name});
    }
    for (const auto& [name, value] : {std::pair{"--mu-picture", &o.muPicture},
                                      std::pair{"--sgm-picture", &o.sgmPicture}}) {
        // An absent option passes here, since an empty name has no dot.
        if (!namesAPictureFormat(*value))
            return fillMessage(translate("%1 needs a name ending in .bmp, .png, .svg or .pdf (in any "
                                         "case), or no ending for a BMP, not \"%2\""),
                               {name, *value});
    }
    // An option given with an empty value is a mistake, never a wish for the default.
    if (app.count("--picture-size") > 0 && !parseSize(size, o.pictureWidth, o.pictureHeight))
        return fillMessage(translate("--picture-size needs WIDTHxHEIGHT in pixels, such as 1000x600, not \"%1\""),
                           {size});
    // Without the option the default of 1 stays in place, as parseWhole is not called.
    if (app.count("--chains") > 0 && !parseWhole(chains, 1, maxChains, o.chains))
        return fillMessage(translate("--chains needs a whole number from 1 to %1, not \"%2\""),
                           {std::to_string(maxChains), chains});
    // The default of 0, which stands for the CPUs available, cannot be asked for by number:
    // "--threads 0" is below the range and is refused.
    if (app.count("--threads") > 0 && !parseWhole(threads, 1, maxThreads, o.threads))
        return fillMessage(translate("--threads needs a whole number from 1 to %1, not \"%2\""),
                           {std::to_string(maxThreads), threads});
    if (o.summaryFile == "-" && o.drawsFile == "-")
        return translate("--summary and --draws cannot both go to standard output");
    // Both being "-" was refused just above, so at most one of them is "-" here and the message
    // can name it.
    if (o.table && (o.summaryFile == "-" || o.drawsFile == "-"))
        return fillMessage(translate("--table and %1 - cannot both go to standard output"),
                           {o.summaryFile == "-" ? "--summary" : "--draws"});
    // Presence is recorded apart from the text, so that an option given with an empty text still
    // differs from one left out.
    questions.hasReference = app.count("--reference") > 0;
    questions.hasRope = app.count("--rope") > 0;
    questions.hasLimits = app.count("--limits") > 0;
    if (std::string error = parseQuestions(questions, o.questions); !error.empty())
        return error;
    // CLI11 collects any number of file names into the vector, so the count is checked here,
    // before files[0] and files[1] are read.
    if (files.size() != 2)
        return translate("expected DATA_FILE and REPORT_FILE");
    if (files[0].empty() || files[1].empty())
        return files[0].empty() ? translate("DATA_FILE needs a file name, not an empty text")
                                : translate("REPORT_FILE needs a file name, not an empty text");
    o.dataFile = files[0];
    o.reportFile = files[1];
    return {};
}

} // namespace

std::string usageText()
{
    // Each option's description is a message of its own, so that a change of one leaves the
    // translations of the others as they are. A description's lines continue under its first.
    struct Option {
        const char* name;
        const char* description;
    };
    // The macro marks the texts for translation; the lookup itself is done by translate in the
    // loop below, when the help is built.
    static constexpr Option options[] = {
        {"--mu-picture FILE", KORVANE_NOOP_TRANSLATE("also save the graph of mu: SVG, PDF, PNG or BMP for a name\n"
                                                     "ending in \".svg\", \".pdf\", \".png\" or \".bmp\", BMP for\n"
                                                     "a name without an ending; no other ending is accepted")},
        {"--sgm-picture FILE", KORVANE_NOOP_TRANSLATE("also save the graph of sgm")},
        {"--picture-size WxH", KORVANE_NOOP_TRANSLATE("picture size in pixels (default 1000x600)")},
        {"--summary FILE", KORVANE_NOOP_TRANSLATE("also write a JSON summary with convergence diagnostics and\n"
                                                  "the exact posterior (\"-\": standard output)")},
        {"--draws FILE", KORVANE_NOOP_TRANSLATE("also write the main runs' draws as CSV (\"-\": standard output)")},
        {"--chains K", KORVANE_NOOP_TRANSLATE("K main runs (1 to 64, default 1) for the summary's R-hat and\n"
                                              "effective sample sizes and for --draws; the report and the\n"
                                              "graphs come from the first")},
        {"--reference C", KORVANE_NOOP_TRANSLATE("add to the summary the probabilities that mu lies below and\n"
                                                 "above C and the effect size (mu - C) / sgm")},
        {"--rope LO,HI", KORVANE_NOOP_TRANSLATE("add the probabilities that mu lies below, inside and above\n"
                                                "the region of practical equivalence [LO, HI], and a decision")},
        {"--limits LSL,USL", KORVANE_NOOP_TRANSLATE("add the fraction of the population outside the specification\n"
                                                    "limits and the indices Cpk and Cp (one limit may be left\n"
                                                    "empty: \"50,\" or \",55\")")},
        {"--table", KORVANE_NOOP_TRANSLATE("print the summary as a table on standard output, with or\n"
                                           "without --summary")},
        {"--threads N", KORVANE_NOOP_TRANSLATE("use at most N threads (default: as many as the CPUs this\n"
                                               "process may run on); the outputs are the same for any N")},
        {"--quiet", KORVANE_NOOP_TRANSLATE("no progress line on the terminal")},
        {"--version", KORVANE_NOOP_TRANSLATE("show the version")},
        {"--help", KORVANE_NOOP_TRANSLATE("show this text")},
        {"--", KORVANE_NOOP_TRANSLATE("end of the options: what follows are file names, even\n"
                                      "names that begin with \"-\"")},
    };
    // The longest names have 18 characters, 20 with the indent, which leaves a gap of three. A
    // name of more than 21 characters would be cut by the resize below, so a longer option needs a
    // wider column.
    constexpr std::size_t column = 23;
    std::string text = translate("Usage: korvane-batch [OPTIONS] [--] DATA_FILE REPORT_FILE\n");
    text += '\n';
    text += translate("Estimates the mean (mu) and standard deviation (sgm) of the observations in\n"
                      "DATA_FILE, writes the report to REPORT_FILE, and draws both posterior densities\n"
                      "once at their default kernel widths, as the desktop program does when both graph\n"
                      "windows are closed without a redraw.\n");
    text += '\n';
    for (const Option& option : options) {
        std::string line = "  " + std::string(option.name);
        line.resize(column, ' ');
        const std::string_view description = translate(option.description);
        std::size_t from = 0;
        // Prints one description line per pass. For "a\nb" the first pass writes the option's name
        // and "a", the second 23 spaces and "b". On the last line to is npos, and substr stops at
        // the end of the text.
        for (;;) {
            const std::size_t to = description.find('\n', from);
            text += line;
            text += description.substr(from, to - from);
            text += '\n';
            if (to == std::string_view::npos)
                break;
            from = to + 1;
            line.assign(column, ' ');
        }
    }
    text += '\n';
    text += translate("With --summary -, --draws - or --table, standard output holds that file or the\n"
                      "table alone and the \"... was saved.\" lines go to standard error. The report is\n"
                      "the same with and without these options.\n");
    text += '\n';
    text += translate("Exit status: 0 when every file was saved, 1 when the data or a file failed,\n"
                      "2 for wrong usage.\n");
    return text;
}

std::string usageErrorText(std::string_view error)
{
    return "korvane-batch: " + std::string(error) + "\n" +
           translate("Try 'korvane-batch --help' for more information.\n");
}

std::string versionText()
{
    return "korvane-batch " + std::string(version) + "\n";
}

CommandLine parseCommandLine(std::span<const std::string_view> args)
{
    // The action starts as usageError, so the early returns below need to set nothing but the
    // error.
    CommandLine result;
    // Asking for help or the version wins over any mistake beside it.
    const auto end = std::find(args.begin(), args.end(), "--");
    // The search stops at "--", so a file called "--help" can still be named after it. Before it,
    // the word counts even where an option's value would stand, as in "--summary --help".
    if (std::find(args.begin(), end, "--help") != end || std::find(args.begin(), end, "-h") != end) {
        result.action = CommandLine::Action::help;
        return result;
    }
    if (std::find(args.begin(), end, "--version") != end) {
        result.action = CommandLine::Action::version;
        return result;
    }

    // A reference into result: the options bound below write straight into what is returned.
    BatchOptions& o = result.options;
    CLI::App app("", "korvane-batch");
    // Called without a name, this removes CLI11's built-in help flag; help was dealt with above.
    app.set_help_flag();
    // These numbers are taken as text, so that checkValues can apply its strict parsing and quote
    // what was typed in its messages.
    std::string size;
    std::string chains;
    std::string threads;
    std::vector<std::string> files;
    app.add_option("--mu-picture", o.muPicture);
    app.add_option("--sgm-picture", o.sgmPicture);
    app.add_option("--picture-size", size);
    app.add_option("--summary", o.summaryFile);
    app.add_option("--draws", o.drawsFile);
    app.add_option("--chains", chains);
    app.add_option("--threads", threads);
    app.add_flag("--quiet", o.quiet);
    QuestionTexts questions;
    app.add_option("--reference", questions.reference);
    app.add_option("--rope", questions.rope);
    app.add_option("--limits", questions.limits);
    app.add_flag("--table", o.table);
    // A name without dashes makes this positional: it receives the arguments that belong to no
    // option.
    app.add_option("files", files);
    // CLI11 parses a vector of arguments from its end.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        result.error = explain(e);
        return result;
    }
    result.error = checkValues(app, o, files, size, chains, threads, questions);
    if (!result.error.empty())
        return result;
    result.action = CommandLine::Action::run;
    // Only the summary, its table and the draws use the further chains.
    if (app.count("--chains") > 0 && o.summaryFile.empty() && o.drawsFile.empty() && !o.table)
        result.warnings.push_back(translate("--chains adds main runs to the summary and the draws: without "
                                            "--summary, --draws or --table it has no effect"));
    return result;
}

} // namespace Korvane::batch
