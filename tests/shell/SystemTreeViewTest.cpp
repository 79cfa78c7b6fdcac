/*
 * Exercises TSystemTreeView against a real temporary folder hierarchy. The TreeTest fixture builds
 * the folders, and makeTree configures a tree between BeginLoading and Loaded while counting its
 * OnChange events. Each test then drives the tree through its public calls, through Qt item state,
 * or through the file system itself. Changes made on disk reach the tree through TFileChangeThread
 * watchers, so those tests pump events first and then poll with waitUntil. Context menus are
 * intercepted by a tracker installed with SetShellMenuTracker, which sees the offered commands and
 * returns the id to run. TearDown checks that every folder data record was freed and every watcher
 * thread ended.
 */
#include "framework/ScriptedDialogs.h"
#include "platform/shellns/Malloc.h"
#include "shell/FileChangeThread.h"
#include "shell/ShellMenu.h"
#include "shell/SystemListView.h"
#include "shell/SystemTreeView.h"
#include "tests/common/TempDir.h"
#include "tests/shell/ShellTestUtil.h"

#include <QDir>
#include <QLineEdit>
#include <QMouseEvent>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using kavo::test::waitUntil;

namespace {

// Converts a filesystem path to a QString through its native string, the form the tree's path
// calls take and return.
QString q(const fs::path &path) { return QString::fromStdString(path.string()); }

// Collects the captions of a node's direct children in display order; a null node yields an empty
// list because the loop condition tests it before calling Count.
QStringList childTexts(TTreeNode *node)
{
    QStringList texts;
    for (int i = 0; node && i < node->Count(); ++i)
        texts << node->Child(i)->Text();
    return texts;
}

// Returns the first direct child whose caption equals text, or nullptr when there is none or node
// is null; tests that dereference the result depend on the name being present.
TTreeNode *childNamed(TTreeNode *node, const QString &text)
{
    for (int i = 0; node && i < node->Count(); ++i) {
        if (node->Child(i)->Text() == text)
            return node->Child(i);
    }
    return nullptr;
}

// A temporary folder hierarchy shown in a tree rooted at it:
//   root/alpha/{a1, a2}, root/beta (empty), root/.hidden, root/file.txt
class TreeTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Pairs with FinalizeSystemTreeViewUnit in TearDown, which also checks that the records
        // made by this test were all freed.
        InitializeSystemTreeViewUnit();
        root = dir / "root";
        fs::create_directories(root / "alpha/a1");
        fs::create_directories(root / "alpha/a2");
        fs::create_directories(root / "beta");
        // .hidden is the only entry that ShowHiddenDirs filters out, and file.txt appears only
        // when the tree shows files.
        fs::create_directories(root / ".hidden");
        kavo::test::writeFile(root / "file.txt", "x");
    }

    void TearDown() override
    {
        // The tree and list are destroyed before the unit is finalised, so their folder data is
        // released and FolderDataCount can be expected to be zero.
        tree.reset();
        list.reset();
        // Clears any tracker a test installed, since several of them capture the test's local
        // variables by reference.
        kavo::shell::SetShellMenuTracker({});
        EXPECT_EQ(FolderDataCount, 0);
        EXPECT_NO_THROW(FinalizeSystemTreeViewUnit());
        // Watcher threads may end after the tree is gone, so their live count is polled rather
        // than read once.
        EXPECT_TRUE(waitUntil([] { return TFileChangeThread::LiveCount() == 0; }));
    }

    TSystemTreeView &makeTree(TRootFolder rootFolder = rfCustom)
    {
        // Replacing the pointer destroys any previous tree, which lets one test build several
        // trees in turn.
        tree = std::make_unique<TSystemTreeView>();
        tree->BeginLoading();
        tree->SetRootFolder(rootFolder);
        // Only rfCustom takes the custom directory; the other roots are given by the root folder
        // value alone.
        if (rootFolder == rfCustom)
            tree->SetCustomDir(q(root));
        // Read-only by default: the failure test relies on this to see no rename command, and the
        // rename test turns it off.
        tree->SetReadOnly(true);
        // Counts OnChange so a test can check that a real selection change fires one event and a
        // repeated or failed selection fires none.
        tree->OnChange = [this](TSystemTreeView *, TTreeNode *) { ++changes; };
        tree->Loaded();
        tree->show();
        return *tree;
    }

    TTreeNode *top() const { return tree->TopNode(0); }

    kavo::test::TempDir dir;
    fs::path root;
    std::unique_ptr<TSystemTreeView> tree;
    std::unique_ptr<TSystemListView> list;
    int changes = 0;
};

} // namespace

