// Cancelling, full disks and bad input never cost data.
#include "tests/common/TempDir.h"
#include "tests/common/TestHome.h"
#include "tests/zipwrite/ZipTestKit.h"
#include "zipcore/write/ItemList.h"

#include "zipcore/write/CompressPipeline.h"
#include "zipcore/write/WriteErrors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

using namespace kavo::test;
using namespace kavo::engine;
namespace fs = std::filesystem;

namespace {

struct Sources {
    // Writes n files of 50000 text bytes, each seeded by its index, and keeps their absolute
    // paths.
    explicit Sources(const TempDir &dir, int n = 6)
    {
        for (int i = 0; i < n; ++i) {
            fs::path p = dir.path() / "src" / ("f" + std::to_string(i) + ".txt");
            writeFile(p, textBytes(50000, i));
            struct utimbuf old {1600000000, 1600000000}; // so any rewrite is newer
            utime(p.c_str(), &old);
            paths.push_back(p.string());
        }
    }
    std::vector<std::string> paths;
};

// Files in the folder besides the ones named: left-over temporaries.
std::vector<std::string> strays(const fs::path &folder, const std::vector<std::string> &expected)
{
    // Only regular files directly in folder count, so folders such as src are ignored.
    std::vector<std::string> out;
    for (const auto &e : fs::directory_iterator(folder)) {
        std::string n = e.path().filename().string();
        if (e.is_regular_file() && std::find(expected.begin(), expected.end(), n) == expected.end())
            out.push_back(n);
    }
    return out;
}

// Runs body in a child process that is killed when it takes longer than
// seconds, so a hang fails the test instead of stopping it. Returns the
// child's exit code, or -signal when it was killed.
int inChild(int seconds, const std::function<int()> &body)
{
    // Flushes stdio before fork, so buffered output is not written again by the child.
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        // When the time runs out, SIGALRM's default action kills the child, which the return value
        // reports as -SIGALRM.
        alarm(unsigned(seconds));
        // _exit skips exit handlers and gtest's teardown in the child. EXPECT failures inside body
        // never reach the parent, so body must report through its return value.
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// Starts body in a child, waits until it writes a byte to the pipe it is
// given (it then stops there, in the middle of its work), and kills it.
void killInTheMiddle(const std::function<void(int signalFd)> &body)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    fflush(nullptr);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The child keeps only the write end.
        close(fds[0]);
        // Bounds the child, so a body that hangs before signalling still ends.
        alarm(60);
        body(fds[1]);
        _exit(3); // finished without ever signalling: the test is wrong
    }
    // Once the parent closes its write end, read returns 0 if the child exits without writing, and
    // reached becomes false.
    close(fds[1]);
    char c = 0;
    const bool reached = read(fds[0], &c, 1) == 1;
    close(fds[0]);
    // SIGKILL gives the child no chance to run handlers or clean up, which is the case under test.
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    // Asserted only after the child is reaped, so a failure leaves no child behind.
    ASSERT_TRUE(reached) << "the child never got to the middle of its work";
}

// Tells the parent that the child is in the middle of its work and waits to be killed.
void signalAndWait(int fd)
{
    char c = 1;
    // Blocks in pause until killed; if the write fails, it returns and the body goes on.
    if (write(fd, &c, 1) == 1)
        for (;;)
            pause();
}

} // namespace

TEST(ZipSafety, CancelledCreationKeepsTheFinishedMembers)
{
    TempDir dir;
    Sources src(dir);
    std::string archive = (dir.path() / "c.zip").string();
    ZipRun r;
    // Members 0 to 2 are finished before the cancel, so the archive must hold exactly three.
    r.cancelAtMajor = 3; // before the fourth member
    EXPECT_FALSE(r.run(TZipFile::zaAdd, archive, itemList(src.paths)));
    EXPECT_EQ(r.zip.ErrorCode, kErrCancelled);
    EXPECT_TRUE(r.hasMessage(11, 9));
    EXPECT_EQ(listMembers(archive).size(), 3u);
    EXPECT_EQ(peersReject(archive), "");
    // No temporary file may stay beside the archive.
    EXPECT_TRUE(strays(dir.path(), {"c.zip"}).empty());

    // Cancelled before anything was finished: no archive at all.
    std::string none = (dir.path() / "none.zip").string();
    ZipRun r0;
    // A cancel at the first major call leaves nothing written, so no archive may appear.
    r0.cancelAtMajor = 0;
    EXPECT_FALSE(r0.run(TZipFile::zaAdd, none, itemList(src.paths)));
    EXPECT_FALSE(fs::exists(none));
}

