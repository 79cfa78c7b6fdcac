// TFileOperator, TGetAppInst and the shell routines, with scripted dialogs and
// stand-in programs (nothing real is launched, there is no bus).
#include "support/FileOperator.h"
#include "support/GetAppInst.h"
#include "support/ShellRoutines.h"

#include "framework/ScriptedDialogs.h"
#include "platform/instance/Instance.h"
#include "tests/common/TempDir.h"
#include "tests/platform/DesktopSandbox.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;
using kavo::test::DesktopSandbox;
using kavo::test::TempDir;

namespace {

// Converts a filesystem path to QString through its native string, so the routines under test
// receive paths exactly as the std::filesystem helpers built them.
QString q(const fs::path &p) { return QString::fromStdString(p.string()); }

// Reads XDG_DATA_HOME on every call, so these tests need it set by the environment; the trash
// keeps deleted entries under Trash/files and their .trashinfo records beside them under
// Trash/info.
fs::path trashFiles() { return fs::path(std::getenv("XDG_DATA_HOME")) / "Trash/files"; }

} // namespace

// Entries split at ';' and each ends in a NUL, with one more NUL closing the list: "a;b" gives a,
// NUL, b, NUL, NUL (five bytes), and an empty list gives only the two NULs. The expected
// QByteArrays take an explicit length because the literals hold embedded NULs.
TEST(FileOperator, SourceListIsNulSeparatedAndDoublyEnded) {
    TFileOperator op;
    struct {
        const char *list;
        QByteArray bytes;
    } cases[] = {
        {"/tmp/a.zip", QByteArray("/tmp/a.zip\0\0", 12)},
        {"a;b", QByteArray("a\0b\0\0", 5)},
        {"", QByteArray("\0\0", 2)},
    };
    for (const auto &c : cases) {
        op.SetSourceList(c.list);
        EXPECT_EQ(op.SourceList(), c.bytes) << c.list;
    }
}

TEST(FileOperator, FlagsAreViewsOfTheRecord) {
    TFileOperator op;
    // A fresh operator holds raw flags 0x0240, which read back as foAllowUndo plus
    // foNoConfirmMkDir.
    EXPECT_EQ(op.RawFlags(), 0x0240);
    EXPECT_EQ(op.Flags(), FlagSet({foAllowUndo, foNoConfirmMkDir}));
    EXPECT_EQ(op.ProgressTitle(), "File Operation");
    EXPECT_EQ(op.Operation(), foCopy) << "wFunc 0 reads as copy";

    // SetFlags rewrites only the bits a FlagSet covers; the want-mapping-handle bit is set on its
    // own and survives SetFlags, so {foFilesOnly, foNoConfirmMkDir} reads 0x0280 plus that bit
    // until it is cleared.
    op.SetWantMappingHandle(true);
    op.SetFlags({foFilesOnly, foNoConfirmMkDir});
    EXPECT_EQ(op.RawFlags(), 0x0280 | FOF_WANTMAPPINGHANDLE) << "the mapping bit is left as it was";
    op.SetWantMappingHandle(false);
    EXPECT_EQ(op.RawFlags(), 0x0280);
    op.SetFlags({foNoConfirmation, foNoConfirmMkDir, foSilent});
    EXPECT_EQ(op.RawFlags(), 0x0214);

    // Each TFileOperation maps to exactly one wFunc constant and reads back unchanged from the
    // record.
    struct {
        TFileOperation operation;
        uint32_t wFunc;
    } ops[] = {{foCopy, FO_COPY}, {foDelete, FO_DELETE}, {foMove, FO_MOVE}, {foRename, FO_RENAME}};
    for (const auto &o : ops) {
        op.SetOperation(o.operation);
        EXPECT_EQ(op.Record().wFunc, o.wFunc);
        EXPECT_EQ(op.Operation(), o.operation);
    }
}

