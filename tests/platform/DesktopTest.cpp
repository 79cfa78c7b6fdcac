// Launching, "Open With", the Trash, properties and drives, in a desktop
// sandbox with stand-in programs (nothing real is launched, there is no bus).
#include "platform/drives/Drives.h"
#include "platform/launch/Launch.h"
#include "platform/launch/OpenWith.h"
#include "platform/properties/Properties.h"
#include "platform/trash/Trash.h"

#include "framework/ScriptedDialogs.h"
#include "tests/common/TempDir.h"
#include "tests/platform/DesktopSandbox.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

using namespace kavo::platform;
using kavo::test::DesktopSandbox;
using kavo::test::TempDir;

namespace {

// Each test gets its own TempDir and reuses the one sandbox of the process. SetUp empties the
// record file and puts xdg-open's exit status back to 0, so records from an earlier test, or a
// failing status left by the xdg-open test, never reach the next test.
class DesktopTest : public testing::Test {
protected:
    void SetUp() override {
        sandbox.ClearRecords();
        sandbox.SetXdgOpenStatus(0);
    }
    // Enter runs when the first fixture is built, so the sandbox folders and PATH are in place
    // before any test reaches the launch or drive code.
    DesktopSandbox &sandbox = DesktopSandbox::Enter();
    TempDir tmp;
};

// Turns a filesystem path into the QString that the platform functions take, by way of its narrow
// string.
QString q(const std::filesystem::path &p) { return QString::fromStdString(p.string()); }

} // namespace

// A .txt file matches exactly one application, the sandbox's own, and it is flagged as the
// default. A file with an unknown extension and binary content matches none.
TEST_F(DesktopTest, ApplicationsForATypeDefaultFirst) {
    std::string doc = tmp.write("list.txt", "x").string();
    QList<AppChoice> apps = ApplicationsForFile(q(doc));
    ASSERT_EQ(apps.size(), 1);
    EXPECT_EQ(apps[0].id.toStdString(), sandbox.appId);
    EXPECT_TRUE(apps[0].isDefault);
    EXPECT_TRUE(ApplicationsForFile(q(tmp.write("b.qqq", std::string("\0\1", 2)))).isEmpty());

}

// The space in the name checks that the full path reaches the recording program as a single
// argument. Each record starts with the program name and a "|".
TEST_F(DesktopTest, DocumentOpensWithTheDefaultApplication) {
    std::string doc = tmp.write("read me.txt", "hello\n").string();
    EXPECT_GT(OpenWithDefaultApplication(q(doc)), 32);
    auto records = sandbox.WaitForRecords(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].substr(0, 9), "recorder|");
    EXPECT_NE(records[0].find("|" + doc), std::string::npos) << records[0];
}

// When no application claims the content, xdg-open's exit status decides the result: 0 succeeds,
// and 3 and 4 fail. xdg-open is run exactly once each time, from the current folder, with the file
// as its only argument. A wait of 0 seconds is enough because the call has to wait for xdg-open's
// status before it can return.
TEST_F(DesktopTest, WithoutAnApplicationXdgOpenDecides) {
    std::string blob = tmp.write("data.qqq", std::string("\x01\x02\x03\x00\xff", 5)).string();
    struct {
        int status;
        bool success;
    } cases[] = {{0, true}, {3, false}, {4, false}};
    for (const auto &c : cases) {
        sandbox.ClearRecords();
        sandbox.SetXdgOpenStatus(c.status);
        int result = OpenWithDefaultApplication(q(blob));
        EXPECT_EQ(result > 32, c.success) << "xdg-open status " << c.status << " gave " << result;
        auto records = sandbox.WaitForRecords(1, 0);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0], "xdg-open|" + std::filesystem::current_path().string() + "|" + blob);
    }
}

