// What the host an archive was made on means for its names and times: a
// backslash separates folders in archives made on Windows (in names without
// a '/') and is part of the name elsewhere; a Unix name that is not UTF-8 is
// made under its own bytes; the PKWARE Unix field gives a time.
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

// Shift-JIS "表" is 0x95 0x5C and "ソ" 0x83 0x5C: next to '/' separators
// that backslash is part of a character (read here as CP437), not a folder.
TEST_F(HostNames, BackslashBesideSlashesIsPartOfTheName)
{
    for (const char *archive : {"cp932_fat.zip", "cp932_ntfs.zip", "cp932_vfat.zip"}) {
        SCOPED_TRACE(archive);
        UnzipHarness h;
        const auto items = h.list(zip(archive));
        ASSERT_EQ(items.size(), 3u);
        EXPECT_STREQ(items[0].fileName, "ò\\/");
        EXPECT_EQ(+items[0].attributes, kAttrFolderMember);
        EXPECT_STREQ(items[1].fileName, "ò\\/â\\.txt");
        EXPECT_STREQ(items[2].fileName, "a/ò\\.txt");
        TempDir dest;
        ASSERT_TRUE(h.extractMatching(zip(archive), "*.*", dest.str()));
        EXPECT_EQ(kavo::test::treeOf(dest.path()),
                  (std::vector<std::string>{"a/", "a/ò\\.txt", "ò\\/", "ò\\/â\\.txt"}));
        EXPECT_EQ(TempDir::read(dest / "ò\\/â\\.txt"), "so\n");
    }
}

// A name made on Unix in a Latin-1 locale is created under its own bytes;
// the list shows it with U+FFFD for each byte that is not UTF-8, and that
// row, its bytes or its shown form as a pattern, all bring the same file.
// Names from MS-DOS, NTFS and VFAT hosts stay CP437.
TEST_F(HostNames, UnixNamesThatAreNotUtf8KeepTheirBytes)
{
    const std::string archive = zip("unix_latin1.zip");
    UnzipHarness h;
    const auto items = h.list(archive);
    ASSERT_EQ(items.size(), 7u);
    const std::vector<std::string> shown{"caf\uFFFD.txt", "d\uFFFDj\uFFFD/", "d\uFFFDj\uFFFD/n\uFFFDte.txt",
                                         "naïve.txt", "dosé.txt", "ntfsé.txt", "vfaté.txt"};
    for (size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(items[i].fileName, shown[i]) << i;
    EXPECT_EQ(+items[1].attributes, kAttrFolderMember);

    TempDir all;
    ASSERT_TRUE(h.extractMatching(archive, "*.*", all.str()));
    EXPECT_EQ(kavo::test::treeOf(all.path()),
              (std::vector<std::string>{"caf\xe9.txt", "dosé.txt", "d\xe9j\xe0/", "d\xe9j\xe0/n\xf6te.txt",
                                        "naïve.txt", "ntfsé.txt", "vfaté.txt"}));
    EXPECT_EQ(TempDir::read(all / "d\xe9j\xe0/n\xf6te.txt"), "note\n");

    TempDir row;
    UnzipHarness byIndex;
    ASSERT_TRUE(byIndex.extractIndex(archive, 2, row.str()));
    EXPECT_EQ(kavo::test::treeOf(row.path()), (std::vector<std::string>{"d\xe9j\xe0/", "d\xe9j\xe0/n\xf6te.txt"}));

    for (const char *pattern : {"caf*.txt", "caf\xe9.txt", "\"caf\xEF\xBF\xBD.txt\"", "caf?.txt"}) {
        SCOPED_TRACE(pattern);
        TempDir one;
        UnzipHarness p;
        ASSERT_TRUE(p.extractMatching(archive, pattern, one.str()));
        EXPECT_EQ(kavo::test::treeOf(one.path()), std::vector<std::string>{"caf\xe9.txt"});
    }
}

} // namespace
