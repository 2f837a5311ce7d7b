/*
 * Replays the seed corpus named number_parse_fuzz as an ordinary GoogleTest case.
 */
#include "support/fuzz_corpus.h"

TEST(NumberParseFuzzTarget, RunsItsSeedCorpus)
{
    Korvane::testing::replayFuzzCorpus("number_parse_fuzz");
}