TEST(FileOperator, StoredRecordRoundTrips) {
    TFileOperator stored;
    stored.SetOperation(foDelete);
    stored.SetFlags({foFilesOnly, foNoConfirmMkDir});
    // Data is a 32-byte image of the record; wFunc is read as a byte at offset 4 (foDelete stores
    // 3) and fFlags as a little-endian 16-bit value at offset 16.
    std::array<uint8_t, 32> data = stored.Data();
    EXPECT_EQ(data[4], 3);                    // wFunc at offset 4
    EXPECT_EQ(data[16] | data[17] << 8, 0x0280);  // fFlags at offset 16

    TFileOperator loaded;
    loaded.SetData(data);
    EXPECT_EQ(loaded.Operation(), foDelete);
    EXPECT_EQ(loaded.RawFlags(), 0x0280);
}

// Every test starts from a delete with the record's default flags; the scripted service answers
// dialogs in the order given in answers and logs each call it receives.
class FileOperatorExecute : public testing::Test {
protected:
    ScriptedDialogService dialogs;
    TempDir tmp;
    TFileOperator op;
    void SetUp() override { op.SetOperation(foDelete); }
};

TEST_F(FileOperatorExecute, DeleteWithUndoMovesToTheTrashAfterConfirming) {
    std::string file = tmp.write("old archive.zip", "PK").string();
    op.SetSourceList(QString::fromStdString(file));
    dialogs.answers = {mrYes};
    EXPECT_TRUE(op.Execute());
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].text, "Are you sure you want to move \"old archive.zip\" to the Trash?");
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(fs::exists(trashFiles() / "old archive.zip"));
    EXPECT_TRUE(fs::exists(trashFiles().parent_path() / "info/old archive.zip.trashinfo"));
}

TEST_F(FileOperatorExecute, DeclinedConfirmationKeepsTheFile) {
    std::string file = tmp.write("keep.zip", "PK").string();
    op.SetFlags({foFilesOnly, foNoConfirmMkDir});  // the program's own delete: for good, asking first
    op.SetSourceList(QString::fromStdString(file));
    dialogs.answers = {mrNo};
    // Declining makes Execute return false and set fAnyOperationsAborted; the same operator can
    // run again, and without foAllowUndo a yes removes the file for good, leaving no trash copy.
    EXPECT_FALSE(op.Execute());
    EXPECT_TRUE(op.Record().fAnyOperationsAborted);
    EXPECT_TRUE(dialogs.calls.at(0).text.contains("permanently delete"));
    EXPECT_TRUE(fs::exists(file));

    dialogs.answers = {mrYes};
    EXPECT_TRUE(op.Execute());
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(fs::exists(trashFiles() / "keep.zip"));
}

// "*.*" must match every entry, including names without a dot, hidden dot-files, subfolders, a
// name that is not valid UTF-8 and a dangling symlink.
TEST_F(FileOperatorExecute, SilentWildcardDeleteEmptiesTheWorkFolder) {
    tmp.write("~kavo~/autonote.txt", "n");
    tmp.write("~kavo~/.hidden", "h");
    tmp.write("~kavo~/NoDot", "x");
    tmp.write("~kavo~/sub/inner.txt", "i");
    tmp.write("~kavo~/latin1-\xe9t\xe9.txt", "not UTF-8");
    // The link's target never exists, so it must be removed as a link and not through what it
    // points to.
    fs::create_symlink(tmp / "nowhere", tmp / "~kavo~/dangling");
    op.SetFlags({foNoConfirmation, foNoConfirmMkDir, foSilent});
    op.SetSourceList(q(tmp / "~kavo~/*.*"));
    EXPECT_TRUE(op.Execute());
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_TRUE(fs::is_empty(tmp / "~kavo~"));
    EXPECT_TRUE(fs::exists(tmp / "~kavo~")) << "the folder itself stays";

    // A second run over the now empty folder matches nothing and still returns true.
    EXPECT_TRUE(op.Execute()) << "nothing left to match is no error";
}

// The wildcard also matches the folder folder.zip, but foFilesOnly leaves it and its contents
// alone; matching ignores case, so B.ZIP goes too.
TEST_F(FileOperatorExecute, FilesOnlySparesFoldersMatchedByAWildcard) {
    tmp.write("w/a.zip", "a");
    tmp.write("w/B.ZIP", "b");
    tmp.write("w/folder.zip/inner", "i");
    tmp.write("w/other.txt", "o");
    op.SetFlags({foFilesOnly, foNoConfirmation});
    op.SetSourceList(q(tmp / "w/*.zip"));
    EXPECT_TRUE(op.Execute());
    EXPECT_FALSE(fs::exists(tmp / "w/a.zip"));
    EXPECT_FALSE(fs::exists(tmp / "w/B.ZIP")) << "names match whatever their case";
    EXPECT_TRUE(fs::exists(tmp / "w/folder.zip/inner"));
    EXPECT_TRUE(fs::exists(tmp / "w/other.txt"));
}

