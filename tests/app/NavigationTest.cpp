/*
 * Tests of the wizard's page navigation, run through the FormTest fixture: each test moves to a
 * page with go(), calls the form's button handlers directly and checks page(), the buttons' states
 * and captions, and what the scripted dialogs and the help recorder saw. Answers are queued in
 * dialogs.answers before the click that asks, and dialogs.calls keeps every notice in the order it
 * was shown. The table-driven tests run each row under SCOPED_TRACE, so a failure names its page.
 */
#include "tests/app/FormFixture.h"

#include "app/ProgramVersion.h"
#include "app/wizard/Texts.h"
#include "framework/Application.h"
#include "framework/Notebook.h"
#include "tests/app/Keyboard.h"

#include <QApplication>
#include <QFile>
#include <QTest>


using namespace kavo::test;

namespace {
// The tests set Back on and Next off before each entry, so kKeep in the table expects Back enabled
// and Next disabled.
constexpr int kKeep = -1;  // a state the page entry leaves as it was
}

// The page table and the window's notebook name the same pages in the same order.
TEST_F(FormTest, PageTableMatchesTheNotebook)
{
    const TNotebook &book = form().KavoBook();
    // The notebook must hold exactly one page per Page value up to UpdateSummary, so casting each
    // index to Page covers the whole enum.
    ASSERT_EQ(book.PageCount(), static_cast<int>(Page::UpdateSummary) + 1);
    for (int i = 0; i < book.PageCount(); ++i) {
        const Page page = static_cast<Page>(i);
        EXPECT_EQ(PageName(page), book.PageName(i));
        // Name and page convert both ways: the name read from the notebook maps back to the same
        // Page.
        EXPECT_EQ(PageNamed(book.PageName(i)), page);
        EXPECT_EQ(TfrmKavo::RowOf(page).page, page);
    }
    // Lookup goes by the exact name: "getzip" finds nothing although "GetZip" is a page.
    EXPECT_FALSE(PageNamed("getzip").has_value());
}

// What every page shows and enables when it is entered.
TEST_F(FormTest, PageEntryStatesForEveryPage)
{
    // One row per page, in notebook order; back and next are 0 or 1, or kKeep for a button the
    // entry does not touch.
    struct Row {
        const char *page;
        bool picture;
        int back, next;
        const char *nextCaption;  // nullptr: not set by the entry
        const char *cancelCaption;
        const char *focus;  // the page's first control, or the one its entry names
    };
    // The order here is checked against the notebook below, so a page inserted in the window must
    // be inserted here at the same place.
    const Row rows[] = {
        {"Associate", true, 0, 1, nullptr, "&Cancel", "RadioYES"},
        {"Startup", true, 0, 1, nullptr, "&Cancel", "UnzipOption"},
        {"GetZip", false, 1, 0, nullptr, "&Cancel", "ListView1"},
        {"Password", true, 1, 0, nullptr, "&Cancel", "txtZipPassword"},
        {"AutoNoteShow", false, 1, 1, nullptr, "&Cancel", "btnNext"},
        {"SetupFound", true, 1, 1, nullptr, "&Cancel", "OptionRunSetup"},
        {"ZipContents", false, 1, 1, nullptr, "&Cancel", "ListView2"},
        {"DestFolder", false, 1, 1, nullptr, "&Cancel", "ComboDest"},  // the program's folder exists
        {"ZipName", true, 1, 0, "&Zip >", "&Cancel", "btnSaveAs"},
        {"AutoNoteAdd", false, 1, 1, nullptr, "&Cancel", "MemoAutoNoteAdd"},
        {"AddToZip", false, 1, 0, nullptr, "&Cancel", "btnAddFiles"},  // nothing to add yet
        {"Options", false, 1, 1, "&Next >", "&Cancel", "qt_tabwidget_tabbar"},
        {"ZipProgress", true, kKeep, kKeep, "&Next >", "&Cancel", "Button11"},
        {"Final", true, 0, 1, "&Next >", "E&xit", "OptionGoToFolder"},
        {"About", true, 1, 0, nullptr, "&Cancel", "btnAboutHelp"},
        {"ZipOptions", true, 1, 1, nullptr, "&Cancel", "CheckBox1"},
        {"Floppy", true, 1, 1, nullptr, "&Cancel", "CheckFloppy"},
        {"UpdateSummary", true, kKeep, kKeep, "&Update >", "&Cancel", "btnBack"}  // no control; Next kept disabled,
    };
    form();
    // Focus starts on Next, so a row that expects "btnNext" holds whether the entry moves focus
    // there or leaves it.
    kavo::test::FocusOn(ui().btnNext);
    ASSERT_EQ(form().KavoBook().PageCount(), 18);
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(form().KavoBook().PageName(i), QLatin1String(rows[i].page)) << "page order at " << i;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.page);
        // Each page is entered from another page, About for all but About itself, which is entered
        // from Startup, so every row's entry really runs.
        go(QLatin1String(row.page) == "About" ? "Startup" : "About");
        // Cancel's caption is reset first, so Final's "E&xit" can only come from Final's own
        // entry.
        ui().btnCancel->setText(Texts::CancelCaption);
        ui().btnBack->setEnabled(true);  // a known state for the pages that keep it
        ui().btnNext->setEnabled(false);
        go(row.page);
        EXPECT_EQ(page(), row.page);
        // isVisibleTo tests the picture against the form, so the result does not depend on the
        // window being on screen.
        EXPECT_EQ(ui().PicHolder->isVisibleTo(&form()), row.picture);
        EXPECT_EQ(ui().btnBack->isEnabled(), row.back == kKeep ? true : bool(row.back));
        EXPECT_EQ(ui().btnNext->isEnabled(), row.next == kKeep ? false : bool(row.next));
        // A caption the entry does not set carries over from the page before, so it is checked
        // only where the row names one.
        if (row.nextCaption) {
            EXPECT_EQ(ui().btnNext->text(), row.nextCaption);
        }
        EXPECT_EQ(ui().btnCancel->text(), row.cancelCaption);
        EXPECT_EQ(kavo::test::FocusName(), row.focus);
    }
}

