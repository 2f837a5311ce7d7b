#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "support/test_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace Korvane::testing {

// Runs every input of a fuzz target's seed corpus through the target, as libFuzzer would,
// so that a build without clang checks the target's invariants too.
inline void replayFuzzCorpus(const std::string& target)
{
    const std::filesystem::path corpus =
        std::filesystem::path(KORVANE_SOURCE_DIR) / "fuzz" / "corpus" / target;
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        const std::string bytes = readBytes(entry.path().string());
        SCOPED_TRACE(entry.path().filename().string());
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        ++inputs;
    }
    EXPECT_GT(inputs, 0) << "no seed corpus in " << corpus;
}

} // namespace Korvane::testing