// Without a confirmation step, a missing source still fails Execute and produces exactly one
// dialog captioned Error that names the file.
TEST_F(FileOperatorExecute, MissingFileIsAnErrorShownUnlessSuppressed) {
    op.SetFlags({foNoConfirmation});
    op.SetSourceList(q(tmp / "never.zip"));
    EXPECT_FALSE(op.Execute());
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].caption, "Error");
    EXPECT_TRUE(dialogs.calls[0].text.contains("never.zip"));
}

// Two ';'-separated paths get a single confirmation that states the item count.
TEST_F(FileOperatorExecute, SeveralItemsAreConfirmedOnce) {
    std::string a = tmp.write("a", "1").string(), b = tmp.write("b", "2").string();
    op.SetSourceList(QString::fromStdString(a + ";" + b));
    dialogs.answers = {mrYes};
    EXPECT_TRUE(op.Execute());
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_TRUE(dialogs.calls[0].text.contains("these 2 items"));
    EXPECT_FALSE(fs::exists(a));
    EXPECT_FALSE(fs::exists(b));
}

// The copy target "copies" does not exist yet; with foNoConfirmMkDir it is created without a
// dialog, and the sources stay in place.
TEST_F(FileOperatorExecute, CopyMoveAndRename) {
    tmp.write("src/one.txt", "1");
    tmp.write("src/two.txt", "2");
    op.SetFlags({foNoConfirmation, foNoConfirmMkDir});

    op.SetOperation(foCopy);
    op.SetSourceList(q(tmp / "src/*.*"));
    op.SetDestinationList(q(tmp / "copies"));
    EXPECT_TRUE(op.Execute());
    EXPECT_EQ(TempDir::read(tmp / "copies/one.txt"), "1");
    EXPECT_EQ(TempDir::read(tmp / "src/two.txt"), "2");

    // With foRenameOnCollision, copying one.txt again into the same folder names the new copy "one
    // (2).txt" and keeps the first.
    op.SetFlags({foNoConfirmation, foRenameOnCollision});
    op.SetSourceList(q(tmp / "src/one.txt"));
    op.SetDestinationList(q(tmp / "copies"));
    EXPECT_TRUE(op.Execute());
    EXPECT_EQ(TempDir::read(tmp / "copies/one (2).txt"), "1");

    op.SetOperation(foMove);
    op.SetFlags({foNoConfirmation});
    op.SetSourceList(q(tmp / "src/two.txt"));
    op.SetDestinationList(q(tmp / "copies"));
    EXPECT_TRUE(op.Execute());
    EXPECT_FALSE(fs::exists(tmp / "src/two.txt"));
    EXPECT_EQ(TempDir::read(tmp / "copies/two.txt"), "2");

    // The rename destination is a bare name, taken relative to the source's folder, so two.txt
    // becomes copies/renamed.txt.
    op.SetOperation(foRename);
    op.SetSourceList(q(tmp / "copies/two.txt"));
    op.SetDestinationList("renamed.txt");
    EXPECT_TRUE(op.Execute());
    EXPECT_EQ(TempDir::read(tmp / "copies/renamed.txt"), "2");
    // None of the copy, move or rename steps above asked anything.
    EXPECT_TRUE(dialogs.calls.empty());

    // A replace the user declines leaves the target alone.
    op.SetOperation(foCopy);
    // With no flags, a collision asks before replacing; answering no keeps the target, and
    // Execute's return value is not checked here.
    op.SetFlags({});
    op.SetSourceList(q(tmp / "src/one.txt"));
    tmp.write("copies/one.txt", "different");
    op.SetDestinationList(q(tmp / "copies"));
    dialogs.answers = {mrNo};
    op.Execute();
    EXPECT_EQ(TempDir::read(tmp / "copies/one.txt"), "different");
}

