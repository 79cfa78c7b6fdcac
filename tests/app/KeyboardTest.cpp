// The Unzip job by keyboard alone: every key goes to the widget that has the
// focus, through the window, as a person's keyboard sends it.
#include "tests/app/Keyboard.h"
#include "tests/app/UnzipJobFixture.h"

#include "app/wizard/PathText.h"
#include "framework/Dialogs.h"
#include "framework/Notebook.h"
#include "shell/SystemTreeView.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMap>
#include <QTabWidget>
#include <QTest>
#include <functional>

using namespace kavo::test;

class KeyboardTest : public UnzipJobTest {
protected:
    // Through "Startup" to "GetZip" on the folder of the archives, by keys.
    void toGetZip()
    {
        // The Unzip choice and the start folder are set directly. Only the step from Startup to
        // GetZip is made by key, with Return on the focused radio button acting as Next.
        form();
        ui().UnzipOption->setChecked(true);
        form().InitialZipFolder = zips;
        go("Startup");
        FocusOn(ui().UnzipOption);
        PressKey(Qt::Key_Return);
        ASSERT_EQ(page(), "GetZip");
    }

    void toContents(const QString &archive)
    {
        toGetZip();
        // The row is selected directly, and Return with the list focused opens it.
        selectRow(QFileInfo(archive).fileName());
        FocusOn(ui().ListView1);
        PressKey(Qt::Key_Return);
        ASSERT_EQ(page(), "ZipContents");
    }

    // On through the destination, unzipped with Alt+U, to "Final".
    void toFinal(const QString &archive)
    {
        toContents(archive);
        // Return on ZipContents goes on to DestFolder, where the destination is filled in before
        // Alt+U.
        PressKey(Qt::Key_Return);
        ui().ComboDest->setEditText(dest);
        PressKey(Qt::Key_U, Qt::AltModifier);
        // The wait is needed because the accelerator's press is animated, so the page changes only
        // after the key call returns.
        ASSERT_TRUE(WaitUntil([&] { return page() == "Final"; }));
    }
};

