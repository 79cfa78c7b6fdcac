// The control blocks and the member record keep their classic layout with
// 4-byte pointers, and the host layouts widen only the pointer fields.
#include "engine/EngineContract.h"

#include <gtest/gtest.h>

#include <cstddef>

using namespace kavo::engine;

namespace {

TEST(Contract, UnzipBlockWithFourBytePointers)
{
    // Every pointer in the classic unzip block counts as 4 bytes. Adding up the fields gives 142
    // bytes with no padding anywhere.
    EXPECT_EQ(sizeof(UnzipBlock32), 142u);
    // Each pair holds the actual offset and the expected one. subOptions at 108 is two bytes wide,
    // so reserved1 starts at 110 and renameCallback at 118. These offsets are not 4-aligned, and
    // only a packed layout produces them.
    const std::pair<size_t, size_t> offsets[] = {
        {offsetof(UnzipBlock32, structSize), 0},          {offsetof(UnzipBlock32, action), 4},
        {offsetof(UnzipBlock32, lpszZipFile), 8},         {offsetof(UnzipBlock32, lpItemInfo), 12},
        {offsetof(UnzipBlock32, lpszFileSpec), 16},       {offsetof(UnzipBlock32, index), 20},
        {offsetof(UnzipBlock32, lpszDestination), 24},    {offsetof(UnzipBlock32, freshenFlag), 28},
        {offsetof(UnzipBlock32, updateFlag), 32},         {offsetof(UnzipBlock32, overWriteFlag), 36},
        {offsetof(UnzipBlock32, quietFlag), 40},          {offsetof(UnzipBlock32, testFlag), 44},
        {offsetof(UnzipBlock32, noDirectoryNamesFlag), 48}, {offsetof(UnzipBlock32, recurseFlag), 52},
        {offsetof(UnzipBlock32, noDirectoryItemsFlag), 56}, {offsetof(UnzipBlock32, minorCallback), 60},
        {offsetof(UnzipBlock32, minorUserData), 64},      {offsetof(UnzipBlock32, majorCallback), 68},
        {offsetof(UnzipBlock32, majorUserData), 72},      {offsetof(UnzipBlock32, returnCount), 76},
        {offsetof(UnzipBlock32, lpszReturnString), 80},   {offsetof(UnzipBlock32, diagnosticFlag), 84},
        {offsetof(UnzipBlock32, lf2crlfFlag), 88},        {offsetof(UnzipBlock32, decryptFlag), 92},
        {offsetof(UnzipBlock32, lpszDecryptCode), 96},    {offsetof(UnzipBlock32, messageCallback), 100},
        {offsetof(UnzipBlock32, messageUserData), 104},   {offsetof(UnzipBlock32, subOptions), 108},
        {offsetof(UnzipBlock32, reserved1), 110},         {offsetof(UnzipBlock32, renameCallback), 118},
        {offsetof(UnzipBlock32, renameUserData), 122},    {offsetof(UnzipBlock32, lpszExtProgTitle), 126},
        {offsetof(UnzipBlock32, reserved2), 130},
    };
    // The structured binding compares each pair in turn, and a failure prints both numbers.
    for (const auto &[got, want] : offsets)
        EXPECT_EQ(got, want);
}

TEST(Contract, ZipBlockWithFourBytePointers)
{
    // The classic zip block comes to 188 bytes. The two 2-byte words, multiVolControl at 156 and
    // subOptions at 158, put reserved1 at 160, which runs 8 bytes to renameCallback at 168.
    EXPECT_EQ(sizeof(ZipBlock32), 188u);
    const std::pair<size_t, size_t> offsets[] = {
        {offsetof(ZipBlock32, structSize), 0},           {offsetof(ZipBlock32, action), 4},
        {offsetof(ZipBlock32, lpszZipFile), 8},          {offsetof(ZipBlock32, lpszItemList), 12},
        {offsetof(ZipBlock32, majorCallback), 16},       {offsetof(ZipBlock32, majorUserData), 20},
        {offsetof(ZipBlock32, minorCallback), 24},       {offsetof(ZipBlock32, minorUserData), 28},
        {offsetof(ZipBlock32, dosifyFlag), 32},          {offsetof(ZipBlock32, recurseFlag), 36},
        {offsetof(ZipBlock32, compFactor), 40},          {offsetof(ZipBlock32, quietFlag), 44},
        {offsetof(ZipBlock32, pathForTempFlag), 48},     {offsetof(ZipBlock32, lpszTempPath), 52},
        {offsetof(ZipBlock32, fixFlag), 56},             {offsetof(ZipBlock32, fixHarderFlag), 60},
        {offsetof(ZipBlock32, includeVolumeFlag), 64},   {offsetof(ZipBlock32, deleteOriginalFlag), 68},
        {offsetof(ZipBlock32, growExistingFlag), 72},    {offsetof(ZipBlock32, noDirectoryNamesFlag), 76},
        {offsetof(ZipBlock32, convertLFtoCRLFFlag), 80}, {offsetof(ZipBlock32, addCommentFlag), 84},
        {offsetof(ZipBlock32, lpszComment), 88},         {offsetof(ZipBlock32, afterDateFlag), 92},
        {offsetof(ZipBlock32, lpszDate), 96},            {offsetof(ZipBlock32, oldAsLatestFlag), 100},
        {offsetof(ZipBlock32, includeOnlyFollowingFlag), 104}, {offsetof(ZipBlock32, lpszIncludeFollowing), 108},
        {offsetof(ZipBlock32, excludeFollowingFlag), 112}, {offsetof(ZipBlock32, lpszExcludeFollowing), 116},
        {offsetof(ZipBlock32, noDirectoryEntriesFlag), 120}, {offsetof(ZipBlock32, includeSysHiddenFlag), 124},
        {offsetof(ZipBlock32, dontCompressTheseSuffixesFlag), 128}, {offsetof(ZipBlock32, lpszStoreSuffixes), 132},
        {offsetof(ZipBlock32, diagnosticFlag), 136},     {offsetof(ZipBlock32, encryptFlag), 140},
        {offsetof(ZipBlock32, lpszEncryptCode), 144},    {offsetof(ZipBlock32, messageCallback), 148},
        {offsetof(ZipBlock32, messageUserData), 152},    {offsetof(ZipBlock32, multiVolControl), 156},
        {offsetof(ZipBlock32, subOptions), 158},         {offsetof(ZipBlock32, reserved1), 160},
        {offsetof(ZipBlock32, renameCallback), 168},     {offsetof(ZipBlock32, renameUserData), 172},
        {offsetof(ZipBlock32, lpszExtProgTitle), 176},   {offsetof(ZipBlock32, reserved2), 180},
    };
    for (const auto &[got, want] : offsets)
        EXPECT_EQ(got, want);
}

TEST(Contract, MemberRecordAndHostBlocks)
{
    // The member record is packed too: the 16-bit index at 0 puts uncompressedSize at the
    // unaligned offset 2. fileName spans 38 up to attributes at 298, which is 260 bytes.
    EXPECT_EQ(sizeof(TUnzipItemInfo), 310u);
    EXPECT_EQ(offsetof(TUnzipItemInfo, index), 0u);
    EXPECT_EQ(offsetof(TUnzipItemInfo, uncompressedSize), 2u);
    EXPECT_EQ(offsetof(TUnzipItemInfo, compressedSize), 6u);
    EXPECT_EQ(offsetof(TUnzipItemInfo, dateTime), 20u);
    EXPECT_EQ(offsetof(TUnzipItemInfo, fileName), 38u);
    EXPECT_EQ(offsetof(TUnzipItemInfo, attributes), 298u);
    // Host blocks: pointer fields pointer-sized, everything else as above.
    EXPECT_EQ(kUnzipBlockSize, static_cast<int32_t>(142 + 15 * (sizeof(void *) - 4)));
    // Only the pointer fields widen in the host blocks: 15 of them in the unzip block and 18 in
    // the zip block. Each grows by sizeof(void *) - 4. On a 64-bit host that gives 142 + 60 = 202
    // and 188 + 72 = 260 bytes; with 4-byte pointers the sizes match the classic ones.
    EXPECT_EQ(kZipBlockSize, static_cast<int32_t>(188 + 18 * (sizeof(void *) - 4)));
    // Only 4-byte fields come before lpszZipFile, so it stays at 8. lpItemInfo follows it
    // directly, at 16 on a 64-bit host, so no padding is inserted.
    EXPECT_EQ(offsetof(UnzipBlock, lpszZipFile), 8u);
    EXPECT_EQ(offsetof(UnzipBlock, lpItemInfo), 8u + sizeof(void *));

    // The Full accessors join each low field, read without sign extension, with its High field
    // above it. The index gives (1 << 16) | 0x8001 = 0x18001. The size gives (2 << 32) |
    // 0x80000000 = 0x280000000.
    TUnzipItemInfo r{};
    r.index = static_cast<int16_t>(0x8001);
    r.indexHigh = 1;
    r.uncompressedSize = static_cast<int32_t>(0x80000000u);
    r.uncompressedSizeHigh = 2;
    EXPECT_EQ(r.indexFull(), 0x18001u);
    EXPECT_EQ(r.uncompressedSizeFull(), 0x280000000ull);
}

TEST(Contract, OptionWords)
{
    using MV = TMultiVolFlag;
    // multiVolWord ORs the chosen flags into one word. MV_USEMULTI alone is 0x8000, and MV_WIPE,
    // MV_SUBDIR and MV_SYSHIDE together add 0x0700.
    EXPECT_EQ(multiVolWord({MV::MV_USEMULTI}), 0x8000);
    EXPECT_EQ(multiVolWord({MV::MV_USEMULTI, MV::MV_WIPE, MV::MV_SUBDIR, MV::MV_SYSHIDE}), 0x8700);
    EXPECT_EQ(multiVolWord({MV::MV_FORMAT, MV::MV_LOWDENSE, MV::MV_CDFIRST}), 0x1003);
    // Sub-option words work the same way: the two unzip options fill the low two bits, 0x0003.
    EXPECT_EQ(subOptionWord(TUnzipSubOptions{TUnzipSubOption::USO_OVERWRITE_RO, TUnzipSubOption::USO_MINORCANCEL}),
              0x0003);
    EXPECT_EQ(subOptionWord(TZipSubOptions{TZipSubOption::ZSO_MANGLELONGNAMES}), 0x0020);
    // Bits() reports each flag as one bit: RecurseFlag is bit 6 and DecryptFlag bit 10. Include
    // and Exclude can be chained, because each returns the set it changed.
    TUnzipFlags flags{TUnzipFlag::RecurseFlag};
    EXPECT_EQ(flags.Bits(), 1u << 6);
    flags.Include(TUnzipFlag::DecryptFlag).Exclude(TUnzipFlag::RecurseFlag);
    EXPECT_EQ(flags.Bits(), 1u << 10);
}

} // namespace
