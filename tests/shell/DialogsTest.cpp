// The shell's "Open With" chooser and properties sheet, in a desktop sandbox
// with a stand-in application (nothing real is launched, there is no bus).
#include "shell/OpenWithDialog.h"
#include "shell/PropertiesDialog.h"

#include "framework/ScriptedDialogs.h"
#include "platform/launch/Launch.h"
#include "tests/common/TempDir.h"
#include "tests/platform/DesktopSandbox.h"

#include <QApplication>
#include <QListWidget>

#include <gtest/gtest.h>

#include <filesystem>

using namespace kavo::shell;
using kavo::platform::LAUNCH_FILE_NOT_FOUND;
using kavo::platform::LAUNCH_NO_ASSOCIATION;
using kavo::test::DesktopSandbox;
using kavo::test::TempDir;

namespace {

// Each test enters the shared desktop sandbox and starts with its launch records cleared, so
// WaitForRecords sees only the launches made by that test.
class ShellDialogsTest : public testing::Test {
protected:
    void SetUp() override { sandbox.ClearRecords(); }
    DesktopSandbox &sandbox = DesktopSandbox::Enter();
    TempDir tmp;
};

// Converts a filesystem path to QString, reading its bytes as UTF-8.
QString q(const std::filesystem::path &p) { return QString::fromStdString(p.string()); }

} // namespace

TEST_F(ShellDialogsTest, OpenWithListsTheApplicationsAndLaunchesTheChosenOne)
{
    std::string doc = tmp.write("list.txt", "x").string();
    OpenWithDialog dialog(q(doc));
    ASSERT_EQ(dialog.List()->count(), 1);
    EXPECT_EQ(dialog.List()->item(0)->text(), "Kavo Test Recorder");
    dialog.accept();
    // The test treats a launch result above 32 as success. The recorder then writes a record whose
    // text contains the launched document's path.
    EXPECT_GT(dialog.LaunchResult(), 32);
    auto records = sandbox.WaitForRecords(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_NE(records[0].find(doc), std::string::npos);
}

TEST_F(ShellDialogsTest, OpenWithForAnUnknownTypeSaysSoAndLaunchesNothing) {
    ScriptedDialogService dialogs;
    // Two raw bytes under an unknown extension give a file that no application claims. The chooser
    // returns LAUNCH_NO_ASSOCIATION and shows one message naming the file through the scripted
    // dialog service.
    std::string blob = tmp.write("c.qqq", std::string("\0\1", 2)).string();
    EXPECT_EQ(ShowOpenWithDialog(q(blob)), LAUNCH_NO_ASSOCIATION);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_TRUE(dialogs.calls[0].text.contains("c.qqq"));
    // Waits only briefly and expects no launch record at all.
    EXPECT_TRUE(sandbox.WaitForRecords(1, 0.2).empty());
}

TEST_F(ShellDialogsTest, PropertiesWithoutBusShowOurOwnDialog) {
    std::string file = tmp.write("facts.txt", std::string(1234, 'x')).string();
    // Owner read and write plus group read is mode 0640, which the sheet must show as rw-r-----
    // (0640).
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                           std::filesystem::perms::group_read);
    // A missing path is refused with LAUNCH_FILE_NOT_FOUND before any dialog is shown.
    EXPECT_EQ(ShowItemProperties(q(tmp / "missing")), LAUNCH_FILE_NOT_FOUND);
    EXPECT_GT(ShowItemProperties(q(file)), 32);
    FilePropertiesDialog *shown = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = dynamic_cast<FilePropertiesDialog *>(w); d && d->isVisible())
            shown = d;
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->Value("Name"), "facts.txt");
    EXPECT_EQ(shown->Value("Type"), "plain text document");
    // Either spelling is accepted because the thousands separator depends on the locale.
    EXPECT_TRUE(shown->Value("Size").contains("1,234") || shown->Value("Size").contains("1234"))
        << shown->Value("Size").toStdString();
    EXPECT_EQ(shown->Value("Permissions"), "rw-r----- (0640)");
    EXPECT_FALSE(shown->Value("Modified").isEmpty());
    shown->close();
    // Pending events are processed so the close takes effect before the test ends.
    QApplication::processEvents();
}
