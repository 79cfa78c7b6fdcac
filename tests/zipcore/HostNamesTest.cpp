// What the host an archive was made on means for its names and times: a
// backslash separates folders in archives made on Windows and is part of
// the name elsewhere; the PKWARE Unix field gives a time.
#include "tests/common/TempDir.h"
#include "tests/common/TestHome.h"
#include "tests/zipcore/UnzipHarness.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace kavo::engine;
using kavo::test::TempDir;
using kavo::test::UnzipHarness;

namespace {

class HostNames : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new TempDir;
        ASSERT_EQ(kavo::test::run("python3 '" + kavo::test::sourcePath("fixtures/zip/craft.py") + "' .", s_dir->path()),
                  0);
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    static std::string zip(const std::string &name) { return (*s_dir / name).string(); }
    static TempDir *s_dir;
};

TempDir *HostNames::s_dir = nullptr;

TEST_F(HostNames, WindowsBackslashesSeparateFolders)
{
    for (const char *archive : {"backslash_fat.zip", "backslash_ntfs.zip", "backslash_vfat.zip"}) {
        SCOPED_TRACE(archive);
        UnzipHarness h;
        const auto items = h.list(zip(archive));
        ASSERT_EQ(items.size(), 3u);
        EXPECT_STREQ(items[0].fileName, "d/e/");
        EXPECT_EQ(+items[0].attributes, kAttrFolderMember);
        EXPECT_STREQ(items[1].fileName, "d/e/f.txt");
        EXPECT_STREQ(items[2].fileName, "a/b/c");
        EXPECT_NE(+items[2].attributes, kAttrFolderMember);

        TempDir dest;
        ASSERT_TRUE(h.extractMatching(zip(archive), "*.*", dest.str()));
        EXPECT_EQ(kavo::test::treeOf(dest.path()),
                  (std::vector<std::string>{"a/", "a/b/", "a/b/c", "d/", "d/e/", "d/e/f.txt"}));
        EXPECT_EQ(TempDir::read(dest / "a/b/c"), "abc\n");

        // Patterns see the same names.
        TempDir one;
        ASSERT_TRUE(h.extractMatching(zip(archive), "a/b/c", one.str()));
        EXPECT_EQ(kavo::test::treeOf(one.path()), (std::vector<std::string>{"a/", "a/b/", "a/b/c"}));
    }
}

TEST_F(HostNames, UnixBackslashIsPartOfTheName)
{
    UnzipHarness h;
    const auto items = h.list(zip("backslash_unix.zip"));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_STREQ(items[0].fileName, "back\\slash.txt");
    TempDir dest;
    ASSERT_TRUE(h.extractMatching(zip("backslash_unix.zip"), "*.*", dest.str()));
    EXPECT_EQ(kavo::test::treeOf(dest.path()), std::vector<std::string>{"back\\slash.txt"});
}

TEST_F(HostNames, PkwareUnixTimeWhenNoExtendedTimestamp)
{
    UnzipHarness h;
    TempDir dest;
    ASSERT_TRUE(h.extractMatching(zip("pkware_unix_time.zip"), "*.*", dest.str()));
    struct stat st {};
    ASSERT_EQ(stat((dest / "pkware.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1500000000);
    ASSERT_EQ(stat((dest / "both.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1600000000);
}

} // namespace
