/*
 * Tests TFileChangeThread, a watcher of one folder that reports changes of the selected kinds
 * through its OnChanged callback. The fixture creates each watcher with new and never deletes it.
 * A watcher ends itself after its first notice or after RequestStop, and TearDown waits until
 * LiveCount reaches zero so no watcher outlives its test. Notices reach the callback only while
 * the event loop runs, so tests use pump or waitUntil. Each test pumps briefly after starting a
 * watcher so that it is watching before the folder is touched.
 */
#include "shell/FileChangeThread.h"
#include "tests/common/TempDir.h"
#include "tests/shell/ShellTestUtil.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using kavo::test::waitUntil;

namespace {

class FileChangeThreadTest : public testing::Test {
protected:
    void TearDown() override { EXPECT_TRUE(waitUntil([] { return TFileChangeThread::LiveCount() == 0; })); }

    TFileChangeThread *watch(const fs::path &path, TChangeFilters filter)
    {
        // The callback captures the fixture and only counts notices, which is why every watcher
        // must be gone before the fixture is destroyed.
        auto *thread = new TFileChangeThread(path.string(), filter, false);
        thread->OnChanged = [this](TFileChangeThread &) { ++notices; };
        return thread;
    }

    kavo::test::TempDir dir;
    int notices = 0;
};

} // namespace

TEST_F(FileChangeThreadTest, NotifyFilterIsTheOrOfTheSelectedKinds)
{
    struct Case {
        TChangeFilters filter;
        uint32_t expected;
    } cases[] = {
        {ChangeFilterBit(cfFileName), 0x1},
        {ChangeFilterBit(cfDirName), 0x2},
        {ChangeFilterBit(cfSecurity), 0x100},
        {static_cast<TChangeFilters>(ChangeFilterBit(cfAttributes) | ChangeFilterBit(cfSize) |
                                     ChangeFilterBit(cfLastWrite)),
         0x1C},
        {0x3F, 0x11F},
    };
    // Each watcher is stopped right after its mask is read. The last row's 0x11F equals
    // 0x1|0x2|0x100|0x1C, the OR of the rows above.
    for (const Case &c : cases) {
        auto *thread = watch(dir.path(), c.filter);
        EXPECT_EQ(thread->NotifyFilter(), c.expected);
        thread->RequestStop();
    }
}

TEST_F(FileChangeThreadTest, ANewFolderGivesExactlyOneNoticeAndEndsTheWatcher)
{
    watch(dir.path(), ChangeFilterBit(cfDirName));
    // Thirty milliseconds of pumping give the worker time to start watching before the folder is
    // created.
    kavo::test::pump(30);
    fs::create_directory(dir / "one");
    ASSERT_TRUE(waitUntil([&] { return notices == 1; }));
    ASSERT_TRUE(waitUntil([] { return TFileChangeThread::LiveCount() == 0; }));
    fs::create_directory(dir / "two");  // nobody watches any more
    kavo::test::pump(100);
    EXPECT_EQ(notices, 1);
}

TEST_F(FileChangeThreadTest, FilesDoNotWakeAFolderNameWatcher)
{
    auto *thread = watch(dir.path(), ChangeFilterBit(cfDirName));
    kavo::test::pump(30);
    // Creating, renaming and deleting a file must all be ignored by a folder-name watcher, which
    // is still alive afterwards.
    kavo::test::writeFile(dir / "file.txt", "content");
    fs::rename(dir / "file.txt", dir / "renamed.txt");
    fs::remove(dir / "renamed.txt");
    kavo::test::pump(200);
    EXPECT_EQ(notices, 0);
    EXPECT_EQ(TFileChangeThread::LiveCount(), 1);
    thread->RequestStop();
}

TEST_F(FileChangeThreadTest, AFileNameWatcherWakesForFiles)
{
    watch(dir.path(), ChangeFilterBit(cfFileName));
    kavo::test::pump(30);
    kavo::test::writeFile(dir / "file.txt", "content");
    EXPECT_TRUE(waitUntil([&] { return notices == 1; }));
}

TEST_F(FileChangeThreadTest, AStopEndsTheWatcherWithoutANotice)
{
    auto *thread = watch(dir.path(), ChangeFilterBit(cfDirName));
    kavo::test::pump(30);
    thread->RequestStop();
    // Waits up to 2000 ms, so the worker has time to see the stop and finish.
    EXPECT_TRUE(waitUntil([] { return TFileChangeThread::LiveCount() == 0; }, 2000));
    fs::create_directory(dir / "late");
    kavo::test::pump(50);
    EXPECT_EQ(notices, 0);
}

TEST_F(FileChangeThreadTest, AStopAfterTheChangeStillSuppressesTheNotice)
{
    auto *thread = watch(dir.path(), ChangeFilterBit(cfDirName));
    kavo::test::pump(30);
    fs::create_directory(dir / "seen");
    // The worker may already wait on the UI thread; the request comes first.
    QThread::msleep(50);
    thread->RequestStop();
    kavo::test::pump(100);
    // The change came first, yet a stop requested before the notice was delivered drops it.
    EXPECT_EQ(notices, 0);
}

TEST_F(FileChangeThreadTest, AMissingFolderNeverNotifies)
{
    // The folder does not exist when the watcher starts. Creating it and a subfolder later gives
    // no notice, and the watcher keeps running until it is stopped.
    auto *thread = watch(dir / "missing", ChangeFilterBit(cfDirName));
    kavo::test::pump(30);
    fs::create_directory(dir / "missing");
    fs::create_directory(dir / "missing/inside");
    kavo::test::pump(150);
    EXPECT_EQ(notices, 0);
    EXPECT_EQ(TFileChangeThread::LiveCount(), 1);
    thread->RequestStop();
}

TEST_F(FileChangeThreadTest, TheWatchedFolderGoingAwayIsAChange)
{
    fs::create_directory(dir / "watched");
    watch(dir / "watched", ChangeFilterBit(cfDirName));
    kavo::test::pump(30);
    // Removing the watched folder itself counts as a change, although the filter asks only for
    // folder names.
    fs::remove(dir / "watched");
    EXPECT_TRUE(waitUntil([&] { return notices == 1; }));
}
