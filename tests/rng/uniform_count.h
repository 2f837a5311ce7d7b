#pragma once

#include "rng/rnp2to191.h"

#include <gtest/gtest.h>

namespace rnp2to191::testing {

// True when g has consumed exactly `count` uniforms since the seed.
inline ::testing::AssertionResult consumed(const RNP2to191& g, int count)
{
    RNP2to191 reference;
    for (int i = 0; i < count; ++i)
        reference.uni();
    for (int i = 0; i < 3; ++i)
        if (g.comp1[i] != reference.comp1[i] || g.comp2[i] != reference.comp2[i])
            return ::testing::AssertionFailure() << "state is not that after " << count << " uniforms";
    return ::testing::AssertionSuccess();
}

} // namespace rnp2to191::testing
