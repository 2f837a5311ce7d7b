/*
 * Replays the seed corpus named loader_fuzz as an ordinary GoogleTest case.
 */
#include "support/fuzz_corpus.h"

TEST(LoaderFuzzTarget, RunsItsSeedCorpus)
{
    Korvane::testing::replayFuzzCorpus("loader_fuzz");
}
