// Hostile and broken archives: nothing is written outside the destination,
// nothing existing is damaged, and every refusal comes with a clear code.
#include "tests/common/TempDir.h"
#include "tests/common/TestHome.h"
#include "tests/zipcore/UnzipHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace kavo::engine;
using kavo::test::TempDir;
using kavo::test::Message;
using kavo::test::UnzipHarness;

namespace {

class Crafted : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new TempDir;
        ASSERT_EQ(kavo::test::run("python3 '" + kavo::test::sourcePath("fixtures/zip/craft.py") + "' .",
                                  s_dir->path()),
                  0);
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    static std::string zip(const std::string &name) { return (s_dir->path() / name).string(); }
    static TempDir *s_dir;
};
TempDir *Crafted::s_dir = nullptr;

struct HostileCase {
    const char *archive;
    int32_t code;
};

class HostileNames : public Crafted, public testing::WithParamInterface<HostileCase> {
protected:
    // Nothing lands beside the destination, and no link made in it leads out.
    static void expectNothingOutside(const TempDir &sandbox, const fs::path &dest)
    {
        for (const auto &entry : fs::directory_iterator(sandbox.path()))
            EXPECT_EQ(entry.path().filename(), "dest");
        EXPECT_FALSE(fs::exists("/x"));
        EXPECT_FALSE(fs::exists("/abs"));
        const std::string inside = fs::canonical(dest).string() + "/";
        for (const auto &rel : kavo::test::treeOf(dest)) {
            EXPECT_EQ(rel.find(".kvunzip"), std::string::npos) << "temporary left: " << rel;
            if (!fs::is_symlink(dest / rel))
                continue;
            std::error_code ec;
            const std::string target = fs::weakly_canonical(dest / rel, ec).string() + "/";
            EXPECT_TRUE(ec || target.rfind(inside, 0) == 0) << rel << " leads to " << target;
        }
    }
};

TEST_P(HostileNames, WriteNothingOutsideTheDestination)
{
    const HostileCase &c = GetParam();
    TempDir sandbox; // the destination is sandbox/dest; everything else in sandbox must stay empty
    const fs::path dest = sandbox / "dest";
    fs::create_directories(dest);
    UnzipHarness h;
    EXPECT_FALSE(h.extractMatching(zip(c.archive), "*.*", dest.string()));
    EXPECT_EQ(h.unzip.ErrorCode, c.code);
    const Message *error = h.last(kMsgError);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->p1, c.code);
    // The harmless member still arrives.
    EXPECT_TRUE(fs::exists(dest / "safe.txt"));
    expectNothingOutside(sandbox, dest);
}

TEST_P(HostileNames, OneMemberPerCallWritesNothingOutsideEither)
{
    const HostileCase &c = GetParam();
    TempDir sandbox;
    const fs::path dest = sandbox / "dest";
    fs::create_directories(dest);
    UnzipHarness h;
    const size_t count = h.list(zip(c.archive)).size();
    ASSERT_GT(count, 0u);
    for (size_t i = 0; i < count; ++i)
        h.extractIndex(zip(c.archive), static_cast<int>(i), dest.string());
    EXPECT_TRUE(std::any_of(h.messages.begin(), h.messages.end(),
                            [&](const Message &m) { return m.id == kMsgError && m.p1 == c.code; }));
    EXPECT_TRUE(fs::exists(dest / "safe.txt"));
    expectNothingOutside(sandbox, dest);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostileNames,
    testing::Values(HostileCase{"hostile_dotdot.zip", kErrUnsafeName},
                    HostileCase{"hostile_nested_dotdot.zip", kErrUnsafeName},
                    HostileCase{"hostile_absolute.zip", kErrUnsafeName},
                    HostileCase{"hostile_unc.zip", kErrUnsafeName},
                    HostileCase{"hostile_nul.zip", kErrUnsafeName},
                    HostileCase{"link_parent.zip", kErrUnsafeName},
                    HostileCase{"link_absolute.zip", kErrUnsafeName},
                    HostileCase{"link_through.zip", kErrUnsafeName},
                    HostileCase{"link_chain.zip", kErrUnsafeName},
                    HostileCase{"link_chain_many.zip", kErrUnsafeName}),
    [](const testing::TestParamInfo<HostileCase> &info) {
        std::string n = info.param.archive;
        return n.substr(0, n.find('.'));
    });

