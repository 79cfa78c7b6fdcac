// TZipFile: properties, the block it builds, and life without its library.
#include "tests/zipwrite/ZipTestKit.h"

#include "engine/EngineNotices.h"
#include "tests/common/TempDir.h"

#include <gtest/gtest.h>

#include <cstddef>

using namespace kavo::engine;

TEST(ZipComponent, StartsWithItsInitialValuesAndStoredDefaults)
{
    TZipFile z;
    // With the default search folder, the library loads at construction.
    EXPECT_TRUE(z.LibraryReady());
    EXPECT_EQ(z.CompFactor, 5);
    EXPECT_TRUE(z.Options.Empty());
    EXPECT_TRUE(z.ZipFormats.Empty());
    EXPECT_TRUE(z.wMultiVolControl.Empty());
    EXPECT_TRUE(z.wZipSubOptions.Empty());
    EXPECT_EQ(z.lpszZipFile().GetText(), nullptr);
    // Unchanged values are not stored, but ZipFormats is stored even while empty; setting a value
    // makes it stored.
    EXPECT_FALSE(z.IsStoredProperty("CompFactor"));
    EXPECT_FALSE(z.IsStoredProperty("wMultiVolControl"));
    EXPECT_TRUE(z.IsStoredProperty("ZipFormats"));
    EXPECT_EQ(z.EncryptKind, kEncryptTraditional);
    EXPECT_FALSE(z.IsStoredProperty("EncryptKind"));
    z.CompFactor = 9;
    z.wMultiVolControl = {TMultiVolFlag::MV_USEMULTI};
    z.EncryptKind = kEncryptAes256;
    EXPECT_TRUE(z.IsStoredProperty("CompFactor"));
    EXPECT_TRUE(z.IsStoredProperty("wMultiVolControl"));
    EXPECT_TRUE(z.IsStoredProperty("EncryptKind"));
}

TEST(ZipComponent, EncryptFlagCarriesTheKindOfEncryption)
{
    // EncryptFlag alone keeps meaning traditional encryption; EncryptKind
    // counts only while the flag is set.
    struct Case {
        bool flag;
        int32_t kind;
        int32_t encryptFlag;
    };
    // The last column is the expected encryptFlag word. With the flag, traditional gives 1 and AES
    // gives 2. Without the flag, the word is 0 whatever the kind. An unknown kind such as 7 passes
    // through as 7.
    const Case cases[] = {
        {true, kEncryptTraditional, 1}, {true, kEncryptAes256, 2}, {false, kEncryptAes256, 0}, {true, 7, 7}};
    for (const Case &c : cases) {
        TZipFile z;
        if (c.flag)
            z.ZipFormats = {TZipFormat::EncryptFlag};
        z.EncryptKind = c.kind;
        z.Execute(TZipFile::zaAdd); // fails (no archive named); the block stays for inspection
        EXPECT_EQ(z.Block().encryptFlag, c.encryptFlag);
    }
}

TEST(ZipComponent, CodesOutOfRangeCallNothing)
{
    TZipFile z;
    z.ErrorCode = 1234;
    // 0 and 10 lie outside the action codes: both calls return false, ErrorCode is untouched and
    // no block is built.
    EXPECT_FALSE(z.Execute(0));
    EXPECT_FALSE(z.Execute(10));
    EXPECT_EQ(z.ErrorCode, 1234);
    EXPECT_EQ(z.Block().structSize, 0); // no block was ever built
}