// A large tree is walked before the first member: the caller hears from the
// walk (its window stays live) and can stop it there.
TEST(ZipSafety, WalkOfALargeTreeReportsAndCanBeCancelled)
{
    TempDir dir;
    // Two progress intervals plus 5 files, so a complete walk reports twice before the first
    // member. The files are spread over folders of 500 each.
    const size_t files = 2 * kavo::zipwrite::kExpandProgressEvery + 5;
    for (size_t i = 0; i < files; ++i)
        writeFile(dir.path() / "tree" / std::to_string(i / 500) / (std::to_string(i) + ".txt"), "x");
    const std::string tree = "\"" + (dir.path() / "tree").string() + "/*.*\" ";
    struct Case {
        int cancelAt;
        bool made;
    };
    // -1 never cancels; 0 cancels at the first major call, which is the walk's first report.
    for (const Case &c : {Case{-1, true}, Case{0, false}}) {
        SCOPED_TRACE(c.cancelAt);
        const std::string archive = (dir.path() / ("w" + std::to_string(c.made) + ".zip")).string();
        ZipRun r;
        r.zip.Options = {TZipFlag::RecurseFlag, TZipFlag::NoDirectoryNamesFlag};
        r.cancelAtMajor = c.cancelAt;
        EXPECT_EQ(r.run(TZipFile::zaAdd, archive, tree), c.made);
        // The walk reports (without a member's name) before the first member does.
        const auto walkReports = std::count(r.majorItems.begin(), r.majorItems.end(), std::string());
        EXPECT_EQ(walkReports, c.made ? 2 : 1);
        EXPECT_EQ(r.majorItems.front(), "");
        EXPECT_EQ(fs::exists(archive), c.made);
        if (c.made)
            EXPECT_EQ(listMembers(archive).size(), files);
        else
            EXPECT_EQ(r.minorCalls, 0);
    }
}

TEST(ZipSafety, MinorCancelCountsOnlyWithItsSubOption)
{
    TempDir dir;
    Sources src(dir);
    std::string archive = (dir.path() / "m.zip").string();
    ZipRun r;
    r.cancelAtMinor = 2;
    // Without ZSO_MINORCANCEL the cancel at the third minor call is ignored, and all six members
    // are written.
    EXPECT_TRUE(r.run(TZipFile::zaAdd, archive, itemList(src.paths)));
    EXPECT_EQ(listMembers(archive).size(), 6u);

    ZipRun r2;
    r2.cancelAtMinor = 2;
    r2.zip.wZipSubOptions = {TZipSubOption::ZSO_MINORCANCEL};
    // Removed so the second run starts a new archive rather than updating the first.
    fs::remove(archive);
    EXPECT_FALSE(r2.run(TZipFile::zaAdd, archive, itemList(src.paths)));
    EXPECT_EQ(r2.zip.ErrorCode, kErrCancelled);
}