TEST_F(Crafted, LinkThroughAnEarlierLinkIsRefusedEvenWhenTheLinkItselfIsAllowed)
{
    // "dir -> .." is refused, so dir/escaped.txt cannot go through it; had it been
    // made, the walk with O_NOFOLLOW would refuse it anyway: shown by planting one.
    TempDir sandbox;
    const fs::path dest = sandbox / "dest";
    fs::create_directories(dest);
    fs::create_directory_symlink(sandbox.path(), dest / "planted");
    UnzipHarness h;
    EXPECT_FALSE(h.extractMatching(zip("through_existing.zip"), "*.*", dest.string()));
    EXPECT_EQ(h.unzip.ErrorCode, kErrUnsafeName);
    EXPECT_FALSE(fs::exists(sandbox / "x.txt"));
    EXPECT_TRUE(fs::exists(dest / "safe.txt"));
}

TEST_F(Crafted, LinksThatStayInsideAreMade)
{
    TempDir out;
    UnzipHarness h;
    ASSERT_TRUE(h.extractMatching(zip("link_inside.zip"), "*.*", out.str())) << h.unzip.ErrorCode;
    EXPECT_EQ(fs::read_symlink(out / "alias"), "real/file.txt");
    EXPECT_EQ(fs::read_symlink(out / "real/up"), "../real");
    EXPECT_EQ(TempDir::read(out / "alias"), TempDir::read(out / "real/file.txt"));
}

TEST_F(Crafted, LinkMemberOverAnExistingFileGoesThroughTheOverwriteDecision)
{
    TempDir dest;
    dest.write("note.txt", "keep me");
    UnzipHarness no;
    no.defaultAnswer = kAnswerNo;
    no.extractMatching(zip("link_over_file.zip"), "*.*", dest.str());
    EXPECT_EQ(no.countOf(kMsgOverwrite), 1);
    EXPECT_FALSE(fs::is_symlink(dest / "note.txt"));
    EXPECT_EQ(TempDir::read(dest / "note.txt"), "keep me");

    // Read-only, and replacing read-only files not allowed: skipped even when overwriting.
    chmod((dest / "note.txt").c_str(), 0444);
    UnzipHarness ro;
    ro.unzip.Options.Include(TUnzipFlag::OverWriteFlag);
    ro.unzip.wUnzipSubOptions.Exclude(TUnzipSubOption::USO_OVERWRITE_RO);
    EXPECT_FALSE(ro.extractMatching(zip("link_over_file.zip"), "*.*", dest.str()));
    EXPECT_EQ(ro.unzip.ErrorCode, kErrSkipped);
    EXPECT_FALSE(fs::is_symlink(dest / "note.txt"));

    // Yes replaces it with the link.
    UnzipHarness yes;
    yes.defaultAnswer = kAnswerYes;
    ASSERT_TRUE(yes.extractMatching(zip("link_over_file.zip"), "*.*", dest.str())) << yes.unzip.ErrorCode;
    EXPECT_EQ(fs::read_symlink(dest / "note.txt"), "safe.txt");
}

TEST_F(Crafted, ExistingLinkAtTheTargetNameIsReplacedNotFollowed)
{
    TempDir sandbox;
    const fs::path dest = sandbox / "dest";
    fs::create_directories(dest);
    sandbox.write("victim.txt", "keep me");
    fs::create_symlink(sandbox / "victim.txt", dest / "safe.txt");
    UnzipHarness h;
    h.unzip.Options.Include(TUnzipFlag::OverWriteFlag);
    ASSERT_TRUE(h.extractMatching(zip("hostile_dotdot.zip"), "\"safe.txt\"", dest.string()));
    EXPECT_EQ(TempDir::read(sandbox / "victim.txt"), "keep me");
    EXPECT_FALSE(fs::is_symlink(dest / "safe.txt"));
}

struct BrokenCase {
    const char *archive;
    int32_t code;
};

class Broken : public Crafted, public testing::WithParamInterface<BrokenCase> {};

TEST_P(Broken, RefusedWithCodeAndNothingLeftBehind)
{
    const BrokenCase &c = GetParam();
    TempDir dest;
    dest.write("bad.txt", "existing content");
    dest.write("big.txt", "existing content");
    dest.write("a.txt", "existing content");
    UnzipHarness h;
    h.unzip.Options.Include(TUnzipFlag::OverWriteFlag);
    EXPECT_FALSE(h.extractMatching(zip(c.archive), "*.*", dest.str()));
    EXPECT_EQ(h.unzip.ErrorCode, c.code) << c.archive;
    // Existing files are untouched, no partial or temporary file remains.
    EXPECT_EQ(TempDir::read(dest / "bad.txt"), "existing content");
    EXPECT_EQ(TempDir::read(dest / "big.txt"), "existing content");
    EXPECT_EQ(TempDir::read(dest / "a.txt"), "existing content");
    for (const auto &rel : kavo::test::treeOf(dest.path()))
        EXPECT_EQ(rel.find(".kvunzip"), std::string::npos) << rel;
    const Message *end = h.last(kMsgEnd);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->p1, c.code);
}

