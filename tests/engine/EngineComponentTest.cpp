/*
 * Checks the component layer over the loaded unzip library. Static bridge functions take the
 * component as their last argument and pass each engine callback on to the handler bound there.
 * Refused assignments, and a missing library or entry point, each produce a notice through a
 * replaceable hook. TUnzipFile::Execute refuses bad action codes, rebuilds its control block from
 * the properties on every call and reports failures through ErrorCode. The Notices fixture
 * installs a recording hook, then restores the previous hook and an empty search folder, so a test
 * that changes either does not affect later ones.
 */
#include "engine/EngineComponent.h"
#include "engine/EngineLibrary.h"
#include "engine/EngineNotices.h"
#include "engine/UnzipFile.h"
#include "tests/common/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace kavo::engine;

namespace {

// This is global so the plain function passed as the hook can reach it. Each test that records
// notices clears it in SetUp.
std::vector<std::pair<TEngineNoticeKind, std::string>> g_notices;
void recordNotice(TEngineNoticeKind kind, const std::string &text) { g_notices.emplace_back(kind, text); }

class Notices : public testing::Test {
protected:
    void SetUp() override
    {
        g_notices.clear();
        m_previous = SetEngineNoticeHook(recordNotice);
    }
    void TearDown() override
    {
        SetEngineNoticeHook(m_previous);
        // An empty search folder undoes the folder set by MissingLibraryOrEntry.
        TEngineLibrary::SetSearchFolder("");
    }
    TEngineNoticeHook m_previous = nullptr;
};

TEST(EngineComponent, BridgesReachTheirComponent)
{
    TEngineComponent a, b;
    std::string seen;
    // A major handler that sets cancel makes the bridge return 1, as with 90 > 50. Otherwise it
    // returns 0.
    a.SetOnMajorCallback([&](const char *item, int32_t percent, bool &cancel) {
        seen = std::string("major ") + item + " " + std::to_string(percent);
        cancel = percent > 50;
    });
    // cancel reaches the minor handler as false.
    b.SetOnMinorCallback([&](const char *item, int32_t, bool &cancel) {
        seen = std::string("minor ") + item;
        EXPECT_FALSE(cancel);
    });
    EXPECT_EQ(TEngineComponent::MajorCallbackBridge("x", 10, &a), 0);
    EXPECT_EQ(seen, "major x 10");
    EXPECT_EQ(TEngineComponent::MajorCallbackBridge("x", 90, &a), 1);
    EXPECT_EQ(TEngineComponent::MinorCallbackBridge("y", 90, &b), 0);
    EXPECT_EQ(seen, "minor y");
    // Unbound events: never cancel, answer 0.
    EXPECT_EQ(TEngineComponent::MinorCallbackBridge("z", 90, &a), 0);
    // Component a has no message handler bound, so the bridge returns 0.
    EXPECT_EQ(TEngineComponent::MessageCallbackBridge(8, 0, 1, 2, "a", "b", &a), 0);

    a.SetOnMessageCallback([&](uint16_t id, uint16_t mb, int32_t p1, int32_t p2, const char *t1, const char *t2,
                               int32_t &result) {
        EXPECT_EQ(result, 0);
        seen = std::to_string(id) + " " + std::to_string(mb) + " " + std::to_string(p1) + " " + std::to_string(p2) +
               " " + t1 + " " + t2;
        result = 7;
    });
    // Only the low 16 bits of the identifier and the box type count.
    EXPECT_EQ(TEngineComponent::MessageCallbackBridge(0x10008, 0x20023, -1, 5, "q", "p", &a), 7);
    // Only the low 16 bits of the identifier and the box type are passed on: 0x10008 becomes 8 and
    // 0x20023 becomes 0x23 = 35. result reaches the handler as 0, and the 7 it sets becomes the
    // bridge's return value.
    EXPECT_EQ(seen, "8 35 -1 5 q p");

    int record = 0;
    void *passed = nullptr;
    // The rename bridge passes the record pointer through unchanged and returns 0.
    a.SetOnRenameCallback([&](PDZRename dzr) { passed = dzr; });
    EXPECT_EQ(TEngineComponent::RenameCallbackBridge(&record, &a), 0);
    EXPECT_EQ(passed, &record);
}

TEST_F(Notices, DirectAssignmentIsRefusedWithANotice)
{
    TUnzipFile u;
    u.lpszZipFile().SetText("kept.zip");
    TLPStr other;
    other.SetText("other.zip");
    // The setter leaves the existing text in place and raises one Information notice instead.
    u.SetlpszZipFile(other);
    EXPECT_STREQ(u.lpszZipFile().GetText(), "kept.zip");
    ASSERT_EQ(g_notices.size(), 1u);
    EXPECT_EQ(g_notices[0].first, TEngineNoticeKind::Information);
    EXPECT_EQ(g_notices[0].second, "Cannot Directly assign a value to type LPSTR.  Use SetText");
}

TEST_F(Notices, MissingLibraryOrEntry)
{
    kavo::test::TempDir empty;
    // Pointing the search folder at an empty directory makes the library load fail, with a single
    // Warning notice. Execute then fails with kNoLibrary.
    TEngineLibrary::SetSearchFolder(empty.str());
    {
        TUnzipFile u;
        EXPECT_FALSE(u.LibraryReady());
        ASSERT_EQ(g_notices.size(), 1u);
        EXPECT_EQ(g_notices[0].first, TEngineNoticeKind::Warning);
        EXPECT_EQ(g_notices[0].second, "Could not load libkvunzip32.so!");
        u.lpszZipFile().SetText("x.zip");
        EXPECT_FALSE(u.Execute(TUnzipFile::uaCount));
        EXPECT_EQ(u.ErrorCode, TUnzipFile::kNoLibrary);
    }
    // A library of that name without the entry.
    g_notices.clear();
    // A system zlib copied under the library's name loads, but it lacks the entry point, which
    // gives the second notice text. The test is skipped when no such file exists.
    for (const char *candidate : {"/lib/x86_64-linux-gnu/libz.so.1", "/usr/lib/x86_64-linux-gnu/libz.so.1"}) {
        if (std::filesystem::exists(candidate)) {
            std::filesystem::copy_file(candidate, empty / "libkvunzip32.so");
            break;
        }
    }
    if (!std::filesystem::exists(empty / "libkvunzip32.so"))
        GTEST_SKIP() << "no stand-in library";
    TUnzipFile u;
    EXPECT_FALSE(u.LibraryReady());
    ASSERT_EQ(g_notices.size(), 1u);
    EXPECT_EQ(g_notices[0].second, "Could not load kvunzip function!");
}

TEST(UnzipFile, ExecuteGuardsAndBlock)
{
    TUnzipFile u;
    // This needs the real library on the default search path.
    ASSERT_TRUE(u.LibraryReady());
    u.ErrorCode = 1234;
    // Action codes 0 and 10 are refused before anything else, so ErrorCode keeps its 1234.
    EXPECT_FALSE(u.Execute(0));
    EXPECT_FALSE(u.Execute(10));
    EXPECT_EQ(u.ErrorCode, 1234);

    // A failed count leaves ReturnCount as it was.
    u.ReturnCount = 77;
    u.lpszZipFile().SetText("/nonexistent/archive.zip");
    EXPECT_FALSE(u.Execute(TUnzipFile::uaCount));
    EXPECT_EQ(u.ErrorCode, kErrOpenArchive);
    EXPECT_EQ(u.ReturnCount, 77);

    // The block is rebuilt from the properties on every call.
    u.Options = TUnzipFlags{TUnzipFlag::RecurseFlag};
    u.wUnzipSubOptions = TUnzipSubOptions{TUnzipSubOption::USO_OVERWRITE_RO, TUnzipSubOption::USO_MINORCANCEL};
    u.IndexofItem = 5;
    u.lpszZipFile().SetText(nullptr);
    // uaVersion succeeds even without an archive name. It also sets ReturnCount to 100, which the
    // uaReturnString call below relies on.
    EXPECT_TRUE(u.Execute(uaVersion));
    const UnzipBlock &b = u.Block();
    // Unary plus makes a copy of each packed field, so EXPECT_EQ never binds a reference to a
    // packed member.
    EXPECT_EQ(+b.structSize, kUnzipBlockSize);
    EXPECT_EQ(+b.action, uaVersion);
    EXPECT_EQ(+b.recurseFlag, 1);
    EXPECT_EQ(b.freshenFlag + b.updateFlag + b.overWriteFlag + b.quietFlag + b.testFlag + b.noDirectoryNamesFlag +
                  b.noDirectoryItemsFlag + b.diagnosticFlag + b.lf2crlfFlag + b.decryptFlag,
              0);
    EXPECT_EQ(+b.subOptions, 0x0003);
    EXPECT_EQ(+b.index, 5);
    EXPECT_EQ(+b.lpszZipFile, nullptr);
    EXPECT_EQ(+b.lpItemInfo, u.ItemInfo());
    EXPECT_EQ(+b.majorUserData, &u);
    EXPECT_EQ(+b.messageCallback, reinterpret_cast<void *>(&TEngineComponent::MessageCallbackBridge));
    EXPECT_EQ(u.ReturnCount, 100);

    // Code 6 sizes the return buffer from ReturnCount.
    EXPECT_TRUE(u.Execute(TUnzipFile::uaReturnString));
    // The return buffer is made fixed at ReturnCount + 1 bytes, which is 101 here. With
    // ReturnCount 0 it becomes a 1-byte fixed holder holding "".
    EXPECT_EQ(u.lpszReturnString().Size(), 101);
    EXPECT_STREQ(u.lpszReturnString().GetText(), "kvunzip 1.00");
    u.ReturnCount = 0;
    EXPECT_TRUE(u.Execute(TUnzipFile::uaReturnString));
    EXPECT_TRUE(u.lpszReturnString().Fixed());
    EXPECT_EQ(u.lpszReturnString().Size(), 1);
    EXPECT_STREQ(u.lpszReturnString().GetText(), "");
}

TEST(UnzipFile, LibraryRefusesForeignBlocks)
{
    TUnzipFile u;
    TEngineLibrary lib;
    ASSERT_TRUE(lib.Load(kUnzipLibraryName));
    auto entry = reinterpret_cast<KvUnzipFn>(lib.Entry(kUnzipEntryName));
    ASSERT_NE(entry, nullptr);
    UnzipBlock32 classic{};
    classic.structSize = 142;
    classic.action = uaCount;
    // The library entry answers kErrBadBlock for a block carrying the classic 142-byte size, and
    // for a null block.
    EXPECT_EQ(entry(&classic), kErrBadBlock);
    EXPECT_EQ(entry(nullptr), kErrBadBlock);
}

} // namespace