TEST_F(TreeTest, StartsWithTheRootAndItsChildrenOnly)
{
    makeTree();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(top()->Text(), "root");
    EXPECT_TRUE(top()->isExpanded());
    // Only folders are listed, in sorted order with .hidden first; file.txt is absent because
    // files are not shown by default.
    EXPECT_EQ(childTexts(top()), (QStringList{".hidden", "alpha", "beta"}));
    TTreeNode *alpha = childNamed(top(), "alpha");
    // alpha's own children are not read yet, so it has no child items but still shows an expand
    // indicator because it has subfolders; empty beta shows none.
    EXPECT_FALSE(alpha->Data->Enumerated);
    EXPECT_EQ(alpha->Count(), 0);
    EXPECT_EQ(alpha->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    EXPECT_EQ(childNamed(top(), "beta")->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);

    // The user expands alpha: only now are its children read, sorted.
    alpha->setExpanded(true);
    EXPECT_TRUE(alpha->Data->Enumerated);
    EXPECT_EQ(childTexts(alpha), (QStringList{"a1", "a2"}));
    // Six records, one per node: the root, its three children and alpha's two.
    EXPECT_EQ(FolderDataCount, 6);
}

TEST_F(TreeTest, CaptionAndHiddenFolderSettings)
{
    makeTree();
    tree->SetCustomDirCaption("My Root");
    EXPECT_EQ(top()->Text(), "My Root");
    // Setting ShowHiddenDirs alone leaves the existing nodes untouched; Reload rereads them, and
    // the custom caption survives the reload.
    tree->ShowHiddenDirs = false;
    EXPECT_EQ(childTexts(top()).size(), 3);  // read before the change
    tree->Reload();
    EXPECT_EQ(childTexts(top()), (QStringList{"alpha", "beta"}));
    EXPECT_EQ(top()->Text(), "My Root");
}

TEST_F(TreeTest, AFolderThatEnumeratesToNothingLosesItsButton)
{
    // beta gets a subfolder so that it starts with an indicator; removing that subfolder before
    // expanding makes the expansion find nothing.
    fs::create_directories(root / "beta/inner");  // beta is shown with a button
    makeTree();
    TTreeNode *beta = childNamed(top(), "beta");
    ASSERT_EQ(beta->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    fs::remove(root / "beta/inner");
    beta->setExpanded(true);
    // Once the read finds no children, the expansion is undone and the indicator dropped.
    EXPECT_FALSE(beta->isExpanded());
    EXPECT_EQ(beta->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
}

TEST_F(TreeTest, SetSelectionFindsTheDeepestNode)
{
    makeTree();
    // Expands alpha on the way down to a2 and fires one OnChange.
    tree->SetSelection(q(root / "alpha/a2"));
    ASSERT_NE(tree->Selected(), nullptr);
    EXPECT_EQ(tree->Selected()->Text(), "a2");
    EXPECT_TRUE(childNamed(top(), "alpha")->isExpanded());
    EXPECT_EQ(tree->GetSelection(), q(root / "alpha/a2"));
    EXPECT_EQ(changes, 1);

    // The same path again: nothing changes, no event.
    tree->SetSelection(q(root / "alpha/a2/"));
    EXPECT_EQ(changes, 1);

    // A path that does not parse: the selection stays, no event.
    tree->SetSelection(q(root / "alpha/missing"));
    EXPECT_EQ(tree->Selected()->Text(), "a2");
    EXPECT_EQ(changes, 1);
}

TEST_F(TreeTest, SetSelectionOfAPathNotInTheTreeSelectsTheFirstNode)
{
    makeTree();
    tree->ShowHiddenDirs = false;
    tree->Reload();
    // Selecting alpha first makes the fallback visible: a path that parses but has no node moves
    // the selection to the top node instead of keeping alpha.
    tree->SetSelection(q(root / "alpha"));
    tree->SetSelection(q(root / ".hidden"));  // parses, but is not shown
    EXPECT_EQ(tree->Selected(), top());
}

// A path under the home folder goes through Home, any other through Computer.
TEST_F(TreeTest, DesktopTreeSelectsAPathThroughHomeOrComputer)
{
    // The Desktop root has the four places Home, Desktop, Computer and Trash as its children.
    makeTree(rfDesktop);
    EXPECT_EQ(top()->Text(), "Desktop");
    EXPECT_EQ(childTexts(top()), (QStringList{"Home", "Desktop", "Computer", "Trash"}));
    // Climbs to the child of the top Desktop node, which is the place the selected path was
    // reached through.
    auto placeOf = [&](TTreeNode *node) {
        while (node->Parent() && node->Parent()->Parent())
            node = node->Parent();
        return node->Text();
    };
    // The temporary folder may or may not lie under the home folder, so the expected place is
    // computed instead of fixed.
    const bool underHome = q(root).startsWith(QDir::homePath() + '/');
    tree->SetSelection(q(root / "alpha/a1"));
    ASSERT_NE(tree->Selected(), nullptr);
    EXPECT_EQ(tree->Selected()->Text(), "a1");
    EXPECT_EQ(tree->GetSelection(), q(root / "alpha/a1"));
    EXPECT_EQ(placeOf(tree->Selected()), underHome ? "Home" : "Computer");
    // /usr/share is outside home, so it is reached through Computer.
    tree->SetSelection("/usr/share");
    ASSERT_NE(tree->Selected(), nullptr);
    EXPECT_EQ(tree->GetSelection(), "/usr/share");
    EXPECT_EQ(placeOf(tree->Selected()), "Computer");

    // Virtual items: no path and no watcher.
    TTreeNode *computer = childNamed(top(), "Computer");
    // Computer and Trash have no file-system path, so selecting them gives an empty path and no
    // watched node; Home does get a watcher.
    tree->setCurrentItem(computer);
    EXPECT_EQ(tree->GetSelection(), "");
    EXPECT_EQ(tree->WatchedNode(), nullptr);
    tree->setCurrentItem(childNamed(top(), "Trash"));
    EXPECT_EQ(tree->WatchedNode(), nullptr);
    tree->setCurrentItem(childNamed(top(), "Home"));
    EXPECT_EQ(tree->WatchedNode(), childNamed(top(), "Home"));
}

TEST_F(TreeTest, RootFoldersWithoutACounterpartGiveAnEmptyTree)
{
    // Each of these roots yields no top node, and SetSelection on the empty tree must not fail.
    for (TRootFolder rootFolder : {rfControlPanel, rfPrinters, rfNetHood, rfRecentDir, rfSendTo}) {
        makeTree(rootFolder);
        EXPECT_EQ(tree->topLevelItemCount(), 0) << int(rootFolder);
        tree->SetSelection(q(root));  // harmless on an empty tree
    }
    // rfFileSystem gives a Computer node whose first child is File System, and rfRecycleBin gives
    // a Trash node.
    makeTree(rfFileSystem);
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(top()->Text(), "Computer");
    EXPECT_EQ(top()->Child(0)->Text(), "File System");
    makeTree(rfRecycleBin);
    EXPECT_EQ(top()->Text(), "Trash");
}

TEST_F(TreeTest, AFolderCreatedOutsideAppearsUnderTheSelectedNode)
{
    makeTree();
    tree->SetSelection(q(root / "alpha"));
    TTreeNode *alpha = tree->Selected();
    alpha->setExpanded(true);
    // The selected node becomes the watched one; its watcher thread starts asynchronously, so the
    // test waits for exactly one live thread.
    ASSERT_EQ(tree->WatchedNode(), alpha);
    ASSERT_TRUE(waitUntil([] { return TFileChangeThread::LiveCount() == 1; }));
    // Events are pumped before a0 is created so that the watcher is running when the change
    // happens.
    kavo::test::pump(30);
    fs::create_directory(root / "alpha/a0");
    // a0 arrives through the watcher and is sorted in before a1 and a2, while the selection stays
    // on alpha.
    ASSERT_TRUE(waitUntil([&] { return alpha->Count() == 3; }));
    EXPECT_EQ(childTexts(alpha), (QStringList{"a0", "a1", "a2"}));
    EXPECT_EQ(tree->Selected(), alpha);
    EXPECT_EQ(tree->WatchedNode(), alpha);  // watching again

    // And a second change is seen by the new watcher.
    kavo::test::pump(30);
    // a3 shows that the watch was started again after the first notification.
    fs::create_directory(root / "alpha/a3");
    EXPECT_TRUE(waitUntil([&] { return alpha->Count() == 4; }));
    EXPECT_TRUE(alpha->isExpanded());
}

TEST_F(TreeTest, DeletingTheSelectedFolderMovesTheSelectionToItsParent)
{
    makeTree();
    tree->SetSelection(q(root / "beta"));
    ASSERT_EQ(tree->Selected()->Text(), "beta");
    kavo::test::pump(30);
    // Deleting the selected folder on disk moves the selection to its parent, drops beta from the
    // children and leaves the parent watched.
    fs::remove(root / "beta");
    ASSERT_TRUE(waitUntil([&] { return tree->Selected() == top(); }));
    EXPECT_EQ(childTexts(top()), (QStringList{".hidden", "alpha"}));
    EXPECT_EQ(tree->WatchedNode(), top());
}

TEST_F(TreeTest, RightClickShowsTheItemsCommandsButNotOnTheDesktop)
{
    int shown = 0;
    std::vector<std::string> verbs;
    // Stands in for showing the menu: records the verbs offered and returns 0, so no command is
    // chosen.
    kavo::shell::SetShellMenuTracker([&](const std::vector<kavo::shellns::MenuCommand> &commands, const QPoint &) {
        ++shown;
        verbs.clear();
        for (const auto &c : commands)
            verbs.push_back(c.verb);
        return 0;
    });
    makeTree(rfDesktop);
    // The Desktop top node offers no menu: ShowContextMenu returns false and the tracker is never
    // called.
    EXPECT_FALSE(tree->ShowContextMenu(top(), QPoint()));
    EXPECT_EQ(shown, 0);

    TTreeNode *home = childNamed(top(), "Home");
    QRect rect = tree->visualItemRect(home);
    // A real right-button press on Home's row both selects it and opens its menu, which the
    // tracker observes.
    QMouseEvent press(QEvent::MouseButtonPress, rect.center(), tree->viewport()->mapToGlobal(rect.center()),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree->viewport(), &press);
    EXPECT_EQ(tree->Selected(), home);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(verbs, (std::vector<std::string>{"open", "reveal", "properties"}));
}

TEST_F(TreeTest, MoveToTrashFromTheMenuTrashesTheFolder)
{
    // Chooses the command whose verb is delete by returning its id.
    kavo::shell::SetShellMenuTracker([](const std::vector<kavo::shellns::MenuCommand> &commands, const QPoint &) {
        for (const auto &c : commands) {
            if (c.verb == "delete")
                return c.id;
        }
        return 0;
    });
    makeTree();
    TTreeNode *beta = childNamed(top(), "beta");
    tree->setCurrentItem(beta);
    kavo::test::pump(30);
    // true means a command ran; beta then leaves the folder, and its info file appears in the
    // trash under XDG_DATA_HOME.
    EXPECT_TRUE(tree->ShowContextMenu(beta, QPoint()));
    EXPECT_FALSE(fs::exists(root / "beta"));
    fs::path trash = fs::path(std::getenv("XDG_DATA_HOME")) / "Trash";
    EXPECT_TRUE(fs::exists(trash / "info/beta.trashinfo"));
    // The tree notices the removal through its watcher and falls back to the root.
    EXPECT_TRUE(waitUntil([&] { return tree->Selected() == top() && !childNamed(top(), "beta"); }));
}

TEST_F(TreeTest, FailuresShowAnErrorBoxOrRaise)
{
    // Records each dialog the tree raises, with its text and buttons, so the test can check it.
    ScriptedDialogService dialogs;
    std::vector<std::string> verbs;
    kavo::shell::SetShellMenuTracker([&](const std::vector<kavo::shellns::MenuCommand> &commands, const QPoint &) {
        verbs.clear();
        int chosen = 0;
        for (const auto &c : commands) {
            verbs.push_back(c.verb);
            if (c.verb == "delete")
                chosen = c.id;
        }
        return chosen;
    });
    makeTree();  // read-only: no renaming offered
    TTreeNode *beta = childNamed(top(), "beta");
    // beta is removed on disk without the tree knowing, so the chosen delete command fails.
    fs::remove(root / "beta");  // gone behind the tree's back: trashing it fails
    // With ShowErrorDialogs on, the failure becomes one OK-only error box and ShowContextMenu
    // returns false.
    EXPECT_FALSE(tree->ShowContextMenu(beta, QPoint()));
    EXPECT_EQ(std::count(verbs.begin(), verbs.end(), "rename"), 0);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].text, "InvokeCommand failed. Result = $80004005");
    EXPECT_EQ(dialogs.calls[0].buttons, unsigned(mbOK));

    // With error dialogs off, the same failure raises EInvokeFailed.
    tree->ShowErrorDialogs = false;
    EXPECT_THROW(tree->ShowContextMenu(beta, QPoint()), EInvokeFailed);
    // A node added by hand has no folder data: GetNodeData raises ENoFolderData while dialogs are
    // off, and shows a box and returns nullptr once they are on.
    auto *orphan = new TTreeNode(tree.get());
    top()->addChild(orphan);
    try {
        tree->GetNodeData(orphan);
        ADD_FAILURE() << "no exception";
    } catch (const ENoFolderData &error) {
        EXPECT_STREQ(error.what(), "Could not get folder data.");
    }
    tree->ShowErrorDialogs = true;
    EXPECT_EQ(tree->GetNodeData(orphan), nullptr);
    EXPECT_EQ(dialogs.calls.back().text, "Could not get folder data.");
    // ENoUIObject formats its result code in the same way as the invoke failure message.
    EXPECT_EQ(ENoUIObject(0x80004005).what(), std::string("Could not get UI object. Result = $80004005"));
}

TEST_F(TreeTest, RenameInPlaceRenamesTheFolder)
{
    makeTree();
    // Renaming is only possible once read-only is turned off.
    tree->SetReadOnly(false);
    TTreeNode *alpha = childNamed(top(), "alpha");
    alpha->setExpanded(true);
    tree->setCurrentItem(alpha);
    tree->editItem(alpha, 0);
    auto *editor = tree->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    editor->setText("omega");
    // Emitting commitData hands the edited text to the tree without key events; the folder is
    // renamed on disk and its children's paths follow the new name.
    emit tree->itemDelegate()->commitData(editor);
    EXPECT_TRUE(fs::exists(root / "omega/a1"));
    EXPECT_EQ(alpha->Text(), "omega");
    EXPECT_EQ(tree->GetNodePath(alpha), q(root / "omega"));
    EXPECT_EQ(tree->GetNodePath(alpha->Child(0)), q(root / "omega/a1"));

    // A name that is taken: nothing happens.
    tree->editItem(childNamed(top(), "beta"), 0);
    editor = tree->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    editor->setText("omega");
    emit tree->itemDelegate()->commitData(editor);
    EXPECT_TRUE(childNamed(top(), "beta"));
    EXPECT_TRUE(fs::exists(root / "beta"));
}

TEST_F(TreeTest, BadEntriesShowAsThePlatformCan)
{
    // A directory name holding a byte that is not valid UTF-8, made with mkdir because the name is
    // raw bytes.
    std::string raw = (root / "bad\xff" "name").string();
    ASSERT_EQ(mkdir(raw.c_str(), 0755), 0);
    // A dangling symlink and a folder with all permissions removed.
    fs::create_symlink("nowhere", root / "broken");
    fs::create_directories(root / "locked/inner");
    fs::permissions(root / "locked", fs::perms::none);
    makeTree();
    // With files shown, file.txt and the broken link both appear, and the raw name shows under its
    // converted text.
    tree->SetShowFiles(true);
    QStringList texts = childTexts(top());
    EXPECT_TRUE(texts.contains("broken"));
    EXPECT_TRUE(texts.contains("file.txt"));
    EXPECT_TRUE(texts.contains(QString::fromUtf8("bad\xef\xbf\xbdname")));
    TTreeNode *locked = childNamed(top(), "locked");
    ASSERT_NE(locked, nullptr);
    locked->setExpanded(true);  // unreadable unless root: no children, no crash
    // The superuser bypasses permissions, so the empty-children check holds only for other users.
    if (geteuid() != 0) {
        EXPECT_EQ(locked->Count(), 0);
    }
    TTreeNode *bad = childNamed(top(), QString::fromUtf8("bad\xef\xbf\xbdname"));
    // The oddly named folder can still be selected and watched.
    tree->setCurrentItem(bad);
    EXPECT_EQ(tree->WatchedNode(), bad);
    // Permissions are restored so that TempDir can delete the folder afterwards.
    fs::permissions(root / "locked", fs::perms::owner_all);
}

TEST_F(TreeTest, TheLinkedListFollowsTheSelection)
{
    list = std::make_unique<TSystemListView>();
    list->show();
    makeTree();
    // The linked list view shows the selected folder's contents with files and hidden entries: two
    // for alpha, four for root.
    tree->SetListView(list.get());
    tree->SetSelection(q(root / "alpha"));
    EXPECT_EQ(list->Count(), 2);
    tree->SetSelection(q(root));
    EXPECT_EQ(list->Count(), 4);  // .hidden, alpha, beta, file.txt
}

TEST_F(TreeTest, SortAllUsesTheShellOrderOrTheGivenComparison)
{
    makeTree();
    // Compares captions in reverse order.
    TTVCompare reverse = [](TTreeNode *a, TTreeNode *b, intptr_t) { return -QString::compare(a->Text(), b->Text()); };
    tree->Reload();
    // gamma is created after the Reload, so it has no node and no sort brings it in.
    fs::create_directories(root / "gamma");
    childNamed(top(), "alpha")->setExpanded(true);
    EXPECT_TRUE(tree->CustomSortAll(reverse, 0));
    EXPECT_EQ(childTexts(top()), (QStringList{".hidden", "alpha", "beta"}));
    EXPECT_TRUE(tree->SortAll());
    // CompareNodes returns -1, 0 or 1, and a null node sorts before any other node.
    EXPECT_EQ(tree->CompareNodes(top()->Child(0), top()->Child(1)), -1);
    EXPECT_EQ(tree->CompareNodes(top()->Child(1), top()->Child(0)), 1);
    EXPECT_EQ(tree->CompareNodes(top(), top()), 0);
    EXPECT_EQ(tree->CompareNodes(nullptr, top()), -1);
}

// Runs without the fixture, so no tree holds records: one live record makes finalisation raise
// ELeaking, and freeing it lets finalisation succeed.
TEST(TreeUnit, FinalisationWithARecordAliveRaisesLeaking)
{
    InitializeSystemTreeViewUnit();
    EXPECT_NO_THROW(FinalizeSystemTreeViewUnit());
    // Null pointers and 0 are enough to create a counted record.
    TShellItemData *alive = NewShellItemData(nullptr, nullptr, nullptr, 0);
    try {
        FinalizeSystemTreeViewUnit();
        ADD_FAILURE() << "no exception";
    } catch (const ELeaking &error) {
        EXPECT_STREQ(error.what(), "Memory Leak Detected.  Not all folder data was freed.");
    }
    FreeShellItemData(alive);
    EXPECT_NO_THROW(FinalizeSystemTreeViewUnit());
}
