// Multi-disk sets on a simulated removable volume.
#include "tests/common/TempDir.h"
#include "tests/zipwrite/ZipTestKit.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace kavo::test;
using namespace kavo::engine;
namespace fs = std::filesystem;

namespace {

// Sets KAVO_SIMULATED_REMOVABLE for the test's lifetime.
struct SimulatedVolume {
    // Names the simulated removable volume as one folder=capacity value. Because setenv's last
    // argument 1 replaces any value already set, a second SimulatedVolume alive at the same time
    // takes over from the first.
    SimulatedVolume(const fs::path &folder, uint64_t capacity)
    {
        setenv("KAVO_SIMULATED_REMOVABLE", (folder.string() + "=" + std::to_string(capacity)).c_str(), 1);
    }
    // Clears the variable on destruction, whichever SimulatedVolume set it last.
    ~SimulatedVolume() { unsetenv("KAVO_SIMULATED_REMOVABLE"); }
};

// Writes a set of several disks: on message 6 the test takes the full disk
// out (moves the volume's archive to the stash) and "inserts" an empty one.
struct SpannedSet {
    // Members initialise in declaration order, so vol is set before volume is built. The comma
    // expression creates the vol folder and then passes vol on, so the folder exists before the
    // volume is simulated. At the default 300000 bytes per disk, the 750000 bytes of random data
    // alone need at least three disks.
    explicit SpannedSet(const TempDir &dir, uint64_t capacity = 300000)
        : vol(dir.path() / "vol"), stash(dir.path() / "stash"), volume((fs::create_directories(vol), vol), capacity)
    {
        fs::create_directories(stash);
        // Three random files of 250000 bytes with seeds 10, 11 and 12, so each file differs and
        // every run writes the same bytes.
        for (int i = 0; i < 3; ++i) {
            fs::path p = dir.path() / "src" / ("r" + std::to_string(i) + ".bin");
            writeFile(p, randomBytes(250000, 10 + i));
            sources.push_back(p.string());
        }
        fs::path t = dir.path() / "src" / "t.txt";
        writeFile(t, textBytes(400000, 20));
        sources.push_back(t.string());
        target = (vol / "set.zip").string();
        run.zip.wMultiVolControl = {TMultiVolFlag::MV_USEMULTI};
        run.zip.ZipFormats = {TZipFormat::QuietFlag};
        run.zip.Options = {TZipFlag::NoDirectoryNamesFlag};
        // This replaces ZipRun's default answers entirely, so it repeats their answer of 2 for id
        // 13 with p1 277 and answers 1 to everything else.
        run.answer = [this](const RecordedMessage &m) -> int32_t {
            if (m.id == 6) {
                // p1 names the disk wanted next. When disk 2 is asked for, the full disk is
                // stashed as d1; for disk 3 it becomes d2. This leaves the volume empty for the
                // next disk, written again as set.zip.
                fs::rename(target, stash / ("d" + std::to_string(m.p1 - 1)));
                return 1;
            }
            return m.id == 13 && m.p1 == 277 ? 2 : 1;
        };
    }
    // Adds all four sources in one zaAdd run. Every disk but the last ends up in the stash, and
    // the last stays at target.
    bool write() { return run.run(TZipFile::zaAdd, target, itemList(sources)); }
    // The disks as split files side by side: set.z01, set.z02, ..., set.zip.
    std::string assemble(const fs::path &folder)
    {
        fs::create_directories(folder);
        // Copies d1, d2, ... in order up to the first missing number, with two-digit suffixes.
        // With d1 and d2 stashed, n ends at 3, so disks counts the last disk too.
        int n = 1;
        while (fs::exists(stash / ("d" + std::to_string(n)))) {
            char ext[16];
            snprintf(ext, sizeof ext, ".z%02d", n);
            fs::copy_file(stash / ("d" + std::to_string(n)), folder / (std::string("set") + ext));
            ++n;
        }
        // The last disk keeps the .zip name, and that is the path returned for readers of the
        // split set.
        fs::copy_file(target, folder / "set.zip");
        disks = n;
        return (folder / "set.zip").string();
    }

    fs::path vol, stash;
    SimulatedVolume volume;
    std::vector<std::string> sources;
    std::string target;
    ZipRun run;
    int disks = 0;
};

} // namespace