// What a key does where the focus is; each row a defect a user met.
TEST_F(KeyboardTest, KeysActWhereTheFocusIs)
{
    const QString plain = makeZip("plain.zip", {{"one.txt", "1"}, {"two.txt", "2"}});
    makeZip("other.zip", {{"x.txt", "x"}});
    struct Row {
        const char *what;
        std::function<void()> run;
    };
    const Row rows[] = {
        {"typing a name with '.' in the ZIP file list selects it and never deletes; Enter opens it",
         [&] {
             toGetZip();
             selectRow("other.zip");
             FocusOn(ui().ListView1);
             // Typing acts as a search in the list, so "plain.zip" moves the selection away from
             // other.zip without raising any question.
             TypeText("plain.zip");
             EXPECT_TRUE(dialogs.calls.empty()) << "a typed key asked: " << dialogs.calls[0].text.toStdString();
             PressKey(Qt::Key_Return);
             EXPECT_TRUE(QFile::exists(plain));
             EXPECT_EQ(page(), "ZipContents");
             EXPECT_EQ(state().ZipFileName, plain);
         }},
        {"Delete in the ZIP file list asks, with No as the answer Enter gives",
         [&] {
             toGetZip();
             selectRow("plain.zip");
             FocusOn(ui().ListView1);
             PressKey(Qt::Key_Delete);
             ASSERT_EQ(dialogs.calls.size(), 1u);
             // The question's default is No, the answer Enter would give, and the archive is still
             // there afterwards.
             EXPECT_EQ(dialogs.calls[0].defaultButton, unsigned(mbNo));
             EXPECT_TRUE(QFile::exists(plain));
         }},
        {"Enter in the archive box lists the typed folder",
         [&] {
             toGetZip();
             // This subfolder holds only inner.zip, so after Enter the list must have exactly that
             // one row.
             QDir().mkpath(zips + "sub");
             makeZip("sub/inner.zip", {{"i.txt", "i"}});
             ui().ComboGetZip->clearEditText();
             FocusOn(ui().ComboGetZip);
             TypeText(zips + "sub/");
             PressKey(Qt::Key_Return);
             ASSERT_EQ(ui().ListView1->topLevelItemCount(), 1);
             EXPECT_EQ(kavo::test::CellText(ui().ListView1, 0, 0), "inner.zip");
         }},
        {"Enter on the focused Cancel button asks to exit instead of going on",
         [&] {
             toContents(plain);
             // The exit question is answered No, so the window stays on ZipContents.
             dialogs.answers = {mrNo};
             FocusOn(ui().btnCancel);
             PressKey(Qt::Key_Return);
             ASSERT_EQ(dialogs.calls.size(), 1u);
             EXPECT_EQ(dialogs.calls[0].text, "Do you want to exit Kavo Wizard?");
             EXPECT_EQ(page(), "ZipContents");
         }},
        {"Space on a focused button presses it too",
         [&] {
             toContents(plain);
             FocusOn(ui().btnBack);
             PressKey(Qt::Key_Space);
             EXPECT_EQ(page(), "GetZip");
         }},
        {"after Back from GetZip, Enter is Next again",
         [&] {
             toGetZip();
             FocusOn(ui().btnBack);
             // Return on the focused Back leads to Startup. The second Return checks that, with
             // the focus on the radio button, Next acts again.
             PressKey(Qt::Key_Return);
             ASSERT_EQ(page(), "Startup");
             FocusOn(ui().UnzipOption);
             PressKey(Qt::Key_Return);
             EXPECT_EQ(page(), "GetZip");
         }},
        {"after Back from DestFolder, Enter is Next again",
         [&] {
             toContents(plain);
             PressKey(Qt::Key_Return);
             ASSERT_EQ(page(), "DestFolder");
             // Back is clicked directly, and the following Return goes wherever the page put the
             // focus; it must still go on.
             form().btnBackClick();
             ASSERT_EQ(page(), "ZipContents");
             PressKey(Qt::Key_Return);
             EXPECT_EQ(page(), "DestFolder");
         }},
        {"the contents list opens on its first row: Space unticks it at once",
         [&] {
             toContents(plain);
             TRecordListView *list = ui().ListView2;
             ASSERT_EQ(FocusName(), "ListView2");
             // Space has to act on row 0 without any move first, so the list must open with that
             // row current.
             ASSERT_NE(list->CurrentRow(), -1);
             EXPECT_EQ(list->CurrentRow(), 0);
             PressKey(Qt::Key_Space);
             EXPECT_EQ(kavo::test::CheckState(list, 0), Qt::Unchecked);
         }},
        {"Alt+X on Final exits",
         [&] {
             toFinal(plain);
             PressKey(Qt::Key_X, Qt::AltModifier);
             EXPECT_TRUE(WaitUntil([&] { return !form().isVisible(); }));
         }},
        {"Enter on the focused Exit button on Final exits",
         [&] {
             toFinal(plain);
             // On Final btnCancel is the Exit button, and the window is expected hidden right
             // after the key, with no wait.
             FocusOn(ui().btnCancel);
             PressKey(Qt::Key_Return);
             EXPECT_FALSE(form().isVisible());
         }},
    };
    // Each row starts from a new window and empty dialog calls and answers, so one row's questions
    // cannot reach the next.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        m_form.reset();
        dialogs.calls.clear();
        dialogs.answers.clear();
        row.run();
    }
}