// A missing file and a missing folder give different codes, and an empty path counts as a missing
// file. The 0.2-second wait confirms that nothing was started.
TEST_F(DesktopTest, MissingDocumentFailsWithoutLaunching) {
    EXPECT_EQ(OpenWithDefaultApplication(q(tmp / "missing.txt")), LAUNCH_FILE_NOT_FOUND);
    EXPECT_EQ(OpenWithDefaultApplication(q(tmp / "no/such/folder/x.txt")), LAUNCH_PATH_NOT_FOUND);
    EXPECT_EQ(OpenWithDefaultApplication(""), LAUNCH_FILE_NOT_FOUND);
    EXPECT_TRUE(sandbox.WaitForRecords(1, 0.2).empty());
}

// A relative name is looked up in the folder given as the second argument. The record then shows
// the full joined path.
TEST_F(DesktopTest, RelativeDocumentIsFoundInTheGivenFolder) {
    tmp.write("notes.txt", "n");
    EXPECT_GT(OpenWithDefaultApplication("notes.txt", q(tmp.path())), 32);
    auto records = sandbox.WaitForRecords(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_NE(records[0].find((tmp / "notes.txt").string()), std::string::npos);
}

// The third argument is the working folder, and it appears right after the program name in the
// record. The single quotes keep the 100 p's together as one argument and are themselves removed,
// so "second" arrives as the next argument.
TEST_F(DesktopTest, ProgramStartsWithItsParametersInItsFolder) {
    // Texts far longer than the old 79-character limit pass whole.
    std::string longFolder = (tmp / std::string(120, 'f')).string();
    std::filesystem::create_directories(longFolder);
    QString param = QString("'%1' second").arg(QString(100, 'p'));
    EXPECT_GT(StartProgram("recorder", param, q(longFolder)), 32);
    auto records = sandbox.WaitForRecords(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], "recorder|" + longFolder + "|" + std::string(100, 'p') + "|second");

    // The failures are told apart: an unknown program name, a working folder that does not exist,
    // and an existing file without the execute bit each give their own code.
    EXPECT_EQ(StartProgram("no-such-program-kavo", "", {}), LAUNCH_FILE_NOT_FOUND);
    EXPECT_EQ(StartProgram("recorder", "", q(tmp / "missing")), LAUNCH_PATH_NOT_FOUND);
    std::string plain = tmp.write("plain.sh", "#!/bin/sh\n").string();
    EXPECT_EQ(StartProgram(q(plain), "", {}), LAUNCH_ACCESS_DENIED) << "not executable";
}

// A shebang script with the execute bit counts as a program, and so does a name found on PATH. A
// text file with the execute bit does not, nor does a folder or an unknown name.
TEST_F(DesktopTest, OnlyRealProgramsCountAsExecutable) {
    std::string script = tmp.write("setup.sh", "#!/bin/sh\nexit 0\n").string();
    std::string text = tmp.write("readme.txt", "words").string();
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    std::filesystem::permissions(text, std::filesystem::perms::owner_all);
    EXPECT_TRUE(IsExecutableProgram(q(script)));
    EXPECT_TRUE(IsExecutableProgram("recorder"));
    EXPECT_FALSE(IsExecutableProgram(q(text))) << "an executable bit alone does not make a program";
    EXPECT_FALSE(IsExecutableProgram(q(tmp.path())));
    EXPECT_FALSE(IsExecutableProgram("no-such-program-kavo"));
}

// With no bus, showing a file falls back to opening the folder that contains it. The last field of
// the record is that folder.
TEST_F(DesktopTest, ShowInFileManagerWithoutBusOpensTheFolder) {
    std::string file = tmp.write("sub/f.txt", "x").string();
    EXPECT_GT(ShowInFileManager(q(file)), 32);
    auto records = sandbox.WaitForRecords(1, 0);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].substr(records[0].rfind('|') + 1), (tmp / "sub").string());
}

