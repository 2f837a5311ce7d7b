#include "tests/analysis/fuzz_corpus_test.h"

TEST(NumberParseFuzzTarget, RunsItsSeedCorpus)
{
    Korvane::testing::replayFuzzCorpus("number_parse_fuzz");
}