TEST(ShellRoutines, RunProgramReportsSuccessAboveThirtyTwo) {
    DesktopSandbox &sandbox = DesktopSandbox::Enter();
    TempDir tmp;
    std::string doc = tmp.write("member.txt", "m").string();
    std::string blob = tmp.write("member.qqq", std::string("\0\1", 2)).string();
    // The script calls the sandbox recorder by full path, so a record from "recorder" proves the
    // script ran; owner_all makes it executable.
    std::string setup = tmp.write("setup.sh", "#!/bin/sh\n" + sandbox.binDir + "/recorder setup-ran \"$@\"\n").string();
    fs::permissions(setup, fs::perms::owner_all);
    tmp.write("recorder", std::string("\0data", 5));  // not the program of that name

    struct {
        const char *what;
        QString file, params, folder;
        int xdgStatus;
        bool success;
        const char *recordedBy;  // the stand-in that must have run, or nullptr
    } cases[] = {
        {"document, default application", q(doc), "", "", 0, true, "recorder"},
        {"document, relative to the folder", "member.txt", "", q(tmp.path()), 0, true, "recorder"},
        {"no application, xdg-open succeeds", q(blob), "", "", 0, true, "xdg-open"},
        {"no application, xdg-open fails", q(blob), "", "", 4, false, "xdg-open"},
        {"program with parameters", "recorder", "--flag value", "", 0, true, "recorder"},
        {"setup script", q(setup), "x", q(tmp.path()), 0, true, "recorder"},
        {"a document named like a program", "recorder", "", q(tmp.path()), 0, true, "xdg-open"},
        {"missing file", q(tmp / "missing.txt"), "", "", 0, false, nullptr},
        {"empty name", "", "", "", 0, false, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Records are cleared for each case, so the count checked belongs to that case alone.
        sandbox.ClearRecords();
        sandbox.SetXdgOpenStatus(c.xdgStatus);
        int result = RunProgram(c.file, c.params, c.folder, SW_SHOW);
        EXPECT_EQ(result > 32, c.success) << result;
        // Where a record is expected, it waits up to the longer limit for exactly one; otherwise
        // it waits briefly to show that nothing ran at all.
        auto records = sandbox.WaitForRecords(c.recordedBy ? 1 : 0, c.recordedBy ? 10 : 0.2);
        if (c.recordedBy) {
            ASSERT_EQ(records.size(), 1u);
            EXPECT_EQ(records[0].substr(0, records[0].find('|')), c.recordedBy);
        } else {
            EXPECT_TRUE(records.empty());
        }
    }
    sandbox.SetXdgOpenStatus(0);
}

TEST(ShellRoutines, DriveKindAndReadinessOfPaths) {
    TempDir tmp;
    std::string floppy = (tmp / "floppy").string();
    // The variable makes GetDriveKind treat the folder as a removable drive; DriveReady stays
    // false until that folder exists.
    setenv("KAVO_SIMULATED_REMOVABLE", (floppy + "=1457664").c_str(), 1);
    EXPECT_EQ(GetDriveKind(QString::fromStdString(floppy + "/a.zip")), DK_REMOVABLE);
    EXPECT_FALSE(DriveReady(QString::fromStdString(floppy + "/a.zip")));
    fs::create_directory(floppy);
    EXPECT_TRUE(DriveReady(QString::fromStdString(floppy + "/a.zip")));
    // Unset so the checks below see the drive kind of the real temporary folder.
    unsetenv("KAVO_SIMULATED_REMOVABLE");

    int kind = GetDriveKind(q(tmp.path()));
    // The real temp folder may be fixed, RAM-backed or networked depending on the machine, so any
    // of the three passes.
    EXPECT_TRUE(kind == DK_FIXED || kind == DK_RAMDISK || kind == DK_NETWORK) << kind;
    // An empty path gives DK_OTHER and still counts as ready.
    EXPECT_EQ(GetDriveKind(""), DK_OTHER);
    EXPECT_TRUE(DriveReady(""));
}

TEST(ShellRoutines, AttributesSizeAndTempFolder) {
    TempDir tmp;
    QString note = q(tmp.write("autonote.txt", "please read"));
    // Attribute value 1 lifts GetFileAttrs above 32 and value 8 brings it back to 32 or below; the
    // messages below treat the first state as read-only.
    EXPECT_TRUE(SetFileAttrs(note, 1));
    EXPECT_GT(GetFileAttrs(note), 32u);
    // 11 is the byte count of "please read".
    EXPECT_EQ(FileSizeOf(note), 11);
    EXPECT_GT(GetFileAttrs(note), 32u) << "FileSizeOf leaves a read-only file read-only";
    EXPECT_TRUE(SetFileAttrs(note, 8));
    EXPECT_LE(GetFileAttrs(note), 32u);
    // A missing file gives -1 from FileSizeOf and false from SetFileAttrs.
    EXPECT_EQ(FileSizeOf(q(tmp / "missing")), -1);
    EXPECT_FALSE(SetFileAttrs(q(tmp / "missing"), 8));

    QString t = GetTempFolder();
    EXPECT_FALSE(t.isEmpty());
    EXPECT_FALSE(t.endsWith('/'));
    // The returned folder must be a prefix of TMPDIR over its own length, so a trailing '/' in
    // TMPDIR does not matter.
    EXPECT_EQ(t.toStdString(), std::string(std::getenv("TMPDIR")).substr(0, t.size()));
}

TEST(ShellRoutines, FormatNumberAndRemoveChar) {
    // The saved locale is restored after the German checks; the C locale groups with ',' every
    // three digits, for negatives and INT32_MAX alike.
    QLocale saved;
    QLocale::setDefault(QLocale::c());
    struct {
        int32_t n;
        const char *text;
    } cases[] = {{0, "0"}, {999, "999"}, {1000, "1,000"}, {-1234567, "-1,234,567"}, {INT32_MAX, "2,147,483,647"}};
    for (const auto &c : cases)
        EXPECT_EQ(FormatNumber(c.n), c.text);
    EXPECT_EQ(ThousandsSeparator(), ',');

    // Under German grouping the separator is '.', and removing ThousandsSeparator() from
    // FormatNumber's output gives the plain digits back.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FormatNumber(1234567), "1.234.567");
    EXPECT_EQ(RemoveChar(FormatNumber(1234567), ThousandsSeparator()), "1234567");
    QLocale::setDefault(saved);

    EXPECT_EQ(RemoveChar("1,234,567", ','), "1234567");
    EXPECT_EQ(RemoveChar("45%", '%'), "45");
    EXPECT_EQ(RemoveChar("", ','), "");
    // Only the given character is removed, so a string made only of separators becomes empty.
    EXPECT_EQ(RemoveChar(",,,", ','), "");
}

TEST(GetAppInst, ReportsAnotherCopyHoldingTheLock) {
    // This process is the second copy: another one started first and runs on.
    int ready[2], quit[2];
    // The ready pipe makes this process wait until the child holds the lock; the quit pipe keeps
    // the child, and so its lock, alive until this process is done.
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(quit), 0);
    pid_t first = fork();
    if (first == 0) {
        // The child takes the lock under an absolute path, while this process asks with a relative
        // one in another folder; detection is still expected to find it.
        kavo::platform::InstanceLock lock("/usr/bin/kavo32-appinst");
        char c = lock.Holding() ? 'H' : '?';
        (void)!write(ready[1], &c, 1);
        (void)!read(quit[0], &c, 1);
        // _exit ends the forked child without running the test framework's teardown inside it.
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'H');

    DetectPreviousInstance("./kavo32-appinst");
    TGetAppInst appInst;
    EXPECT_TRUE(appInst.PrevInstance());
    // Dropping any lock this process took leaves the second detection starting from the child's
    // state alone.
    kavo::platform::ReleaseInstanceLock();

    (void)!write(quit[1], &c, 1);
    // Waiting for the child to exit guarantees its lock is gone before detecting again.
    waitpid(first, nullptr, 0);
    DetectPreviousInstance("kavo32-appinst");
    TGetAppInst alone;
    EXPECT_FALSE(alone.PrevInstance());
    kavo::platform::ReleaseInstanceLock();
}
