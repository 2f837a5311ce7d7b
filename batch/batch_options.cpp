#include "batch/batch_options.h"

#include <charconv>
#include <vector>

namespace Korvane::batch {

namespace {

bool parseSize(std::string_view text, int& width, int& height)
{
    const auto x = text.find('x');
    if (x == std::string_view::npos)
        return false;
    const auto number = [](std::string_view digits, int& value) {
        const char* end = digits.data() + digits.size();
        const auto [ptr, ec] = std::from_chars(digits.data(), end, value);
        return ec == std::errc() && ptr == end && !digits.empty() && digits[0] != '-' &&
               value >= 1 && value <= 20000;
    };
    return number(text.substr(0, x), width) && number(text.substr(x + 1), height);
}

} // namespace

std::string usageText()
{
    return "Usage: korvane-batch [--mu-picture FILE] [--sgm-picture FILE] [--picture-size WxH]\n"
           "                     DATA_FILE REPORT_FILE\n"
           "\n"
           "Estimates the mean (mu) and standard deviation (sgm) of the observations in\n"
           "DATA_FILE, writes the report to REPORT_FILE, and draws both posterior densities\n"
           "once at their default kernel widths, as the desktop program does when both graph\n"
           "windows are closed without a redraw.\n"
           "\n"
           "  --mu-picture FILE    also save the graph of mu: SVG, PDF or PNG for a name ending\n"
           "                       in \".svg\", \".pdf\" or \".png\", else BMP\n"
           "  --sgm-picture FILE   also save the graph of sgm\n"
           "  --picture-size WxH   picture size in pixels (default 1000x600)\n"
           "  --help               show this text\n"
           "\n"
           "Exit status: 0 when the report was saved, 1 when the data or a file failed,\n"
           "2 for wrong usage.\n";
}

CommandLine parseCommandLine(std::span<const std::string_view> args)
{
    CommandLine result;
    std::vector<std::string_view> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--help" || arg == "-h") {
            result.action = CommandLine::Action::help;
            return result;
        }
        if (arg == "--mu-picture" || arg == "--sgm-picture" || arg == "--picture-size") {
            if (i + 1 == args.size()) {
                result.error = std::string(arg) + " needs a value";
                return result;
            }
            const std::string_view value = args[++i];
            if (arg == "--mu-picture") {
                result.options.muPicture = value;
            } else if (arg == "--sgm-picture") {
                result.options.sgmPicture = value;
            } else if (!parseSize(value, result.options.pictureWidth, result.options.pictureHeight)) {
                result.error = "--picture-size needs WIDTHxHEIGHT in pixels, such as 1000x600, not \"" +
                               std::string(value) + "\"";
                return result;
            }
        } else if (arg.starts_with("-") && arg != "-") {
            result.error = "unknown option " + std::string(arg);
            return result;
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 2) {
        result.error = "expected DATA_FILE and REPORT_FILE";
        return result;
    }
    result.options.dataFile = positional[0];
    result.options.reportFile = positional[1];
    result.action = CommandLine::Action::run;
    return result;
}

} // namespace Korvane::batch
