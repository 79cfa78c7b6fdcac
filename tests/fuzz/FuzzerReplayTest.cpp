// Replays a fuzz target's seed corpus (and any crash files kept beside it)
// through the same function the fuzzer drives. KAVO_FUZZ_CORPUS names the
// corpus folder, relative to tests/.
#include "tests/common/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

TEST(FuzzerReplay, SeedCorpus)
{
    const std::filesystem::path corpus = kavo::test::sourcePath(KAVO_FUZZ_CORPUS);
    int replayed = 0;
    for (const auto &entry : std::filesystem::directory_iterator(corpus)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().string());
        EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0);
        ++replayed;
    }
    EXPECT_GT(replayed, 0);
}

} // namespace
