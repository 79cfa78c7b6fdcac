/*
 * Checks how GetFileAttrs maps Unix files onto FILE_ATTRIBUTE flags: names starting with a dot are
 * hidden, folders are directories, and other files are archive. It also checks that SetFileAttrs
 * with the read-only flag removes every write bit and that other values give them back, and what
 * FileSizeOf reports for files, folders, missing paths and unreadable files. Each test builds its
 * files in its own TempDir.
 */
#include "platform/core/FileAttrs.h"

#include "tests/common/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace kavo::platform;
using kavo::test::TempDir;

TEST(FileAttrs, AttributeWordOfCommonFiles) {
    TempDir tmp;
    tmp.write("plain.txt", "abc");
    tmp.write(".hidden", "");
    std::filesystem::create_directory(tmp / "dir");
    std::filesystem::create_directory(tmp / ".hiddendir");
    std::filesystem::create_symlink(tmp / "nowhere", tmp / "broken");

    struct {
        const char *name;
        uint32_t attrs;
    } cases[] = {
        {"plain.txt", FILE_ATTRIBUTE_ARCHIVE},
        {".hidden", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN},
        {"dir", FILE_ATTRIBUTE_DIRECTORY},
        {".hiddendir", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN},
        {"dir/.", FILE_ATTRIBUTE_DIRECTORY},
        {"broken", 0},
        {"missing", INVALID_FILE_ATTRIBUTES},
    };
    // A dangling symlink still exists and reads as 0, while a path that does not exist reads as
    // INVALID_FILE_ATTRIBUTES. "dir/." is looked at as the folder itself.
    for (const auto &c : cases)
        EXPECT_EQ(GetFileAttrs((tmp / c.name).string()), c.attrs) << c.name;
    EXPECT_EQ(GetFileAttrs(""), INVALID_FILE_ATTRIBUTES);
}

// The archive note's acknowledgement rides on this: read-only reads back above
// 32, the value 8 (or 0) reads back at 32 or less.
TEST(FileAttrs, ReadOnlyRoundTripsAroundThirtyTwo) {
    TempDir tmp;
    std::string file = tmp.write("autonote.txt", "note").string();
    ASSERT_TRUE(SetFileAttrs(file, FILE_ATTRIBUTE_READONLY));
    EXPECT_GT(GetFileAttrs(file), 32u);
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    // The 0222 mask covers the write bits of owner, group and others, and read-only must clear all
    // three.
    EXPECT_EQ(st.st_mode & 0222, 0u);
    EXPECT_EQ(FileSizeOf(file), 4) << "a read-only file still has a size";
    EXPECT_GT(GetFileAttrs(file), 32u) << "and stays read-only";

    // Setting 8 after read-only drops read-only again. Setting 0 after read-only gives back the
    // plain archive word.
    ASSERT_TRUE(SetFileAttrs(file, 8));
    EXPECT_LE(GetFileAttrs(file), 32u);
    ASSERT_TRUE(SetFileAttrs(file, FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(SetFileAttrs(file, 0));
    EXPECT_EQ(GetFileAttrs(file), FILE_ATTRIBUTE_ARCHIVE);

    EXPECT_FALSE(SetFileAttrs((tmp / "missing").string(), 0));
}

TEST(FileAttrs, FileSizeOf) {
    TempDir tmp;
    EXPECT_EQ(FileSizeOf(tmp.write("five", "12345").string()), 5);
    EXPECT_EQ(FileSizeOf(tmp.write("empty", "").string()), 0);
    EXPECT_EQ(FileSizeOf((tmp / "missing").string()), -1);
    // A folder's size reads as 0, not as -1.
    EXPECT_EQ(FileSizeOf(tmp.str()), 0);
    std::string noRead = tmp.write("noread", "xyz").string();
    // With every permission bit removed, the size is still found, so FileSizeOf does not need to
    // open the file.
    chmod(noRead.c_str(), 0);
    EXPECT_EQ(FileSizeOf(noRead), 3);
}
