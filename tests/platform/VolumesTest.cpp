/*
 * Checks the volume queries, mostly through the KAVO_SIMULATED_REMOVABLE environment variable,
 * whose value is a ';'-separated list of folder=capacity entries that make a folder look like a
 * removable disk. The SimulatedRemovable guard sets that variable for the span of one test, so
 * each test sees only the entries it built. A simulated disk's free space is its capacity minus
 * the bytes of the files under its folder. A listed folder that does not exist stands for a drive
 * with no medium. The last test queries real paths from the system.
 */
#include "platform/core/Volumes.h"

#include "tests/common/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

using namespace kavo::platform;
using kavo::test::TempDir;

namespace {

// Sets KAVO_SIMULATED_REMOVABLE for one test and clears it afterwards.
struct SimulatedRemovable {
    // The third argument 1 overwrites any value already set, so a nested guard replaces the
    // entries rather than adding to them; the destructor unsets the variable outright and does not
    // restore an earlier value.
    explicit SimulatedRemovable(const std::string &value) { setenv("KAVO_SIMULATED_REMOVABLE", value.c_str(), 1); }
    ~SimulatedRemovable() { unsetenv("KAVO_SIMULATED_REMOVABLE"); }
};

} // namespace

TEST(Volumes, SimulatedRemovableVolumeFillsUpAsFilesAreWritten) {
    TempDir tmp;
    std::string disk = (tmp / "floppy").string();
    std::filesystem::create_directory(disk);
    SimulatedRemovable sim(disk + "=1000");

    // The bare folder, a trailing slash, a deeper file that need not exist and a path through '..'
    // must all resolve to the same root, so paths are normalised before they are matched.
    for (const std::string &p : {disk, disk + "/", disk + "/a/b.zip", disk + "/x/../y"}) {
        SCOPED_TRACE(p);
        EXPECT_EQ(GetDriveKind(p), DRIVE_REMOVABLE);
        EXPECT_EQ(RemovableVolumeRoot(p), disk);
        EXPECT_TRUE(DriveReady(p));
    }
    auto space = QueryVolumeSpace(disk + "/new.zip");
    ASSERT_TRUE(space);
    EXPECT_EQ(space->capacity, 1000u);
    EXPECT_EQ(space->available, 1000u);

    // Worked numbers: a capacity of 1000 minus the 300-byte file in a subfolder leaves 700; adding
    // 900 more bytes would give -200, which is clamped to 0.
    tmp.write("floppy/sub/part.z01", std::string(300, 'x'));
    EXPECT_EQ(QueryVolumeSpace(disk)->available, 700u);
    tmp.write("floppy/big", std::string(900, 'x'));
    EXPECT_EQ(QueryVolumeSpace(disk)->available, 0u) << "never below zero";

    // A sibling whose name merely starts with the folder's name is not inside it.
    std::filesystem::create_directory(disk + "2");
    EXPECT_NE(GetDriveKind(disk + "2/file"), DRIVE_REMOVABLE);
    EXPECT_EQ(RemovableVolumeRoot(disk + "2/file"), "");
}

TEST(Volumes, SimulatedDriveWithoutMediumIsNotReady) {
    TempDir tmp;
    std::string present = (tmp / "present").string();
    std::string absent = (tmp / "absent").string();
    std::filesystem::create_directory(present);
    // There are two entries separated by ';'. The absent folder is listed but never created, so it
    // counts as a removable drive without a medium until the test creates it.
    SimulatedRemovable sim(present + "=5000;" + absent + "=1440000");

    EXPECT_EQ(GetDriveKind(absent + "/a.zip"), DRIVE_REMOVABLE);
    EXPECT_FALSE(DriveReady(absent + "/a.zip"));
    // With no medium the space query returns an empty result rather than a zero capacity.
    EXPECT_FALSE(QueryVolumeSpace(absent));
    EXPECT_EQ(RemovableVolumeRoot(absent + "/a.zip"), absent);

    EXPECT_TRUE(DriveReady(present));
    EXPECT_EQ(QueryVolumeSpace(present)->capacity, 5000u);

    // The medium is inserted: the same path becomes ready.
    std::filesystem::create_directory(absent);
    EXPECT_TRUE(DriveReady(absent + "/a.zip"));
}

TEST(Volumes, SimulatedFolderReachedThroughSymlinkIsRemovable) {
    TempDir tmp;
    std::string disk = (tmp / "disk").string();
    std::filesystem::create_directory(disk);
    std::filesystem::create_directory_symlink(disk, tmp / "link");
    SimulatedRemovable sim(disk + "=10");
    EXPECT_EQ(GetDriveKind((tmp / "link" / "f").string()), DRIVE_REMOVABLE);
}

TEST(Volumes, MalformedSimulationEntriesAreIgnored) {
    TempDir tmp;
    // Each value lacks a path, lacks a plain decimal capacity, or lacks '='. Each must leave the
    // temporary folder judged as an ordinary, ready drive.
    for (const std::string &value : std::initializer_list<std::string>{"garbage", tmp.str() + "=", tmp.str() + "=12abc", "=5", ";;"}) {
        SimulatedRemovable sim(value);
        EXPECT_NE(GetDriveKind(tmp.str()), DRIVE_REMOVABLE) << value;
        EXPECT_TRUE(DriveReady(tmp.str())) << value;
    }
}

TEST(Volumes, RealPathsAreQueriedFromTheSystem) {
    TempDir tmp;
    DriveKind kind = GetDriveKind(tmp.str());
    EXPECT_NE(kind, DRIVE_UNKNOWN);
    EXPECT_NE(kind, DRIVE_NO_ROOT_DIR);
    EXPECT_TRUE(DriveReady(tmp.str()));
    // A path that does not exist yet is judged by its nearest existing folder.
    EXPECT_EQ(GetDriveKind((tmp / "not/yet/there.zip").string()), kind);
    auto space = QueryVolumeSpace((tmp / "not/yet").string());
    ASSERT_TRUE(space);
    EXPECT_GT(space->capacity, 0u);
    EXPECT_LE(space->available, space->capacity);
    EXPECT_EQ(GetDriveKind("/proc/self"), DRIVE_FIXED);  // a virtual file system counts as local
    // An empty path gives DRIVE_NO_ROOT_DIR rather than failing.
    EXPECT_EQ(GetDriveKind(""), DRIVE_NO_ROOT_DIR);
    EXPECT_FALSE(MountPointOf(tmp.str()).empty());
}