INSTANTIATE_TEST_SUITE_P(Table, Broken,
                         testing::Values(BrokenCase{"crc.zip", kErrCrc},
                                         BrokenCase{"bomb.zip", kErrBadData},
                                         BrokenCase{"stored_bomb.zip", kErrBadData},
                                         BrokenCase{"large_crc.zip", kErrCrc},
                                         BrokenCase{"large_short.zip", kErrBadData},
                                         BrokenCase{"large_bomb.zip", kErrBadData},
                                         BrokenCase{"large_lie.zip", kErrBadData},
                                         BrokenCase{"overlap.zip", kErrOverlap},
                                         BrokenCase{"overlap_split.zip", kErrOverlap},
                                         BrokenCase{"overlap_span.zip", kErrOverlap},
                                         BrokenCase{"zip64_locator_wrap.zip", kErrBadCentralDir},
                                         BrokenCase{"method.zip", kErrUnsupportedMethod},
                                         BrokenCase{"damaged_cd.zip", kErrBadCentralDir},
                                         BrokenCase{"damaged_cd_length.zip", kErrBadCentralDir},
                                         BrokenCase{"truncated.zip", kErrNotZip},
                                         BrokenCase{"notzip.zip", kErrNotZip}),
                         [](const testing::TestParamInfo<BrokenCase> &info) {
                             std::string n = info.param.archive;
                             return n.substr(0, n.find('.'));
                         });

TEST_F(Crafted, LargeMemberArrivesWholeWithBoundedProgress)
{
    TempDir dest;
    UnzipHarness h;
    ASSERT_TRUE(h.extractMatching(zip("large.zip"), "*.*", dest.str()));
    std::string expected;
    char line[64];
    for (int i = 0; i < 700000; ++i)
        expected.append(line, static_cast<size_t>(snprintf(line, sizeof line, "line %08d of a large member\n", i)));
    EXPECT_TRUE(TempDir::read(dest / "large.txt") == expected);
    EXPECT_EQ(kavo::test::treeOf(dest.path()), std::vector<std::string>{"large.txt"});
    EXPECT_GT(h.minorCalls, 0);

    // A cancel while it inflates leaves neither the file nor its temporary.
    TempDir other;
    UnzipHarness c;
    c.cancelMinorAt50 = true;
    EXPECT_FALSE(c.extractMatching(zip("large.zip"), "*.*", other.str()));
    EXPECT_EQ(c.unzip.ErrorCode, kErrCancelled);
    EXPECT_TRUE(kavo::test::treeOf(other.path()).empty());
}

TEST_F(Crafted, ManyMembersAtOnceMeetWhatEarlierMembersLeft)
{
    TempDir dest;
    UnzipHarness h;
    h.unzip.Options.Include(TUnzipFlag::OverWriteFlag);
    EXPECT_FALSE(h.extractMatching(zip("many.zip"), "*.*", dest.str()));
    EXPECT_EQ(h.unzip.ErrorCode, kErrSomeFailed); // the bad CRC and the folder through a file
    EXPECT_EQ(TempDir::read(dest / "m/dup.txt"), "second");
    EXPECT_EQ(TempDir::read(dest / "m/clash"), "file");
    EXPECT_FALSE(fs::exists(dest / "m/bad.txt"));
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(TempDir::read(dest / ("m/f" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".txt")),
                  "file " + std::to_string(i) + "\n");
    for (const auto &rel : kavo::test::treeOf(dest.path()))
        EXPECT_EQ(rel.find(".kvunzip"), std::string::npos) << rel;

    // Without the overwrite flag the second "dup.txt" finds the first and asks.
    TempDir fresh;
    UnzipHarness ask;
    ask.defaultAnswer = kAnswerYes;
    EXPECT_FALSE(ask.extractMatching(zip("many.zip"), "*.*", fresh.str()));
    EXPECT_EQ(ask.countOf(kMsgOverwrite), 1);
    EXPECT_EQ(TempDir::read(fresh / "m/dup.txt"), "second");
}

TEST_F(Crafted, SameNameTwiceInABatchAsksWhicheverWayTheDestinationIsSpelled)
{
    for (const char *tail : {"/", "//", "/."}) {
        SCOPED_TRACE(tail);
        TempDir fresh;
        UnzipHarness ask;
        ask.defaultAnswer = kAnswerNo;
        EXPECT_FALSE(ask.extractMatching(zip("many.zip"), "*.*", fresh.str() + tail));
        EXPECT_EQ(ask.countOf(kMsgOverwrite), 1);
        EXPECT_EQ(TempDir::read(fresh / "m/dup.txt"), "first");
    }
}