TEST(ZipSpan, FillsEachDiskThenAsksForTheNext)
{
    TempDir dir;
    SpannedSet set(dir);
    ASSERT_TRUE(set.write()) << set.run.zip.ErrorCode;
    std::string last = set.assemble(dir.path() / "split");
    // 750000 bytes of random data cannot fit on two disks of 300000 bytes, so three is the fewest
    // disks the set can have.
    ASSERT_GE(set.disks, 3);
    // Every disk but the last was stashed when the writer asked for the disk after it, and none
    // may exceed the capacity.
    for (int d = 1; d < set.disks; ++d) {
        EXPECT_TRUE(set.run.hasMessage(6, d + 1));
        EXPECT_LE(fs::file_size(set.stash / ("d" + std::to_string(d))), 300000u);
    }
    // substr(0, 4) on a shorter file returns what exists instead of throwing, so a short disk just
    // fails the comparison.
    EXPECT_EQ(readFile(set.stash / "d1").substr(0, 4), std::string("PK\x07\x08", 4));

    // Our reader reads the set.
    EXPECT_EQ(listMembers(last).size(), 4u);
    // The comparison below looks files up by bare name, matching the NoDirectoryNamesFlag the set
    // was written with.
    fs::path out = dir.path() / "out";
    fs::create_directories(out);
    ASSERT_TRUE(extractAll(last, out.string()));
    for (const std::string &s : set.sources)
        EXPECT_TRUE(readFile(out / fs::path(s).filename()) == readFile(s)) << s;

    // Info-ZIP joins it into one archive that every tool accepts.
    if (haveTool("zip")) {
        std::string joined = (dir.path() / "joined.zip").string();
        std::string log;
        ASSERT_EQ(shell("zip -q -s 0 '" + last + "' --out '" + joined + "'", &log), 0) << log;
        // An empty string means no installed peer tool rejected the joined archive.
        EXPECT_EQ(peersReject(joined), "");
    }
}

TEST(ZipSpan, SpannedArchiveIsNeverChanged)
{
    TempDir dir;
    SpannedSet set(dir);
    ASSERT_TRUE(set.write());
    // Keeps the last disk's bytes to show that the refused delete wrote nothing to it.
    std::string before = readFile(set.target);
    // A fresh ZipRun with default answers and no MV_USEMULTI, run on the last disk of the set.
    ZipRun r;
    EXPECT_FALSE(r.run(TZipFile::zaDelete, set.target, "t.txt"));
    EXPECT_EQ(r.zip.ErrorCode, kErrSpanned);
    EXPECT_TRUE(r.hasMessage(13, kSpannedNoUpdate));
    EXPECT_TRUE(readFile(set.target) == before);
}

