#include "tests/analysis/fuzz_corpus_test.h"

TEST(LoaderFuzzTarget, RunsItsSeedCorpus)
{
    Korvane::testing::replayFuzzCorpus("loader_fuzz");
}
