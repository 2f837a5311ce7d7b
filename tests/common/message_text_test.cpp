/*
 * Checks that fillMessage puts arguments in by number, in any order and repeatedly, turns %% into
 * % and keeps placeholders that have no argument.
 */
#include "common/message_text.h"

#include <gtest/gtest.h>

namespace Korvane {
namespace {

TEST(FillMessage, PutsEachTextWhereItsNumberStands)
{
    struct Case {
        const char* pattern;
        std::string expected;
    };
    const Case cases[] = {
        {"%1: line %2: \"%3\"", "d.txt: line 3: \"12a\""},
        {"%3 は %1 の %2 行目", "12a は d.txt の 3 行目"},
        {"100%% of %1", "100% of d.txt"},
        {"%4 and %0 and a trailing %", "%4 and %0 and a trailing %"},
        {"%1%1", "d.txtd.txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fillMessage(c.pattern, {"d.txt", "3", "12a"}), c.expected) << c.pattern;
}

TEST(FillMessage, LeavesPlaceholdersInTheArgumentsAlone)
{
    // The %2 brought in by the first argument is not filled again, which would give "x / x".
    EXPECT_EQ(fillMessage("%1 / %2", {"%2", "x"}), "%2 / x");
}

} // namespace
} // namespace Korvane
