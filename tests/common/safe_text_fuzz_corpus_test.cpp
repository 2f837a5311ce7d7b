/*
 * Replays the seed corpus of safe_text_fuzz as an ordinary test.
 */
#include "support/fuzz_corpus.h"

TEST(SafeTextFuzzTarget, RunsItsSeedCorpus)
{
    Korvane::testing::replayFuzzCorpus("safe_text_fuzz");
}