TEST(ZipSafety, CancelledUpdateAndDeleteLeaveTheArchiveByteForByte)
{
    TempDir dir;
    Sources src(dir);
    std::string archive = (dir.path() / "u.zip").string();
    {
        ZipRun r;
        ASSERT_TRUE(r.run(TZipFile::zaAdd, archive, itemList(src.paths)));
    }
    std::string before = readFile(archive);
    fs::path extra = dir.path() / "src" / "new.txt";
    writeFile(extra, textBytes(10000, 42));
    struct Case {
        const char *what;
        int action;
        std::string items;
        int cancelAt; // major calls: one per run of copied members, one per new member
    };
    // Member names are the source paths without their leading slash. The delete cancels at its
    // first major call. The add and the update cancel at call 1, after the run of copied members
    // has been reported.
    const Case cases[] = {
        {"delete", TZipFile::zaDelete, itemList({src.paths[0].substr(1)}), 0},
        {"add", TZipFile::zaAdd, itemList({extra.string()}), 1},
        {"update", TZipFile::zaUpdate, itemList({src.paths[5].substr(1), src.paths[0].substr(1)}), 1},
    };
    // Newer files, so the update has work to do.
    writeFile(src.paths[5], "newer");
    writeFile(src.paths[0], "newer too");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ZipRun r;
        r.cancelAtMajor = c.cancelAt;
        EXPECT_FALSE(r.run(c.action, archive, c.items));
        EXPECT_EQ(r.zip.ErrorCode, kErrCancelled);
        // Each cancelled run must leave the archive identical to the snapshot and create no
        // temporary file.
        EXPECT_TRUE(readFile(archive) == before);
        EXPECT_TRUE(strays(dir.path(), {"u.zip"}).empty());
    }
}