TEST_F(DesktopTest, DeletedWithUndoLandsInTheTrashWithItsInfo) {
    std::string file = tmp.write("precious.txt", "keep me").string();
    QString error;
    ASSERT_TRUE(MoveToTrash(q(file), &error)) << error.toStdString();
    EXPECT_FALSE(std::filesystem::exists(file));
    // The trash is looked for under XDG_DATA_HOME. The file must sit in files/ with its content
    // intact, next to a matching .trashinfo file in info/ that holds the original path and a
    // deletion date.
    std::filesystem::path trash = std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "Trash";
    EXPECT_EQ(TempDir::read(trash / "files/precious.txt"), "keep me");
    std::string info = TempDir::read(trash / "info/precious.txt.trashinfo");
    EXPECT_NE(info.find("[Trash Info]"), std::string::npos);
    EXPECT_NE(info.find("Path=" + file), std::string::npos) << info;
    EXPECT_NE(info.find("DeletionDate="), std::string::npos);

    // Trashing a file that does not exist fails and sets the error text.
    EXPECT_FALSE(MoveToTrash(q(tmp / "gone.txt"), &error));
    EXPECT_FALSE(error.isEmpty());
}

// Symlinks to a folder and to a file inside the deleted tree are removed as links, so their
// targets outside the tree keep their content.
TEST_F(DesktopTest, PermanentDeleteNeverFollowsLinks) {
    TempDir outside;
    std::string kept = outside.write("kept/inner.txt", "outside").string();
    tmp.write("tree/a/b.txt", "b");
    std::filesystem::create_directory_symlink(outside / "kept", tmp / "tree/a/link");
    std::filesystem::create_symlink(outside / "kept/inner.txt", tmp / "tree/filelink");
    QString error;
    EXPECT_TRUE(DeletePermanently(q(tmp / "tree"), &error)) << error.toStdString();
    EXPECT_FALSE(std::filesystem::exists(tmp / "tree"));
    EXPECT_EQ(TempDir::read(kept), "outside");

    // A dangling link is itself removed. Once it is gone, a second delete fails.
    std::filesystem::create_symlink(tmp / "nowhere", tmp / "dangling");
    EXPECT_TRUE(DeletePermanently(q(tmp / "dangling"), &error));
    EXPECT_FALSE(std::filesystem::is_symlink(tmp / "dangling"));
    EXPECT_FALSE(DeletePermanently(q(tmp / "dangling"), &error));
}

// Root ignores permission bits, so the test cannot work there. The owner_read | owner_exec mode on
// "inside" blocks the removal of x.txt but not of its sibling free.txt.
TEST_F(DesktopTest, PermanentDeleteReportsWhatItCouldNotRemove) {
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root";
    tmp.write("locked/inside/x.txt", "x");
    tmp.write("locked/free.txt", "y");
    std::filesystem::permissions(tmp / "locked/inside", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    QString error;
    EXPECT_FALSE(DeletePermanently(q(tmp / "locked"), &error));
    EXPECT_TRUE(error.contains("x.txt")) << error.toStdString();
    EXPECT_FALSE(std::filesystem::exists(tmp / "locked/free.txt")) << "what could go is gone";
    // Write permission is given back so that TempDir can remove the folder afterwards.
    std::filesystem::permissions(tmp / "locked/inside", std::filesystem::perms::owner_all);
}

TEST_F(DesktopTest, DesktopDriveKindKeepsTheSimulatedVolume) {
    std::string disk = (tmp / "stick").string();
    // KAVO_SIMULATED_REMOVABLE takes "folder=number". Paths under that folder then count as
    // removable, and they are ready only once the folder exists.
    setenv("KAVO_SIMULATED_REMOVABLE", (disk + "=2048").c_str(), 1);
    EXPECT_EQ(DesktopDriveKind(disk + "/a.zip"), DRIVE_REMOVABLE);
    EXPECT_FALSE(DesktopDriveReady(disk + "/a.zip")) << "no medium yet";
    std::filesystem::create_directory(disk);
    EXPECT_TRUE(DesktopDriveReady(disk + "/a.zip"));
    EXPECT_EQ(DesktopRemovableRoot(disk + "/a.zip"), disk);
    // Once the variable is unset, the real detection applies and must give some known kind for an
    // existing folder.
    unsetenv("KAVO_SIMULATED_REMOVABLE");
    EXPECT_NE(DesktopDriveKind(disk), DRIVE_UNKNOWN);
    EXPECT_TRUE(DesktopDriveReady(disk));
}