TEST(ZipSpan, WipeErasesOnlyTheRemovableRoot)
{
    // Each case gives its flags and whether the hidden file and the sub folder should survive.
    // junk.txt must go in both cases.
    struct Case {
        const char *what;
        TMultiVolFlags flags;
        bool hiddenLeft, subLeft;
    };
    const Case cases[] = {
        {"files only", {TMultiVolFlag::MV_USEMULTI, TMultiVolFlag::MV_WIPE}, true, true},
        {"everything",
         {TMultiVolFlag::MV_USEMULTI, TMultiVolFlag::MV_WIPE, TMultiVolFlag::MV_SUBDIR, TMultiVolFlag::MV_SYSHIDE},
         false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        fs::path vol = dir.path() / "vol";
        fs::path fixed = dir.path() / "fixed";
        writeFile(vol / "junk.txt", "junk");
        writeFile(vol / ".hidden", "h");
        writeFile(vol / "sub" / "x.txt", "x");
        writeFile(fixed / "keep.txt", "keep");
        fs::path src = dir.path() / "a.txt";
        writeFile(src, "a");
        // Only vol is simulated as removable, so fixed behaves as a fixed drive for the second
        // run.
        SimulatedVolume sim(vol, 1000000);
        ZipRun r;
        r.zip.wMultiVolControl = c.flags;
        ASSERT_TRUE(r.run(TZipFile::zaAdd, (vol / "w.zip").string(), itemList({src.string()})));
        // With MV_WIPE alone, .hidden and sub/x.txt survive. With MV_SUBDIR and MV_SYSHIDE added,
        // both are gone. Either way the new archive holds its one member.
        EXPECT_FALSE(fs::exists(vol / "junk.txt"));
        EXPECT_EQ(fs::exists(vol / ".hidden"), c.hiddenLeft);
        EXPECT_EQ(fs::exists(vol / "sub" / "x.txt"), c.subLeft);
        EXPECT_EQ(listMembers((vol / "w.zip").string()).size(), 1u);

        // The same switches on a fixed drive write a plain archive and erase nothing.
        ZipRun f;
        f.zip.wMultiVolControl = c.flags;
        ASSERT_TRUE(f.run(TZipFile::zaAdd, (fixed / "w.zip").string(), itemList({src.string()})));
        EXPECT_TRUE(fs::exists(fixed / "keep.txt"));
        EXPECT_EQ(peersReject((fixed / "w.zip").string()), "");
    }
}

TEST(ZipSpan, NoMediumAsksForTheFirstDisk)
{
    TempDir dir;
    fs::path vol = dir.path() / "vol"; // absent: the drive has no medium
    fs::path src = dir.path() / "a.txt";
    writeFile(src, "a");
    SimulatedVolume sim(vol, 1000000);
    ZipRun r;
    r.zip.wMultiVolControl = {TMultiVolFlag::MV_USEMULTI};
    // Message 0 is answered by creating vol, as if a disk had been put in, and 1 lets the writer
    // go on.
    r.answer = [&](const RecordedMessage &m) -> int32_t {
        if (m.id == 0)
            fs::create_directories(vol);
        return 1;
    };
    ASSERT_TRUE(r.run(TZipFile::zaAdd, (vol / "n.zip").string(), itemList({src.string()}))) << r.zip.ErrorCode;
    EXPECT_TRUE(r.hasMessage(0, -1));

    ZipRun cancel;
    cancel.zip.wMultiVolControl = {TMultiVolFlag::MV_USEMULTI};
    cancel.answer = [](const RecordedMessage &m) -> int32_t { return m.id == 0 ? 2 : 1; };
    fs::path vol2 = dir.path() / "vol2";
    // sim2 replaces the simulated volume with vol2, which is never created, so answering 2 to
    // message 0 must end the run as cancelled.
    SimulatedVolume sim2(vol2, 1000000);
    EXPECT_FALSE(cancel.run(TZipFile::zaAdd, (vol2 / "n.zip").string(), itemList({src.string()})));
    EXPECT_EQ(cancel.zip.ErrorCode, kErrCancelled);
    EXPECT_TRUE(cancel.hasMessage(11, 9));
}

TEST(ZipSpan, ALaterDiskInTheDriveAsksForTheFirst)
{
    TempDir dir;
    SpannedSet set(dir);
    ASSERT_TRUE(set.write());
    // After the write, target holds the last disk of the set, not the first.
    std::string lastDisk = readFile(set.target);

    ZipRun refuse;
    refuse.zip.wMultiVolControl = {TMultiVolFlag::MV_USEMULTI};
    // Answering 2 to message 10 must make the add fail as cancelled, leaving the last disk's bytes
    // untouched.
    refuse.answer = [](const RecordedMessage &m) -> int32_t { return m.id == 10 ? 2 : 1; };
    EXPECT_FALSE(refuse.run(TZipFile::zaAdd, set.target, itemList({set.sources[0]})));
    EXPECT_EQ(refuse.zip.ErrorCode, kErrCancelled);
    EXPECT_TRUE(refuse.hasMessage(10, 0));
    EXPECT_TRUE(readFile(set.target) == lastDisk);

    // The user swaps in a blank disk and goes on.
    ZipRun swap;
    swap.zip.wMultiVolControl = {TMultiVolFlag::MV_USEMULTI};
    // Removing target on message 10 stands for a blank disk in the drive. Answering 1 lets the add
    // write a fresh archive there holding only t.txt.
    swap.answer = [&](const RecordedMessage &m) -> int32_t {
        if (m.id == 10)
            fs::remove(set.target);
        return 1;
    };
    ASSERT_TRUE(swap.run(TZipFile::zaAdd, set.target, itemList({set.sources[3]}))) << swap.zip.ErrorCode;
    EXPECT_TRUE(swap.hasMessage(10, 0));
    EXPECT_EQ(listMembers(set.target).size(), 1u);
}

TEST(ZipSpan, OurReaderReadsTheSetDiskByDiskFromTheVolume)
{
    TempDir dir;
    SpannedSet set(dir);
    ASSERT_TRUE(set.write());
    // The last disk is copied aside because the callback below replaces target with whichever disk
    // the reader asks for.
    fs::path lastDisk = set.stash / "last";
    fs::copy_file(set.target, lastDisk);
    // Counts the stashed disks plus the last one. With d1 and d2 present the loop stops at 3, the
    // total number of disks.
    int disks = 1;
    while (fs::exists(set.stash / ("d" + std::to_string(disks))))
        ++disks;

    // The reader asks for disk p1 of p2 (message 1); the test puts it in the drive.
    TUnzipFile unzip;
    std::vector<int> asked;
    unzip.SetOnMessageCallback([&](uint16_t id, uint16_t, int32_t p1, int32_t p2, const char *, const char *,
                                   int32_t &result) {
        // Every message is answered 1, and only message 1 is acted on.
        result = 1;
        if (id != 1)
            return;
        asked.push_back(p1);
        EXPECT_EQ(p2, disks);
        // Replaces target with the requested disk. The number equal to disks maps to the saved
        // last disk, and every lower number to its stash file dN.
        fs::remove(set.target);
        fs::copy_file(p1 == disks ? lastDisk : set.stash / ("d" + std::to_string(p1)), set.target);
    });
    fs::path out = dir.path() / "out";
    fs::create_directories(out);
    unzip.lpszZipFile().SetText(set.target.c_str());
    unzip.lpszDestination().SetText(out.c_str());
    unzip.lpszFileSpec().SetText("*");
    unzip.Options = {TUnzipFlag::RecurseFlag, TUnzipFlag::OverWriteFlag};
    ASSERT_TRUE(unzip.Execute(TUnzipFile::uaExtract)) << unzip.ErrorCode;
    // The reader must have asked for at least one disk through message 1 to reach the files stored
    // on earlier disks.
    EXPECT_FALSE(asked.empty());
    for (const std::string &s : set.sources)
        EXPECT_TRUE(readFile(out / fs::path(s).filename()) == readFile(s)) << s;
}