// Where Back leads from each page. The flags are set after entry and choose among the targets:
// from "ZipContents" with a note and a setup program Back goes to "SetupFound", with only a note
// to "AutoNoteShow", with neither to "GetZip". Pages with no earlier page, such as "Associate" and
// "Final", stay where they are.
TEST_F(FormTest, BackTable)
{
    struct Row {
        const char *from;
        const char *to;
        // Flags default to false, so a row lists only its leading true values, in the order note,
        // setup, update.
        bool note = false, setup = false, update = false;
    };
    const Row rows[] = {
        {"GetZip", "Startup"},
        {"Password", "GetZip"},
        {"AutoNoteShow", "GetZip"},
        {"SetupFound", "AutoNoteShow", true},
        {"SetupFound", "GetZip"},
        {"ZipContents", "SetupFound", true, true},
        {"ZipContents", "AutoNoteShow", true},
        {"ZipContents", "GetZip"},
        {"DestFolder", "ZipContents"},
        {"ZipName", "Options"},
        {"AutoNoteAdd", "AddToZip"},
        {"AddToZip", "GetZip", false, false, true},
        {"AddToZip", "Startup"},
        {"Options", "AutoNoteAdd"},
        {"UpdateSummary", "Options"},
        {"Floppy", "ZipName"},
        {"ZipOptions", "About"},
        {"Associate", "Associate"},
        {"Startup", "Startup"},
        {"ZipProgress", "ZipProgress"},
        {"Final", "Final"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.from) + " -> " + row.to);
        (row.update ? ui().UpdateArchiveOption : ui().CreateArchiveOption)->setChecked(true);
        go(row.from);
        state().ZipHasNote = row.note;  // after entry: entering "GetZip" clears them
        state().ZipHasSetup = row.setup;
        // The handler is called directly, so Back's enabled state does not decide whether the move
        // happens.
        form().btnBackClick();
        EXPECT_EQ(page(), row.to);
    }
    go("DestFolder");
    // Back from "DestFolder" must turn the Unzip caption that page gives Next back into "&Next >".
    ui().btnNext->setText(Texts::UnzipCaption);
    form().btnBackClick();
    EXPECT_EQ(ui().btnNext->text(), "&Next >");
}

TEST_F(FormTest, AboutReturnsToThePageItCameFromWithItsStateIntact)
{
    go("Final");
    ui().OptionAnotherZipWiz->setChecked(true);
    // About remembers the page it was opened from; Back on About returns there with Final's choice
    // still checked.
    form().btnAboutClick();
    EXPECT_EQ(page(), "About");
    form().btnBackClick();
    EXPECT_EQ(page(), "Final");
    EXPECT_TRUE(ui().OptionAnotherZipWiz->isChecked());

    // Via the options page the earlier return page is kept.
    go("Startup");
    form().btnAboutClick();
    // Button1 on About leads to "ZipOptions", where, reached this way, Next is off, unlike the
    // plain entry in the table.
    form().Button1Click();
    EXPECT_EQ(page(), "ZipOptions");
    EXPECT_FALSE(ui().btnNext->isEnabled());
    // Opening About again from "ZipOptions" keeps "Startup" as the return page, so Back skips the
    // options page.
    form().btnAboutClick();
    form().btnBackClick();
    EXPECT_EQ(page(), "Startup");
    // Nothing remembered: Back on "About" stays.
    go("About");
    // go() enters About without the About button, so no return page is stored for this visit and
    // Back leaves the page as it is.
    form().btnBackClick();
    EXPECT_EQ(page(), "About");
}

