#include "batch/batch_options.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace Korvane::batch {
namespace {

using Action = CommandLine::Action;

TEST(BatchCommandLine, ReadsFilesAndOptions)
{
    const std::vector<std::string_view> args{"--picture-size", "640x480", "--mu-picture", "mu.png",
                                             "data.txt", "--sgm-picture", "s.bmp", "out.txt"};
    const CommandLine c = parseCommandLine(args);
    ASSERT_EQ(c.action, Action::run) << c.error;
    EXPECT_EQ(c.options.dataFile, "data.txt");
    EXPECT_EQ(c.options.reportFile, "out.txt");
    EXPECT_EQ(c.options.muPicture, "mu.png");
    EXPECT_EQ(c.options.sgmPicture, "s.bmp");
    EXPECT_EQ(c.options.pictureWidth, 640);
    EXPECT_EQ(c.options.pictureHeight, 480);

    const CommandLine defaults = parseCommandLine(std::vector<std::string_view>{"d", "r"});
    ASSERT_EQ(defaults.action, Action::run);
    EXPECT_EQ(defaults.options.pictureWidth, 1000);
    EXPECT_EQ(defaults.options.pictureHeight, 600);
    EXPECT_TRUE(defaults.options.muPicture.empty());
}

TEST(BatchCommandLine, DoubleDashEndsTheOptions)
{
    struct Case {
        std::vector<std::string_view> args;
        std::string_view data;
        std::string_view report;
        std::string_view muPicture;
    };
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
    EXPECT_EQ(parseCommandLine(std::vector<std::string_view>{"--", "a", "b", "c"}).action,
              Action::usageError);
    EXPECT_EQ(parseCommandLine(std::vector<std::string_view>{"-x.txt", "r.txt"}).action,
              Action::usageError);
}

TEST(BatchCommandLine, RefusesWrongUsage)
{
    struct Case {
        std::vector<std::string_view> args;
        Action action;
    };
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
    };
    for (const Case& c : cases) {
        const CommandLine result = parseCommandLine(c.args);
        EXPECT_EQ(result.action, c.action) << (c.args.empty() ? "" : c.args[0]);
        EXPECT_EQ(result.error.empty(), c.action != Action::usageError);
    }
}

} // namespace
} // namespace Korvane::batch
