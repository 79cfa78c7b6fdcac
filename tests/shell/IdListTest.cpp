/*
 * Tests the item id list helpers on byte buffers built by makeList. Each id is a little-endian
 * 16-bit count, which includes its own two bytes, followed by its payload, and a zero count ends
 * the list. Lists returned by the allocating helpers are released with FreeIdList, and one test
 * checks that the shell's live block count returns to its starting value.
 */
#include "platform/shellns/Malloc.h"
#include "shell/IdList.h"

#include <gtest/gtest.h>
#include <vector>

using namespace kavo::shell;

namespace {

// A list from item payloads: each id is cb (2 bytes) + payload.
std::vector<uint8_t> makeList(const std::vector<std::vector<uint8_t>> &items)
{
    std::vector<uint8_t> bytes;
    for (const auto &payload : items) {
        // Example: the payload {1,2,3} gives cb 5, stored as the bytes 5, 0.
        uint16_t cb = static_cast<uint16_t>(payload.size() + 2);
        bytes.push_back(cb & 0xFF);
        bytes.push_back(cb >> 8);
        bytes.insert(bytes.end(), payload.begin(), payload.end());
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

} // namespace

TEST(IdList, SizesCountEveryIdAndTheTerminator)
{
    // A null list has size 0, not the 2 bytes of a terminator.
    EXPECT_EQ(IdListSize(nullptr), 0u);
    auto empty = makeList({});
    EXPECT_EQ(IdListSize(empty.data()), 2u);
    auto two = makeList({{1, 2, 3}, {4}});
    // Worked sum: {1,2,3} takes 5 bytes, {4} takes 3 and the terminator 2, for 10 in all.
    EXPECT_EQ(IdListSize(two.data()), 5u + 3u + 2u);
}

TEST(IdList, AllocatesZeroFilledBlocks)
{
    long before = kavo::shellns::ShellLiveBlocks();
    IdList list = AllocIdList(16);
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(list[i], 0);
    FreeIdList(list);
    EXPECT_EQ(kavo::shellns::ShellLiveBlocks(), before);
}

TEST(IdList, ConcatKeepsTheSecondTerminatorOnly)
{
    auto first = makeList({{0xA1}, {0xA2, 0xA3}});
    auto second = makeList({{0xB1, 0xB2}});
    IdList joined = ConcatIdLists(first.data(), second.data());
    auto expected = makeList({{0xA1}, {0xA2, 0xA3}, {0xB1, 0xB2}});
    ASSERT_EQ(IdListSize(joined), expected.size());
    EXPECT_EQ(std::vector<uint8_t>(joined, joined + expected.size()), expected);
    FreeIdList(joined);

    // With a null first list the result is a copy of the second list.
    IdList copy = ConcatIdLists(nullptr, second.data());
    ASSERT_EQ(IdListSize(copy), second.size());
    EXPECT_EQ(std::vector<uint8_t>(copy, copy + second.size()), second);
    FreeIdList(copy);
}

TEST(IdList, NextAndCopyFirstWalkOneIdAtATime)
{
    auto list = makeList({{7, 7, 7}, {8}});
    ConstIdList second = NextItemId(list.data());
    // The first id is 5 bytes long, so the next one starts at offset 5; the second is 3 bytes,
    // which ends at offset 8 on the terminator.
    ASSERT_EQ(second, list.data() + 5);
    ConstIdList end = NextItemId(second);
    ASSERT_EQ(end, list.data() + 8);
    EXPECT_EQ(NextItemId(end), nullptr);  // at the terminator

    IdList first = CopyFirstItemId(list.data());
    auto expected = makeList({{7, 7, 7}});
    // The copy holds the 5-byte id plus a 2-byte terminator, 7 bytes in all.
    EXPECT_EQ(std::vector<uint8_t>(first, first + 7), expected);
    FreeIdList(first);
}