// The version shown is the build's, the one --version prints and the package carries.
TEST_F(FormTest, AboutShowsTheProgramsVersion)
{
    go("About");
    // The label is a fixed prefix plus ProgramVersion(); the prefix holds a non-ASCII sign, so it
    // is built with fromUtf8.
    EXPECT_EQ(ui().lblAboutProduct->text(), QString::fromUtf8("Kavo Wizard™ version ") + ProgramVersion());
}

TEST_F(FormTest, NextOnTheSpinePages)
{
    go("Associate");
    // Choosing No still moves on to "Startup" and sets ZipAssociated, so Associate does not hold
    // the user on either answer.
    ui().RadioNO->setChecked(true);
    form().btnNextClick();
    EXPECT_EQ(page(), "Startup");
    EXPECT_TRUE(state().ZipAssociated);

    ui().CreateArchiveOption->setChecked(true);
    form().btnNextClick();
    // The Create job leads from "Startup" to "AddToZip", a page without the picture.
    EXPECT_EQ(page(), "AddToZip");
    EXPECT_FALSE(ui().PicHolder->isVisibleTo(&form()));

    // The table shows "AddToZip" entering with Next off; the handler is called directly and still
    // moves on to "AutoNoteAdd".
    form().btnNextClick();
    EXPECT_EQ(page(), "AutoNoteAdd");
    form().btnNextClick();
    EXPECT_EQ(page(), "Options");
    // "Options" opens on its first tab with the password panel shown.
    EXPECT_EQ(ui().TabNote1->currentIndex(), 0);
    EXPECT_FALSE(ui().pnlPassword->isHidden());
    form().btnNextClick();
    EXPECT_EQ(page(), "ZipName");
    EXPECT_EQ(ui().btnNext->text(), "&Zip >");

    go("ZipContents");
    form().btnNextClick();
    EXPECT_EQ(page(), "DestFolder");
    EXPECT_EQ(ui().btnNext->text(), "&Unzip >");
}

TEST_F(FormTest, NextRefusalsShowTheirNoticeAndStay)
{
    // A wrong password.
    go("Password");
    // Entering "Password" marks the password as failed before anything is typed, so Next refuses,
    // and its notice is the first one recorded.
    EXPECT_TRUE(state().PasswordFailed);
    form().btnNextClick();
    EXPECT_EQ(page(), "Password");
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].caption, "Incorrect Password");

    // The note must be acknowledged when the box is shown.
    go("AutoNoteShow");
    ui().CheckIAgree->show();
    ui().CheckIAgree->setChecked(false);
    form().btnNextClick();
    EXPECT_EQ(page(), "AutoNoteShow");
    EXPECT_EQ(dialogs.calls.back().caption, "Acknowledgement Required");
    ui().CheckIAgree->setChecked(true);
    form().btnNextClick();
    EXPECT_EQ(page(), "ZipContents");

    // An empty destination writes no setting.
    go("DestFolder");
    // The destination is emptied by hand; the refusal must come before any setting is written, and
    // storedSetting reports an unwritten key as "<absent>".
    ui().ComboDest->setEditText(QString());
    form().btnNextClick();
    EXPECT_EQ(page(), "DestFolder");
    EXPECT_EQ(dialogs.calls.back().caption, "Destination Folder Required");
    EXPECT_EQ(storedSetting("DestFolderDir"), "<absent>");

    // No archive chosen on "GetZip".
    ui().UnzipOption->setChecked(true);
    go("GetZip");
    // Next is forced on so the handler itself must refuse; it turns Next off again, since no
    // archive row is chosen.
    ui().btnNext->setEnabled(true);
    form().btnNextClick();
    EXPECT_EQ(page(), "GetZip");
    EXPECT_FALSE(ui().btnNext->isEnabled());
}

TEST_F(FormTest, OverwriteQuestionOnZipNameCancelLeavesTheFile)
{
    // A real file in the system temp folder, with content, so a wrongly confirmed overwrite would
    // remove or replace it.
    const QString existing = QDir::tempPath() + "/kavo-existing.zip";
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    file.close();
    go("ZipName");
    ui().NewZipTxt->addItem(existing);
    ui().NewZipTxt->setCurrentIndex(ui().NewZipTxt->count() - 1);
    // The overwrite question takes the queued Cancel, which keeps the wizard on "ZipName".
    dialogs.answers = {mrCancel};
    form().btnNextClick();
    EXPECT_EQ(page(), "ZipName");
    ASSERT_FALSE(dialogs.calls.empty());
    EXPECT_EQ(dialogs.calls.back().text,
              "The file \"" + existing + "\" aleady exists.  Would you like to overwrite this file?");
    EXPECT_TRUE(QFile::exists(existing));
    // The file lies outside the fixture's folders, so the test removes it.
    QFile::remove(existing);
}

