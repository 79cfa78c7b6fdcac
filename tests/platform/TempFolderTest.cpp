/*
 * Exercises two helpers from TempFolder: GetTempFolder picks TMPDIR, then XDG_RUNTIME_DIR, then
 * /tmp, passing over entries that are missing or are not folders; PrivateWorkFolder makes or
 * reuses a 0700 "~kavo~" folder under a given parent and picks another name when "~kavo~" is a
 * symlink. EnvRestore puts the environment back after each test.
 */
#include "platform/core/TempFolder.h"

#include "tests/common/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

using namespace kavo::platform;
using kavo::test::TempDir;

namespace {

// Saves an environment variable on construction and restores or unsets it on destruction, so a
// test's setenv calls do not leak into later tests.
struct EnvRestore {
    const char *name;
    std::string old;
    bool had;
    explicit EnvRestore(const char *n) : name(n), had(std::getenv(n) != nullptr) {
        if (had)
            old = std::getenv(n);
    }
    ~EnvRestore() {
        if (had)
            setenv(name, old.c_str(), 1);
        else
            unsetenv(name);
    }
};

// lstat reports a symlink's own mode, not its target's; a missing path gives 0.
mode_t modeOf(const std::string &path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

} // namespace

TEST(TempFolder, FallsBackFromTmpdirToRuntimeDirToTmp) {
    EnvRestore t("TMPDIR"), r("XDG_RUNTIME_DIR");
    TempDir tmp;
    std::string a = (tmp / "a").string(), b = (tmp / "b").string();
    std::filesystem::create_directory(a);
    std::filesystem::create_directory(b);

    setenv("TMPDIR", (a + "/").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", b.c_str(), 1);
    // TMPDIR is taken first when it names a folder.
    EXPECT_EQ(GetTempFolder(), a) << "the trailing '/' is dropped";
    setenv("TMPDIR", (tmp / "missing").c_str(), 1);
    EXPECT_EQ(GetTempFolder(), b);
    tmp.write("file", "");
    // A plain file in TMPDIR is passed over like a missing path, and with XDG_RUNTIME_DIR unset
    // the result is "/tmp".
    setenv("TMPDIR", (tmp / "file").c_str(), 1);
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(GetTempFolder(), "/tmp");
}

TEST(TempFolder, WorkFolderIsPrivateAndNeverASymlink) {
    TempDir tmp;
    std::string made = PrivateWorkFolder(tmp.str());
    EXPECT_EQ(made, tmp.str() + "/~kavo~/");
    EXPECT_EQ(modeOf(made) & 0777, 0700u);
    EXPECT_EQ(PrivateWorkFolder(tmp.str()), made) << "an existing private folder is reused";

    // Someone else's planted link is not followed.
    TempDir other;
    std::filesystem::create_directory(other / "target");
    std::filesystem::create_directory_symlink(other / "target", other / "~kavo~");
    // When "~kavo~" is a link, a different, fresh 0700 folder is returned instead of the link's
    // target.
    std::string fresh = PrivateWorkFolder(other.str());
    ASSERT_FALSE(fresh.empty());
    EXPECT_NE(fresh, other.str() + "/~kavo~/");
    EXPECT_TRUE(S_ISDIR(modeOf(fresh)));
    EXPECT_EQ(modeOf(fresh) & 0777, 0700u);

    // A folder opened up to others is closed again before use.
    TempDir open;
    std::filesystem::create_directory(open / "~kavo~");
    chmod((open / "~kavo~").c_str(), 0777);
    EXPECT_EQ(PrivateWorkFolder(open.str()), open.str() + "/~kavo~/");
    EXPECT_EQ(modeOf((open / "~kavo~").string()) & 0777, 0700u);

    // An empty parent yields an empty result.
    EXPECT_EQ(PrivateWorkFolder(""), "");
}
