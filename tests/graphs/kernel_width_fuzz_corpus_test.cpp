/*
 * Replays the kernel width fuzz target's seed corpus as a test.
 */
#include "support/fuzz_corpus.h"

TEST(KernelWidthFuzzTarget, RunsItsSeedCorpus)
{
    Korvane::testing::replayFuzzCorpus("kernel_width_fuzz");
}