TEST(ZipSafety, FullDiskFailsCleanly)
{
    // The file size limit stands in for a full disk: writes past it fail with
    // EFBIG, as they would with ENOSPC. Run in a child so the limit stays there.
    TempDir dir;
    Sources src(dir, 3);
    std::string archive = (dir.path() / "f.zip").string();
    {
        ZipRun r;
        ASSERT_TRUE(r.run(TZipFile::zaAdd, archive, itemList(src.paths)));
    }
    std::string before = readFile(archive);
    fs::path big = dir.path() / "src" / "big.bin";
    // 2 MiB of random data cannot compress below the 1 MiB limit, so writing the new archive must
    // fail.
    writeFile(big, randomBytes(2u << 20, 5));
    fflush(nullptr);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of killing the
        // child.
        signal(SIGXFSZ, SIG_IGN);
        // The soft and hard limits are both 1 MiB, so the child cannot raise its own limit.
        struct rlimit lim {1u << 20, 1u << 20};
        setrlimit(RLIMIT_FSIZE, &lim);
        ZipRun r;
        bool ok = r.run(TZipFile::zaAdd, archive, itemList({big.string()}));
        bool told = r.hasMessage(13, kavo::zipwrite::kErrDiskFull);
        // The exit status carries the result, since assertions in the child are not seen by the
        // parent.
        _exit(!ok && r.zip.ErrorCode == kavo::zipwrite::kErrDiskFull && told ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(readFile(archive) == before);
    EXPECT_TRUE(strays(dir.path(), {"f.zip"}).empty());
}

TEST(ZipSafety, BadInputGivesItsCodeAndMessage)
{
    TempDir dir;
    Sources src(dir, 2);
    std::string good = (dir.path() / "good.zip").string();
    {
        ZipRun r;
        ASSERT_TRUE(r.run(TZipFile::zaAdd, good, itemList(src.paths)));
    }
    fs::path notZip = dir.path() / "text.zip";
    writeFile(notZip, "this is not an archive\n");
    std::string goodBefore = readFile(good);

    struct Case {
        const char *what;
        int action;
        std::string archive;
        std::string items;
        std::function<void(TZipFile &)> setup;
        int32_t code;
    };
    // Each case must fail with its own code and leave both good.zip and text.zip unchanged.
    // Several cases aim at good.zip to show that a refusal never touches an existing archive.
    const Case cases[] = {
        {"missing file", TZipFile::zaAdd, good, itemList({src.paths[0], (dir.path() / "nope.txt").string()}),
         nullptr, kErrReadSource},
        {"not a zip file", TZipFile::zaAdd, notZip.string(), itemList({src.paths[0]}), nullptr, kErrNotZip},
        {"not a zip file (delete)", TZipFile::zaDelete, notZip.string(), "x", nullptr, kErrNotZip},
        {"folder missing", TZipFile::zaAdd, (dir.path() / "no" / "where.zip").string(), itemList({src.paths[0]}),
         nullptr, kErrNoDestination},
        {"password not UTF-8", TZipFile::zaAdd, good, itemList({src.paths[0]}),
         [](TZipFile &z) {
             z.ZipFormats = {TZipFormat::EncryptFlag};
             z.lpszEncryptCode().SetText("p\xe4ss");
         },
         kErrBadPassword},
        {"unknown encryption", TZipFile::zaAdd, good, itemList({src.paths[0]}),
         [](TZipFile &z) {
             z.ZipFormats = {TZipFormat::EncryptFlag};
             z.EncryptKind = 3;
             z.lpszEncryptCode().SetText("pw");
         },
         kErrUnsupportedCrypt},
        {"negative encryptFlag", TZipFile::zaUpdate, good, "a",
         [](TZipFile &z) {
             z.ZipFormats = {TZipFormat::EncryptFlag};
             z.EncryptKind = -1;
             z.lpszEncryptCode().SetText("pw");
         },
         kErrUnsupportedCrypt},
        {"AES without a password", TZipFile::zaAdd, (dir.path() / "new.zip").string(), itemList({src.paths[0]}),
         [](TZipFile &z) {
             z.ZipFormats = {TZipFormat::EncryptFlag};
             z.EncryptKind = kEncryptAes256;
         },
         kErrNeedPassword},
        {"traditional with an empty password", TZipFile::zaAdd, good, itemList({src.paths[0]}),
         [](TZipFile &z) {
             z.ZipFormats = {TZipFormat::EncryptFlag};
             z.lpszEncryptCode().SetText("");
         },
         kErrNeedPassword},
        {"unsupported string", TZipFile::zaAdd, good, itemList({src.paths[0]}),
         [](TZipFile &z) { z.lpszComment().SetText("hello"); }, kavo::zipwrite::kErrUnsupportedOption},
        {"unsupported flag", TZipFile::zaAdd, good, itemList({src.paths[0]}),
         [](TZipFile &z) { z.Options = {TZipFlag::FixFlag}; }, kavo::zipwrite::kErrUnsupportedOption},
        {"no member matches", TZipFile::zaDelete, good, "nothing*here", nullptr, kErrNoMatch},
        {"nothing to add", TZipFile::zaAdd, good, "", nullptr, kErrNoFiles},
        {"archive missing (update)", TZipFile::zaUpdate, (dir.path() / "gone.zip").string(), "a", nullptr,
         kErrOpenArchive},
        {"action 5", 5, good, "a", nullptr, kErrBadAction},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ZipRun r;
        if (c.setup)
            c.setup(r.zip);
        std::string notZipBefore = readFile(notZip);
        EXPECT_FALSE(r.run(c.action, c.archive, c.items));
        EXPECT_EQ(r.zip.ErrorCode, c.code);
        // The code must arrive through both message kinds as well as ErrorCode.
        EXPECT_TRUE(r.hasMessage(13, c.code));
        EXPECT_TRUE(r.hasMessage(11, c.code));
        EXPECT_TRUE(readFile(good) == goodBefore);
        EXPECT_EQ(readFile(notZip), notZipBefore);
    }
    // Checked once after all cases, so no case left a temporary file.
    EXPECT_TRUE(strays(dir.path(), {"good.zip", "text.zip"}).empty());
}

TEST(ZipSafety, ArchivesTheReaderRefusesAreRefusedBeforeAnythingIsCopied)
{
    // Members sharing one member's data would each be copied whole (a bomb
    // multiplied); a ZIP64 locator offset near 2^64 once crashed the opening.
    TempDir dir;
    // The script writes overlap.zip and zip64_locator_wrap.zip into dir/crafted.
    ASSERT_EQ(shell("python3 '" + sourcePath("fixtures/zip/craft.py") + "' '" + (dir.path() / "crafted").string() +
                    "'"),
              0);
    Sources src(dir, 1);
    struct Case {
        const char *archive;
        int32_t code;
    };
    // Each crafted archive is tried with an add and a delete; both must be refused with its code
    // and the file must stay unchanged.
    for (const Case &c : {Case{"overlap.zip", kErrOverlap}, Case{"zip64_locator_wrap.zip", kErrBadCentralDir}}) {
        for (int action : {int(TZipFile::zaAdd), int(TZipFile::zaDelete)}) {
            SCOPED_TRACE(std::string(c.archive) + (action == TZipFile::zaAdd ? " add" : " delete"));
            const std::string archive = (dir.path() / "crafted" / c.archive).string();
            const std::string before = readFile(archive);
            ZipRun r;
            EXPECT_FALSE(r.run(action, archive, action == TZipFile::zaAdd ? itemList(src.paths) : "b.txt"));
            EXPECT_EQ(r.zip.ErrorCode, c.code);
            EXPECT_TRUE(r.hasMessage(13, c.code));
            EXPECT_TRUE(readFile(archive) == before);
        }
    }
}

TEST(ZipSafety, SourcesThatAreNoLongerFilesAreRefusedWithoutWaiting)
{
    // Between the folder scan and the reading, a file may be replaced by
    // something else. A FIFO used to block open() forever.
    TempDir dir;
    fs::path other = dir.write("other.txt", "not meant to be stored");
    struct Case {
        const char *what;
        uint64_t scannedSize; // above 64 MiB: read in chunks, sampled first
        std::function<void(const fs::path &)> make;
    };
    // The link targets other.txt, whose 22 bytes match the scanned size, so only the file type
    // differs. The large FIFO takes the chunked path.
    const Case cases[] = {
        {"fifo", 100, [](const fs::path &p) { mkfifo(p.c_str(), 0644); }},
        {"fifo, large", 100u << 20, [](const fs::path &p) { mkfifo(p.c_str(), 0644); }},
        {"link planted", 22, [&](const fs::path &p) { fs::create_symlink(other, p); }},
        {"folder", 100, [](const fs::path &p) { fs::create_directory(p); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The case's index in the array gives each case a name of its own.
        fs::path p = dir.path() / (std::string("swapped-") + std::to_string(&c - cases));
        c.make(p);
        std::vector<kavo::zipwrite::SourceFile> sources(1);
        sources[0].path = p.string();
        sources[0].name = p.filename().string();
        sources[0].size = c.scannedSize;
        // The scan's record says regular file, as it did before the swap.
        sources[0].mode = S_IFREG | 0644;
        const std::vector<size_t> members{0};
        int rc = inChild(20, [&] {
            kavo::zipwrite::CompressPipeline pipeline(sources, members, 6, {}, 2); // keeps a reference to sources
            kavo::zipwrite::CompressJob job;
            kavo::zipwrite::CompressResult result;
            // The first job must come back refused with kErrReadSource; a hang ends at the
            // 20-second alarm.
            return pipeline.next(job, result) && result.error == kErrReadSource ? 0 : 1;
        });
        EXPECT_EQ(rc, 0) << (rc == -SIGALRM ? "hung" : "not refused");
    }

    // A FIFO in the archive's place: neither library waits on it.
    fs::path fifo = dir.path() / "fifo.zip";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // Opening a FIFO as the archive must fail with kErrOpenArchive rather than block.
    EXPECT_EQ(inChild(20, [&] {
                  ZipRun r;
                  return !r.run(TZipFile::zaAdd, fifo.string(), itemList({other.string()})) &&
                                 r.zip.ErrorCode == kErrOpenArchive
                             ? 0
                             : 1;
              }),
              0);
    EXPECT_EQ(inChild(20, [&] { return listMembers(fifo.string()).empty() ? 0 : 1; }), 0);
}

TEST(ZipSafety, ReadOnlyArchiveIsNotChanged)
{
    TempDir dir;
    Sources src(dir, 3);
    std::string archive = (dir.path() / "ro.zip").string();
    {
        ZipRun r;
        ASSERT_TRUE(r.run(TZipFile::zaAdd, archive, itemList({src.paths[0], src.paths[1]})));
    }
    // The write bits are cleared on the archive, and a symlink to it tests the same refusal
    // through a link.
    ASSERT_EQ(chmod(archive.c_str(), 0444), 0);
    std::string link = (dir.path() / "link.zip").string();
    fs::create_symlink(archive, link);
    std::string before = readFile(archive);
    writeFile(src.paths[0], "newer"); // so the update has work to do
    struct Case {
        const char *what;
        int action;
        std::string archive;
        std::string items;
    };
    const Case cases[] = {
        {"delete", TZipFile::zaDelete, archive, itemList({src.paths[1].substr(1)})},
        {"add", TZipFile::zaAdd, archive, itemList({src.paths[2]})},
        {"update", TZipFile::zaUpdate, archive, itemList({src.paths[0].substr(1)})},
        {"add through a link", TZipFile::zaAdd, link, itemList({src.paths[2]})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ZipRun r;
        EXPECT_FALSE(r.run(c.action, c.archive, c.items));
        EXPECT_EQ(r.zip.ErrorCode, kavo::zipwrite::kErrReadOnlyArchive);
        EXPECT_TRUE(r.hasMessage(13, kavo::zipwrite::kErrReadOnlyArchive));
        EXPECT_TRUE(readFile(archive) == before);
        struct stat st {};
        stat(archive.c_str(), &st);
        // The mode must still be 0444, so the archive was never made writable, even for a moment.
        EXPECT_EQ(st.st_mode & 07777, 0444u);
        EXPECT_TRUE(strays(dir.path(), {"ro.zip", "link.zip"}).empty());
    }
}

TEST(ZipSafety, KilledProcessLeavesOnlyTheOriginal)
{
    TempDir dir;
    Sources src(dir, 1);
    std::string archive = (dir.path() / "k.zip").string();
    {
        ZipRun r;
        ASSERT_TRUE(r.run(TZipFile::zaAdd, archive, itemList(src.paths)));
    }
    const std::string before = readFile(archive);
    std::vector<std::string> large;
    // Three 8 MiB random files, large enough that the kill lands while the add is still running.
    for (int i = 0; i < 3; ++i) {
        fs::path p = dir.path() / "large" / ("l" + std::to_string(i) + ".bin");
        writeFile(p, randomBytes(8u << 20, uint32_t(i)));
        large.push_back(p.string());
    }

    // Killed while adding: the second large file is being read, the first is
    // written to the new archive already.
    killInTheMiddle([&](int signalFd) {
        ZipRun r;
        r.zip.SetOnMajorCallback([&](const char *item, int32_t, bool &) {
            // The major call for the second file means the first is already written, so the kill
            // lands mid-run.
            if (item && std::string(item) == large[1])
                signalAndWait(signalFd);
        });
        r.run(TZipFile::zaAdd, archive, itemList(large));
    });
    EXPECT_TRUE(readFile(archive) == before);
    // Even after SIGKILL, no file may be left beside the archive.
    EXPECT_TRUE(strays(dir.path(), {"k.zip"}).empty());

    // Killed while extracting a large member: no partial file in the destination.
    std::string big = (dir.path() / "big.zip").string();
    fs::path text = dir.path() / "text" / "big.txt";
    writeFile(text, textBytes(40u << 20, 7));
    {
        ZipRun r;
        ASSERT_TRUE(r.run(TZipFile::zaAdd, big, itemList({text.string()})));
    }
    fs::path dest = dir.path() / "dest";
    fs::create_directories(dest);
    killInTheMiddle([&](int signalFd) {
        TUnzipFile unzip;
        unzip.lpszZipFile().SetText(big.c_str());
        unzip.lpszDestination().SetText(dest.c_str());
        unzip.lpszFileSpec().SetText("*");
        unzip.Options = {TUnzipFlag::RecurseFlag, TUnzipFlag::OverWriteFlag};
        unzip.SetOnMinorCallback([&](const char *, int32_t percent, bool &) {
            // Stops once the extraction reports 30 percent, while the member is partly written.
            if (percent >= 30)
                signalAndWait(signalFd);
        });
        unzip.Execute(TUnzipFile::uaExtract);
    });
    std::vector<std::string> left;
    // Any non-directory entry anywhere under dest counts as a partial file.
    for (const auto &e : fs::recursive_directory_iterator(dest))
        if (!e.is_directory())
            left.push_back(e.path().string());
    // gtest evaluates the message only on failure, so front() runs only when left is non-empty.
    EXPECT_TRUE(left.empty()) << left.front();
}
