/*
 * Checks how the first label is put together from an optional prefix and the progress text, while
 * the second shows its text unchanged.
 */
#include "sampler/disp_message.h"

#include <gtest/gtest.h>

namespace Korvane {
namespace {

TEST(DispMessage, JoinsPrefixAndProgressText)
{
    struct Case {
        const char* name; // nullptr: no SetMsg
        const char* text;
        const char* label1;
    };
    // SetMsg brings the ": " separator even with an empty name; the second blank belongs to the
    // text.
    const Case cases[] = {
        {nullptr, " 0/5", " 0/5"},
        {"", " 0/5", ":  0/5"},
        {"Main MCMC", " 1000/100000", "Main MCMC:  1000/100000"},
        {"Adaptive stage-12", " 0/10000", "Adaptive stage-12:  0/10000"},
    };
    for (const Case& c : cases) {
        DispMessage dmf;
        EXPECT_EQ(dmf.msg, "");
        if (c.name)
            dmf.SetMsg(c.name);
        dmf.ShowMessage(c.text, " ");
        EXPECT_EQ(dmf.label1Text(), c.label1);
        EXPECT_EQ(dmf.label2Text(), " ");
    }
}

} // namespace
} // namespace Korvane