TEST_F(FormTest, BusyIgnoresNextBackCancelAndAbout)
{
    go("Options");
    // While Busy, every button handler returns at once: no page change, no notice, and Cancel does
    // not hide the window.
    form().Busy = true;
    form().btnNextClick();
    form().btnBackClick();
    form().btnCancelClick();
    form().btnAboutClick();
    EXPECT_EQ(page(), "Options");
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_TRUE(form().isVisible());
    form().Busy = false;
}

TEST_F(FormTest, CancelAsksExceptOnFinal)
{
    go("Options");
    // A typed password shows that answering No leaves the page's input as it was.
    ui().txtPass->setText("secret");
    dialogs.answers = {mrNo};
    form().btnCancelClick();
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].text, "Do you want to exit Kavo Wizard?");
    EXPECT_EQ(dialogs.calls[0].buttons, unsigned(mbYes | mbNo));
    EXPECT_TRUE(form().isVisible());
    EXPECT_EQ(page(), "Options");
    EXPECT_EQ(ui().txtPass->text(), "secret");

    dialogs.answers = {mrYes};
    form().btnCancelClick();
    // Yes hides the window and ends with a HELP_QUIT call to the help system.
    EXPECT_FALSE(form().isVisible());
    ASSERT_FALSE(helpCalls.empty());
    EXPECT_EQ(helpCalls.back().first, HELP_QUIT);

    form().show();
    // On "Final" Cancel closes without asking: the count of recorded notices stays the same.
    go("Final");
    const size_t asked = dialogs.calls.size();
    form().btnCancelClick();
    EXPECT_FALSE(form().isVisible());
    EXPECT_EQ(dialogs.calls.size(), asked);
}

TEST_F(FormTest, CloseDuringAStepIsCarriedOutWhenTheStepEnds)
{
    go("Options");
    form().Busy = true;
    // close() during a step is refused but remembered: CancelPressed and RunAborted are set, and
    // the window stays visible.
    EXPECT_FALSE(form().close());
    EXPECT_TRUE(form().isVisible());
    EXPECT_TRUE(state().CancelPressed);
    EXPECT_TRUE(state().RunAborted);
    form().Busy = false;
    // Once Busy is cleared, the end of the next step carries out the close.
    form().btnNextClick();  // any step's end
    EXPECT_FALSE(form().isVisible());
}

TEST_F(FormTest, HelpKeys)
{
    go("Startup");
    // The form is made the active window so F1 reaches the widget that has focus.
    QApplication::setActiveWindow(&form());
    struct Row {
        QWidget *focus;
        // Each help call is recorded as a (command, topic) pair.
        int topic;  // 0: no help call
    };
    const Row rows[] = {
        {ui().UnzipOption, 40},
        {ui().btnAbout, 19},
        {ui().btnNext, 0},
        {&form(), 40},  // the form itself: the page shown
    };
    for (const Row &row : rows) {
        helpCalls.clear();
        FocusOn(row.focus);
        PressKey(Qt::Key_F1);
        if (row.topic == 0) {
            EXPECT_TRUE(helpCalls.empty()) << row.focus->objectName().toStdString();
            continue;
        }
        ASSERT_EQ(helpCalls.size(), 1u) << row.focus->objectName().toStdString();
        EXPECT_EQ(helpCalls[0], std::make_pair(int(HELP_CONTEXT), row.topic));
    }
    // The help button on "About" opens the contents.
    helpCalls.clear();
    // The About page's help button opens the contents with HELP_FINDER instead of a context topic.
    form().btnAboutHelpClick();
    ASSERT_EQ(helpCalls.size(), 1u);
    EXPECT_EQ(helpCalls[0].first, HELP_FINDER);
}

TEST_F(FormTest, DoubleClickOnAJobActsAtOnce)
{
    go("Startup");
    // A double-click on a job chooses it and moves on at once, with no Next click.
    QTest::mouseDClick(ui().CreateArchiveOption, Qt::LeftButton);
    EXPECT_EQ(page(), "AddToZip");
}

// The folder trees switch updates off while they fill; a page switch (which
// turns the notebook's updates off for a moment) must not leave them blank.
TEST_F(FormTest, FolderTreesPaintAfterTheirPageIsShown)
{
    go("GetZip");
    // Checked after go() returns, so the tree's own updates are on again once the page switch has
    // ended.
    EXPECT_TRUE(ui().SysTree1->updatesEnabled());
    go("DestFolder");
    EXPECT_TRUE(ui().SysTree2->updatesEnabled());
}