// Every page of the job gives the focus to its first control, or to the one
// its entry names, whichever way it was reached; on "Final" the arrows move
// the choice and Enter carries it out.
TEST_F(KeyboardTest, EveryPageStartsWithTheFocusWhereTheHandsExpectIt)
{
    // The password and the autonote file make the job pass through the Password and AutoNoteShow
    // pages before ZipContents.
    makeZip("locked.zip", {{"one.txt", "1"}, {"autonote.txt", "Read me."}}, {"-P", "pw"});
    toGetZip();
    EXPECT_EQ(FocusName(), "SysTree1");
    selectRow("locked.zip");
    FocusOn(ui().ListView1);
    PressKey(Qt::Key_Return);
    ASSERT_EQ(page(), "Password");
    EXPECT_EQ(FocusName(), "txtZipPassword");
    TypeText("pw");
    PressKey(Qt::Key_Return);
    ASSERT_EQ(page(), "AutoNoteShow");
    EXPECT_EQ(FocusName(), "btnNext");  // nothing to acknowledge: Enter goes on
    PressKey(Qt::Key_Return);
    ASSERT_EQ(page(), "ZipContents");
    EXPECT_EQ(FocusName(), "ListView2");
    PressKey(Qt::Key_Return);
    ASSERT_EQ(page(), "DestFolder");
    EXPECT_EQ(FocusName(), "ComboDest");
    // Alt+B goes back, and the focus must land on the contents list again rather than stay where
    // DestFolder had it.
    PressKey(Qt::Key_B, Qt::AltModifier);
    ASSERT_TRUE(WaitUntil([&] { return page() == "ZipContents"; }));
    EXPECT_EQ(FocusName(), "ListView2");
    PressKey(Qt::Key_Return);
    ui().ComboDest->setEditText(dest);
    PressKey(Qt::Key_U, Qt::AltModifier);
    ASSERT_TRUE(WaitUntil([&] { return page() == "Final"; }));
    // Final opens with the focus on its first choice, Go to folder.
    EXPECT_EQ(FocusName(), "OptionGoToFolder");
    // No mail after an unzip: two steps down is the last option.
    PressKey(Qt::Key_Down);
    PressKey(Qt::Key_Down);
    EXPECT_EQ(FocusName(), "OptionExit");
    EXPECT_TRUE(ui().OptionExit->isChecked());
    PressKey(Qt::Key_Return);
    EXPECT_TRUE(WaitUntil([&] { return !form().isVisible(); }));
}

// Started with an archive while not associated: the question comes first,
// then the archive named is the chosen one, in its folder, and Enter opens it.
TEST_F(KeyboardTest, CommandLineArchiveIsTheChosenOneAfterTheStartQuestion)
{
    makeZip("aaa.zip", {{"a.txt", "a"}});
    // aaa.zip sorts before named.zip, so a selection on named.zip must come from the command line
    // and not from the list's first row.
    const QString named = makeZip("named.zip", {{"n.txt", "n"}});
    form();
    go("Startup");
    form().ProcessCommandLine({named});
    ui().ListView2->clear();
    // Answering No here with Return must lead to Startup, and the named archive must still be the
    // chosen one once GetZip lists its folder.
    go("Associate");
    ui().RadioNO->setChecked(true);
    FocusOn(ui().RadioNO);
    PressKey(Qt::Key_Return);
    ASSERT_EQ(page(), "Startup");
    ui().UnzipOption->setChecked(true);
    FocusOn(ui().UnzipOption);
    PressKey(Qt::Key_Return);
    ASSERT_EQ(page(), "GetZip");
    const int row = ui().ListView1->CurrentRow();
    ASSERT_NE(row, -1);
    EXPECT_EQ(kavo::test::CellText(ui().ListView1, row, 0), "named.zip");
    EXPECT_TRUE(ui().ListView1->IsRowSelected(row));
    // The tree must show the archive's folder, compared with a trailing slash as zips carries one.
    EXPECT_EQ(WithSlash(ui().SysTree1->GetSelection()), zips);
    PressKey(Qt::Key_Return);
    EXPECT_EQ(page(), "ZipContents");
    EXPECT_EQ(state().ZipFileName, named);
}