TEST_F(Crafted, ArchiveShrinkingWhileReadFailsCleanly)
{
    // Another program cuts the archive while its members are extracted: the
    // members after the cut fail with a code, nothing half-written is left.
    for (const char *archive : {"many.zip", "large.zip"}) {
        SCOPED_TRACE(archive);
        TempDir work;
        const fs::path copy = work / "shrinking.zip";
        fs::copy_file(zip(archive), copy);
        const fs::path dest = work / "dest";
        UnzipHarness h;
        h.onMajor = [&](const std::string &item) {
            if (item.empty() || fs::file_size(copy) < 100)
                return;
            if (std::string(archive) == "large.zip" || item == "m/f20.txt")
                fs::resize_file(copy, 100);
        };
        EXPECT_FALSE(h.extractMatching(copy.string(), "*.*", dest.string()));
        EXPECT_TRUE(std::any_of(h.messages.begin(), h.messages.end(),
                                [](const Message &m) { return m.id == kMsgError && m.p1 == kErrBadData; }));
        for (const auto &rel : kavo::test::treeOf(dest))
            EXPECT_EQ(rel.find(".kvunzip"), std::string::npos) << rel;
        EXPECT_FALSE(fs::exists(dest / "large.txt"));
    }
}

TEST_F(Crafted, GoodMembersOfADamagedArchiveStillArrive)
{
    TempDir dest;
    UnzipHarness h;
    EXPECT_FALSE(h.extractMatching(zip("crc.zip"), "*.*", dest.str()));
    EXPECT_FALSE(fs::exists(dest / "bad.txt"));
    EXPECT_TRUE(fs::exists(dest / "good.txt"));
    EXPECT_FALSE(h.extractMatching(zip("method.zip"), "*.*", dest.str()));
    EXPECT_TRUE(fs::exists(dest / "safe.txt"));
}

TEST_F(Crafted, NamesDecodeInOrderUnicodeExtraThenUtf8ThenCp437)
{
    UnzipHarness h;
    const auto items = h.list(zip("names.zip"));
    ASSERT_EQ(items.size(), 4u);
    EXPECT_STREQ(items[0].fileName, "Ünïcödé ½.txt");
    EXPECT_FALSE(items[0].memberFlags & kItemUtf8Name);
    EXPECT_STREQ(items[1].fileName, "ütf8-名前.txt");
    EXPECT_STREQ(items[2].fileName, "ext-ünicode.txt");
    EXPECT_STREQ(items[3].fileName, "stale_extra.txt");
}

TEST_F(Crafted, TimesAttributesAndPrefix)
{
    UnzipHarness h;
    auto items = h.list(zip("times.zip"));
    ASSERT_EQ(items.size(), 2u);
    char expected[32];
    const time_t t = 1234567890;
    struct tm tm {};
    localtime_r(&t, &tm);
    strftime(expected, sizeof expected, "%Y-%m-%d %H:%M", &tm);
    EXPECT_STREQ(items[0].dateTime, expected);
    EXPECT_EQ(+items[1].attributes, 0x21);
    TempDir out;
    ASSERT_TRUE(h.extractMatching(zip("times.zip"), "*.*", out.str()));
    struct stat st {};
    ASSERT_EQ(stat((out / "stamped.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, t);
    ASSERT_EQ(stat((out / "readonly.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0222, 0u);

    // A self-extractor prefix shifts every offset.
    items = h.list(zip("descriptors.zip"));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_TRUE(h.testIndex(zip("descriptors.zip"), 1)) << h.unzip.ErrorCode;
}

TEST_F(Crafted, SizesAboveFourGiBKeepTheirHighHalves)
{
    UnzipHarness h;
    const auto items = h.list(zip("zip64_huge.zip"));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].uncompressedSizeFull(), 5ull << 30);
    EXPECT_EQ(items[0].compressedSizeFull(), 3ull << 30);
    EXPECT_EQ(+items[0].uncompressedSizeHigh, 1u);
    EXPECT_TRUE(items[0].memberFlags & kItemZip64);
    // The data is not there: refused without trying to allocate 5 GiB.
    TempDir out;
    EXPECT_FALSE(h.extractIndex(zip("zip64_huge.zip"), 0, out.str()));
    EXPECT_EQ(h.unzip.ErrorCode, kErrBadData);
    EXPECT_FALSE(fs::exists(out / "huge.bin"));
}

} // namespace
