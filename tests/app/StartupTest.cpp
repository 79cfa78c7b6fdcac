/*
 * Tests of what the window does as it is built: the defaults it writes on a first run, how it
 * treats stored values it cannot use, how the top-most setting is dropped around notices, and the
 * private work folder. form() builds the window on first use from the settings stored by then, so
 * a test stores values first, and m_form.reset() forces a fresh build.
 */
#include "tests/app/FormFixture.h"

#include <QDir>
#include <QFile>

TEST_F(FormTest, FirstRunWritesTheDefaults)
{
    // The first build on empty settings writes the defaults, splitter 45 and Float "0", and
    // applies them.
    form();
    EXPECT_EQ(storedSetting("SplitterPOS1"), "45");
    EXPECT_EQ(storedSetting("Float"), "0");
    EXPECT_EQ(ui().TwoWaySplitter1->BarPosition(), 45);
    EXPECT_EQ(ui().ComboGetZip->currentText(), QDir::homePath() + '/');
    EXPECT_EQ(ui().ComboDest->currentText(), QDir::homePath() + '/');
    EXPECT_FALSE(form().IsTopMost());
    EXPECT_EQ(page(), "Associate");  // not yet associated
    // The first choice of an archive starts in the home folder as well.
    go("Startup");
    form().btnNextClick();
    ASSERT_EQ(page(), "GetZip");
    EXPECT_EQ(ui().ComboGetZip->currentText(), QDir::homePath() + '/');
    EXPECT_EQ(ui().SysTree1->GetSelection() + '/', QDir::homePath() + '/');
}

TEST_F(FormTest, UnusableSettingsFallBackAsDocumented)
{
    struct Row {
        const char *splitter, *floatValue;
        int bar;
        bool topMost;
        const char *splitterAfter, *floatAfter;
    };
    // "abc" and "" are no number, so the bar falls back to 45 and "45" is written back; "x" is
    // rewritten as "0".
    const Row rows[] = {
        {"abc", "2", 45, false, "45", "2"},  // "2" is neither on nor off: kept, not applied
        {"60", "1", 60, true, "60", "1"},
        {"", "x", 45, false, "45", "0"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.splitter);
        // The window and settings are cleared and new values stored, so the next access builds a
        // window that reads them.
        m_form.reset();
        clearSettings();
        storeSetting("SplitterPOS1", row.splitter);
        storeSetting("Float", row.floatValue);
        EXPECT_EQ(ui().TwoWaySplitter1->BarPosition(), row.bar);
        EXPECT_EQ(form().IsTopMost(), row.topMost);
        EXPECT_EQ(ui().CheckBox1->isChecked(), row.topMost);
        EXPECT_EQ(storedSetting("SplitterPOS1"), row.splitterAfter);
        EXPECT_EQ(storedSetting("Float"), row.floatAfter);
    }
}

TEST_F(FormTest, TopMostIsDroppedForANoticeAndRestoredAfter)
{
    storeSetting("Float", "1");
    ASSERT_TRUE(form().IsTopMost());
    bool topMostDuringBox = true;
    // The responder records the top-most state while the notice is open and answers it as if OK
    // were pressed.
    dialogs.responder = [&](const ScriptedDialogService::Call &) {
        topMostDuringBox = form().IsTopMost();
        return int(IDOK);
    };
    form().ShowMessageBox("Caption", "Text");
    EXPECT_FALSE(topMostDuringBox);
    EXPECT_TRUE(form().IsTopMost());
    // Unticking the option writes "0" and leaves the top-most band.
    ui().CheckBox1->setChecked(false);
    form().CheckBox1Click();
    EXPECT_EQ(storedSetting("Float"), "0");
    EXPECT_FALSE(form().IsTopMost());
}

TEST_F(FormTest, WorkFolderIsPrivateAndEmptiedWhenAlone)
{
    const QString work = form().State.TempDir;
    ASSERT_TRUE(work.endsWith("/"));
    // The work folder must not be readable by group or others.
    EXPECT_EQ(QFile::permissions(work) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    QFile leftover(work + "old-note.txt");
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    m_form.reset();
    // The rebuilt window runs with no other copy, so the leftover file is removed.
    form();  // alone: the old work files go
    EXPECT_FALSE(QFile::exists(work + "old-note.txt"));
}