// Each accelerator on a page has one owner, among the page's own controls
// and the buttons under it.
TEST_F(FormTest, AcceleratorsAreUniqueOnEveryPage)
{
    // Every page is visited in turn, so the common buttons are checked in the visible and enabled
    // state that page gives them.
    const TNotebook &book = form().KavoBook();
    const QList<QAbstractButton *> common = {ui().btnAbout, ui().btnBack, ui().btnNext, ui().btnCancel};
    for (int i = 0; i < book.PageCount(); ++i) {
        go(book.PageName(i));
        QWidget *pageWidget = book.Page(book.PageName(i));
        QMap<QChar, QString> owners;
        auto claim = [&](const QString &text) {
            const int amp = text.indexOf('&');
            // Only the first '&' counts. Text with none, with one at the very end, or with a
            // doubled "&&" for a literal ampersand claims no key. For "&Next" the key is 'n',
            // lowercased so that "&N" and "&n" clash.
            if (amp < 0 || amp + 1 >= text.size() || text[amp + 1] == '&')
                return;
            const QChar key = text[amp + 1].toLower();
            EXPECT_FALSE(owners.contains(key)) << book.PageName(i).toStdString() << ": \"" << text.toStdString()
                                               << "\" and \"" << owners.value(key).toStdString() << "\" share Alt+"
                                               << QString(key).toStdString();
            owners.insert(key, text);
        };
        // Hidden and disabled controls take no keys.
        for (QAbstractButton *button : common)
            if (button->isVisible() && button->isEnabled())
                claim(button->text());
        // Page controls are tested with isVisibleTo the page, as that page would show them. Tab
        // titles are claimed whatever their state.
        for (QAbstractButton *button : pageWidget->findChildren<QAbstractButton *>())
            if (button->isVisibleTo(pageWidget) && button->isEnabled())
                claim(button->text());
        for (QLabel *label : pageWidget->findChildren<QLabel *>())
            if (label->buddy() && label->isVisibleTo(pageWidget))
                claim(label->text());
        for (QTabWidget *tabs : pageWidget->findChildren<QTabWidget *>())
            for (int t = 0; t < tabs->count(); ++t)
                claim(tabs->tabText(t));
    }
}

// The folder trees hide dot-folders until Ctrl+H, and reach a folder under
// the home folder through Home, not from the file-system root.
TEST_F(KeyboardTest, TreesHideDotFoldersAndGoThroughHome)
{
    const QString home = QDir::homePath();
    QDir().mkpath(home + "/.secret");
    QDir().mkpath(home + "/work/zips");
    toGetZip();
    TSystemTreeView *tree = ui().SysTree1;
    tree->SetSelection(home + "/work/zips");
    TTreeNode *node = tree->Selected();
    ASSERT_TRUE(node);
    EXPECT_EQ(tree->GetNodePath(node), home + "/work/zips");
    // The selected node is home/work/zips, so two parents up must be home, and home's own parent
    // must be the first top node.
    TTreeNode *homeNode = node->Parent() ? node->Parent()->Parent() : nullptr;
    ASSERT_TRUE(homeNode);
    EXPECT_EQ(tree->GetNodePath(homeNode), home);
    EXPECT_EQ(homeNode->Parent(), tree->TopNode(0)) << "reached through Computer instead of Home";

    auto childNames = [&](TTreeNode *parent) {
        QStringList names;
        for (int i = 0; i < parent->Count(); ++i)
            names << parent->Child(i)->text(0);
        return names;
    };
    EXPECT_FALSE(childNames(homeNode).contains(".secret"));
    FocusOn(tree);
    // Ctrl+H reveals dot-folders without losing the selection. Home is then reselected and
    // expanded so that its listed children include .secret.
    PressKey(Qt::Key_H, Qt::ControlModifier);
    TTreeNode *shown = tree->Selected();
    ASSERT_TRUE(shown);
    EXPECT_EQ(tree->GetNodePath(shown), home + "/work/zips") << "the selection stays";
    tree->SetSelection(home);
    ASSERT_TRUE(tree->Selected());
    tree->ExpandNode(tree->Selected());
    EXPECT_TRUE(childNames(tree->Selected()).contains(".secret"));
}