TEST(ZipComponent, BlockCarriesTheSetsInTheirWords)
{
    struct Case {
        TMultiVolFlags mv;
        uint16_t word;
    };
    // MV_USEMULTI alone gives 0x8000; adding WIPE, SUBDIR and SYSHIDE adds 0x0700. FORMAT,
    // LOWDENSE and CDFIRST without USEMULTI give 0x1003.
    const Case cases[] = {
        {{TMultiVolFlag::MV_USEMULTI}, 0x8000},
        {{TMultiVolFlag::MV_USEMULTI, TMultiVolFlag::MV_WIPE, TMultiVolFlag::MV_SUBDIR, TMultiVolFlag::MV_SYSHIDE},
         0x8700},
        {{TMultiVolFlag::MV_FORMAT, TMultiVolFlag::MV_LOWDENSE, TMultiVolFlag::MV_CDFIRST}, 0x1003},
    };
    for (const Case &c : cases) {
        TZipFile z;
        z.wMultiVolControl = c.mv;
        z.Execute(TZipFile::zaAdd); // fails (no archive named); the block stays for inspection
        EXPECT_EQ(z.Block().multiVolControl, c.word);
        EXPECT_EQ(z.Block().structSize, kZipBlockSize);
        // The default CompFactor of 5 is copied into the block.
        EXPECT_EQ(z.Block().compFactor, 5);
    }

    TZipFile z;
    z.Options = {TZipFlag::IncludeSysHiddenFlag};
    z.ZipFormats = {TZipFormat::EncryptFlag, TZipFormat::QuietFlag};
    z.wZipSubOptions = {TZipSubOption::ZSO_MINORCANCEL};
    z.lpszEncryptCode().SetText("pw");
    z.Execute(TZipFile::zaAdd);
    const ZipBlock &b = z.Block();
    EXPECT_EQ(b.includeSysHiddenFlag, 1);
    // Only the flag that was set appears; every other option word stays 0.
    EXPECT_EQ(b.recurseFlag + b.noDirectoryNamesFlag + b.noDirectoryEntriesFlag + b.fixFlag + b.diagnosticFlag, 0);
    EXPECT_EQ(b.encryptFlag, 1);
    EXPECT_EQ(b.quietFlag, 1);
    EXPECT_EQ(b.dosifyFlag, 0);
    // ZSO_MINORCANCEL alone yields the sub-option word 0x0002.
    EXPECT_EQ(b.subOptions, 0x0002);
    EXPECT_STREQ(b.lpszEncryptCode, "pw");
    EXPECT_EQ(b.lpszItemList, nullptr);
    // Both user-data pointers are the component itself.
    EXPECT_EQ(b.majorUserData, &z);
    EXPECT_EQ(b.messageUserData, &z);
    // The classic layout keeps the flags where the 4-byte-pointer block has them.
    EXPECT_EQ(offsetof(ZipBlock32, includeSysHiddenFlag), 124u);
    EXPECT_EQ(offsetof(ZipBlock32, encryptFlag), 140u);
    EXPECT_EQ(offsetof(ZipBlock32, quietFlag), 44u);
}

namespace {
// recordNotice is passed as the hook, so what it records lives at namespace scope.
std::vector<std::string> g_notices;
void recordNotice(TEngineNoticeKind, const std::string &text) { g_notices.push_back(text); }
} // namespace

TEST(ZipComponent, WithoutTheLibraryItExistsButNeverRuns)
{
    kavo::test::TempDir empty;
    // An empty folder as the search folder makes the library load fail.
    TEngineLibrary::SetSearchFolder(empty.str());
    TEngineNoticeHook old = SetEngineNoticeHook(recordNotice);
    g_notices.clear();
    {
        TZipFile z;
        EXPECT_FALSE(z.LibraryReady());
        EXPECT_FALSE(z.Execute(TZipFile::zaAdd));
        EXPECT_EQ(z.ErrorCode, TZipFile::kNoLibrary);
    }
    // Restores the hook and the search folder so later tests load the library again.
    SetEngineNoticeHook(old);
    TEngineLibrary::SetSearchFolder("");
    // Exactly one notice is expected for the failed load.
    ASSERT_EQ(g_notices.size(), 1u);
    EXPECT_EQ(g_notices[0], "Could not load libkvzip32.so!");
}
