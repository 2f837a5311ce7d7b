/*
 * Checks parseCommandLine from the outside: each test hands it a vector of arguments, without a
 * program name, and compares the CommandLine that comes back. The action is looked at first,
 * because the options count only when it is run; a usage error has to carry an error text instead,
 * and a run may carry warnings. Most tests are tables walked by one loop, so a new rule of the
 * command line usually means one more row. The rows share no state and may stand in any order.
 */
#include "batch/batch_options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <vector>

namespace Korvane::batch {
namespace {

using Action = CommandLine::Action;

// The arguments mix options and files on purpose: files are told apart by their order alone, the
// first being the data and the second the report, wherever options stand between them.
TEST(BatchCommandLine, ReadsFilesAndOptions)
{
    const std::vector<std::string_view> args{"--picture-size", "640x480", "--mu-picture", "mu.png",
                                             "data.txt", "--sgm-picture", "s.bmp", "out.txt"};
    const CommandLine c = parseCommandLine(args);
    // ASSERT ends the test here, as comparing the options of a refused command line would only add
    // noise; the streamed error tells why it was refused.
    ASSERT_EQ(c.action, Action::run) << c.error;
    EXPECT_EQ(c.options.dataFile, "data.txt");
    EXPECT_EQ(c.options.reportFile, "out.txt");
    EXPECT_EQ(c.options.muPicture, "mu.png");
    EXPECT_EQ(c.options.sgmPicture, "s.bmp");
    EXPECT_EQ(c.options.pictureWidth, 640);
    EXPECT_EQ(c.options.pictureHeight, 480);

    // Two bare names leave every option at its default.
    const CommandLine defaults = parseCommandLine(std::vector<std::string_view>{"d", "r"});
    ASSERT_EQ(defaults.action, Action::run);
    EXPECT_EQ(defaults.options.pictureWidth, 1000);
    EXPECT_EQ(defaults.options.pictureHeight, 600);
    EXPECT_TRUE(defaults.options.muPicture.empty());
    EXPECT_EQ(defaults.options.chains, 1);
    // 0 stands for "not given": RefusesWrongUsage shows that a user cannot ask for 0 threads.
    EXPECT_EQ(defaults.options.threads, 0);
    EXPECT_FALSE(defaults.options.quiet);
    EXPECT_TRUE(defaults.options.summaryFile.empty());
    EXPECT_TRUE(defaults.options.drawsFile.empty());

    // 64 chains and 1024 threads are the largest values taken; RefusesWrongUsage has 65 and 1025
    // as the first ones refused. The lone "-" is the value of --summary, not an option of its own.
    const std::vector<std::string_view> summary{"--summary", "-", "--chains", "64", "--draws",
                                                "d.csv", "--quiet", "--threads", "1024",
                                                "--", "-data", "--help"};
    const CommandLine s = parseCommandLine(summary);
    ASSERT_EQ(s.action, Action::run) << s.error;
    EXPECT_EQ(s.options.summaryFile, "-");
    EXPECT_EQ(s.options.drawsFile, "d.csv");
    EXPECT_EQ(s.options.chains, 64);
    EXPECT_EQ(s.options.threads, 1024);
    EXPECT_TRUE(s.options.quiet);
    // After "--" every argument is a file, even one that looks like an option.
    EXPECT_EQ(s.options.dataFile, "-data");
    // Were "--help" still read as an option here, the action would be help and the test would have
    // ended at the ASSERT above.
    EXPECT_EQ(s.options.reportFile, "--help");
}

// The files come back exactly as typed, leading dashes included, and an option read before the
// "--" keeps its value.
TEST(BatchCommandLine, DoubleDashEndsTheOptions)
{
    struct Case {
        std::vector<std::string_view> args;
        std::string_view data;
        std::string_view report;
        std::string_view muPicture;
    };
    // Only the first "--" ends the options: in the second row the later one is itself the report's
    // name. The third row shows that an option takes the next argument as its value even when that
    // begins with a dash, so "-m.bmp" is the picture.
    const Case cases[] = {
        {{"--", "-x.txt", "r.txt"}, "-x.txt", "r.txt", ""},
        {{"--", "--help", "--"}, "--help", "--", ""},
        {{"--mu-picture", "-m.bmp", "--", "d", "-r"}, "d", "-r", "-m.bmp"},
        {{"d", "--", "--mu-picture"}, "d", "--mu-picture", ""},
    };
    for (const Case& c : cases) {
        const CommandLine result = parseCommandLine(c.args);
        ASSERT_EQ(result.action, Action::run) << result.error;
        EXPECT_EQ(result.options.dataFile, c.data);
        EXPECT_EQ(result.options.reportFile, c.report);
        EXPECT_EQ(result.options.muPicture, c.muPicture);
    }
    // "--" changes how the names are read, not how many are allowed: three files are still one too
    // many.
    EXPECT_EQ(parseCommandLine(std::vector<std::string_view>{"--", "a", "b", "c"}).action,
              Action::usageError);
    // The same name that was accepted after "--" is refused without it.
    EXPECT_EQ(parseCommandLine(std::vector<std::string_view>{"-x.txt", "r.txt"}).action,
              Action::usageError);
}

// Not every row is a refusal: help, version and run rows mark where a refusal must stop.
TEST(BatchCommandLine, RefusesWrongUsage)
{
    struct Case {
        std::vector<std::string_view> args;
        Action action;
    };
    // Help and version win over a wrong argument on either side of them, as the two rows pairing
    // --version with --bogus show, but after "--" they are mere names. A repeated option is
    // refused rather than overwritten. A rope needs its low end below its high end, so "1,1" fails
    // as "5,3" does; limits need at least one end, so "," fails. Only one thing may go to standard
    // output, be it the summary, the draws or the table.
    const Case cases[] = {
        {{}, Action::usageError},
        {{"only-one"}, Action::usageError},
        {{"a", "b", "c"}, Action::usageError},
        {{"--bogus", "a", "b"}, Action::usageError},
        {{"a", "b", "--mu-picture"}, Action::usageError},
        {{"--picture-size", "0x600", "a", "b"}, Action::usageError},
        {{"--picture-size", "800", "a", "b"}, Action::usageError},
        {{"--picture-size", "-5x3", "a", "b"}, Action::usageError},
        {{"--picture-size", "8x6x", "a", "b"}, Action::usageError},
        {{"a", "--help", "b"}, Action::help},
        {{"a", "--version", "b"}, Action::version},
        {{"--version", "--bogus"}, Action::version},
        {{"--chains", "0", "a", "b"}, Action::usageError},
        {{"--chains", "65", "a", "b"}, Action::usageError},
        {{"--chains", "+3", "a", "b"}, Action::usageError},
        {{"--chains", "3x", "a", "b"}, Action::usageError},
        {{"--threads", "0", "a", "b"}, Action::usageError},
        {{"--threads", "1025", "a", "b"}, Action::usageError},
        {{"--threads", "", "a", "b"}, Action::usageError},
        {{"--threads", "2", "--threads", "3", "a", "b"}, Action::usageError},
        {{"--threads", "1", "a", "b"}, Action::run},
        {{"--summary", "-", "--draws", "-", "a", "b"}, Action::usageError},
        {{"--summary", "", "a", "b"}, Action::usageError},
        {{"--chains", "", "a", "b"}, Action::usageError}, // empty values are no defaults
        {{"--picture-size", "", "a", "b"}, Action::usageError},
        {{"--picture-size=", "--chains=", "a", "b"}, Action::usageError},
        {{"--draws", "x", "--draws", "y", "a", "b"}, Action::usageError},
        {{"--bogus", "--version"}, Action::version},
        {{"--version", "a", "b", "c"}, Action::version},
        {{"--", "--version", "b"}, Action::run},
        // A picture's name ends in one of the four endings, in any case, or in none.
        {{"--mu-picture", "m.jpg", "a", "b"}, Action::usageError},
        {{"--sgm-picture", "s.bmp.txt", "a", "b"}, Action::usageError},
        {{"--mu-picture", "m.", "a", "b"}, Action::usageError},
        {{"--mu-picture", ".jpg", "a", "b"}, Action::usageError},
        {{"--mu-picture", "M.PNG", "--sgm-picture", "s.Svg", "a", "b"}, Action::run},
        {{"--mu-picture", "m.pdf", "--sgm-picture", "s.bmp", "a", "b"}, Action::run},
        {{"--mu-picture", "pictures.d/mu", "--sgm-picture", "/dev/null", "a", "b"}, Action::run},
        {{"--rope", "5,3", "a", "b"}, Action::usageError},
        {{"--rope", "1,1", "a", "b"}, Action::usageError},
        {{"--rope", "1", "a", "b"}, Action::usageError},
        {{"--rope", "1,2,3", "a", "b"}, Action::usageError},
        {{"--limits", ",", "a", "b"}, Action::usageError},
        {{"--limits", "5,5", "a", "b"}, Action::usageError},
        {{"--limits", "x,5", "a", "b"}, Action::usageError},
        {{"--reference", "abc", "a", "b"}, Action::usageError},
        {{"--reference", "nan", "a", "b"}, Action::usageError},
        {{"--reference", "-inf", "a", "b"}, Action::usageError},
        {{"--reference", "1e999", "a", "b"}, Action::usageError},
        {{"--reference", " 5", "a", "b"}, Action::usageError},
        {{"--reference", "", "a", "b"}, Action::usageError},
        {{"--rope", "0,nan", "a", "b"}, Action::usageError},
        {{"--table", "--summary", "-", "a", "b"}, Action::usageError},
        {{"--draws", "-", "--table", "a", "b"}, Action::usageError},
    };
    for (const Case& c : cases) {
        const CommandLine result = parseCommandLine(c.args);
        // The first row has no arguments at all, so args[0] may be read only after the check for
        // empty.
        EXPECT_EQ(result.action, c.action) << (c.args.empty() ? "" : c.args[0]);
        // Holds both ways: a usage error must explain itself, and help, version and run must leave
        // the error empty.
        EXPECT_EQ(result.error.empty(), c.action != Action::usageError);
    }
}

// A warning does not stop the run: every row still has the action run.
TEST(BatchCommandLine, WarnsOfChainsThatNothingUses)
{
    struct Case {
        std::vector<std::string_view> args;
        bool warns;
    };
    // "--chains=1" warns although 1 is the default, so what counts is that the option was given.
    // Any one of summary, draws or table makes use of the chains, before or after them on the
    // line.
    const Case cases[] = {
        {{"--chains", "4"}, true},
        {{"--chains=1", "--quiet"}, true},
        {{"--chains", "4", "--summary", "s.json"}, false},
        {{"--draws", "-", "--chains", "2"}, false},
        {{"--table", "--chains", "64"}, false},
        {{"--mu-picture", "m.png"}, false},
    };
    for (const Case& c : cases) {
        // The row is const, so the two file names that each run needs are added to a copy.
        std::vector<std::string_view> args = c.args;
        args.insert(args.end(), {"d", "r"});
        const CommandLine result = parseCommandLine(args);
        ASSERT_EQ(result.action, Action::run) << c.args[0] << ": " << result.error;
        // ASSERT, because warnings[0] below may be read only when there is one.
        ASSERT_EQ(result.warnings.size(), c.warns ? 1u : 0u) << c.args[0];
        if (c.warns) {
            EXPECT_TRUE(result.warnings[0].starts_with("--chains ")) << result.warnings[0];
        }
    }
}

// Follows the numbers of --reference, --rope and --limits into the options, where what was not
// asked stays an empty optional.
TEST(BatchCommandLine, ReadsTheQuestionsOfTheSummary)
{
    struct Case {
        std::vector<std::string_view> args;
        std::optional<double> reference;
        std::optional<double> ropeLow, ropeHigh;
        std::optional<double> lower, upper;
        // Kept apart from the two bounds, since either of them may be empty while limits were
        // given: "-0.5," has no upper one.
        bool hasLimits;
    };
    // Values may start with a minus sign and still belong to the option before them. "+1e3" is
    // read as 1000 here, although --chains refuses "+3".
    const Case cases[] = {
        {{"--reference", "-3", "--rope", "-1,1", "--limits", "0,100"}, -3.0, -1.0, 1.0, 0.0, 100.0, true},
        {{"--reference=+1e3", "--limits", "-0.5,"}, 1000.0, {}, {}, -0.5, {}, true},
        {{"--limits", ",55", "--table"}, {}, {}, {}, {}, 55.0, true},
        {{"--rope", "52,52.5"}, {}, 52.0, 52.5, {}, {}, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string_view> args = c.args;
        args.insert(args.end(), {"d", "r"});
        const CommandLine result = parseCommandLine(args);
        ASSERT_EQ(result.action, Action::run) << c.args[0] << ": " << result.error;
        const PosteriorQuestions& q = result.options.questions;
        // Compares the optionals themselves: two empty ones are equal, and an empty one never
        // equals a number.
        EXPECT_EQ(q.reference, c.reference) << c.args[0];
        // ropeLow alone tells whether a rope is expected, so a row must set both ends or neither.
        EXPECT_EQ(q.rope.has_value(), c.ropeLow.has_value()) << c.args[0];
        if (q.rope) {
            EXPECT_EQ(q.rope->low, *c.ropeLow);
            EXPECT_EQ(q.rope->high, *c.ropeHigh);
        }
        // ASSERT keeps the bounds from being compared when the limits are there against
        // expectation, or missing.
        ASSERT_EQ(q.limits.has_value(), c.hasLimits) << c.args[0];
        if (q.limits) {
            EXPECT_EQ(q.limits->lower, c.lower) << c.args[0];
            EXPECT_EQ(q.limits->upper, c.upper) << c.args[0];
        }
    }
    EXPECT_TRUE(parseCommandLine(std::vector<std::string_view>{"--table", "d", "r"}).options.table);
}

} // namespace
} // namespace Korvane::batch
