#include "platform/core/ReplacedFileHold.h"

#include "tests/common/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <filesystem>
#include <string>
#include <thread>

using kavo::platform::ReplacedFileHold;
using kavo::test::TempDir;

namespace {

// How many of this process's descriptors lead to the file, which the
// kernel names with " (deleted)" once it has lost its name.
int descriptorsOf(const std::string &path)
{
    int n = 0;
    for (const auto &e : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(e.path(), error).string();
        n += !error && (target == path || target == path + " (deleted)");
    }
    return n;
}

bool waitUntil(const std::function<bool()> &condition)
{
    for (int i = 0; i < 500; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

} // namespace

// The replaced file stays open until the hold goes, and is then closed
// without the caller waiting; a name that cannot be opened holds nothing.
TEST(ReplacedFileHold, KeepsTheOldFileUntilItGoesThenLetsItGo)
{
    TempDir dir;
    dir.write("a.zip", "old archive");
    dir.write("new.zip", "new archive");
    const std::string path = dir.str() + "/a.zip";
    {
        const ReplacedFileHold hold(path);
        ASSERT_TRUE(hold.holds());
        ASSERT_EQ(std::rename((dir.str() + "/new.zip").c_str(), path.c_str()), 0);
        EXPECT_EQ(descriptorsOf(path), 1);
    }
    EXPECT_TRUE(waitUntil([&] { return descriptorsOf(path) == 0; }));

    EXPECT_FALSE(ReplacedFileHold(dir.str() + "/missing.zip").holds());
}
