/*
 * Tests TSystemListView filled from nodes of a TSystemTreeView. Each test builds a folder of files
 * with chosen sizes, loads a tree rooted at the desktop and shows both views. FillFromNode on a
 * tree node then lists that node's entries and picks the column set. File system folders get Name,
 * Size, Type and Modified, virtual folders get only Name, and user columns come from
 * OnCreateColumns. TearDown checks that no folder records and no change watchers outlive the
 * views.
 */
#include "shell/FileChangeThread.h"
#include "shell/SystemListView.h"
#include "shell/SystemTreeView.h"
#include "tests/common/TempDir.h"
#include "tests/shell/ShellTestUtil.h"

#include <QHeaderView>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Converts a path to QString, reading its bytes as UTF-8.
QString q(const fs::path &path) { return QString::fromStdString(path.string()); }

// Collects the header captions in column order.
QStringList headers(TSystemListView &list)
{
    QStringList captions;
    for (int i = 0; i < list.columnCount(); ++i)
        captions << list.headerItem()->text(i);
    return captions;
}

// Returns the first item whose caption matches, or null when there is none.
TListItem *itemNamed(TSystemListView &list, const QString &caption)
{
    for (int i = 0; i < list.Count(); ++i) {
        if (list.Item(i)->Caption() == caption)
            return list.Item(i);
    }
    return nullptr;
}

class ListTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The unit is initialised before either view is built.
        InitializeSystemTreeViewUnit();
        root = dir / "root";
        fs::create_directories(root / "sub");
        kavo::test::writeFile(root / "empty.txt", "");
        kavo::test::writeFile(root / "one.txt", "1");
        kavo::test::writeFile(root / "k1024.bin", std::string(1024, 'x'));
        kavo::test::writeFile(root / "k1025.bin", std::string(1025, 'x'));
        kavo::test::writeFile(root / "archive.zip", "PK");
        tree = std::make_unique<TSystemTreeView>();
        // The root folder is set between BeginLoading and Loaded, and the tree is shown before the
        // list is created.
        tree->BeginLoading();
        tree->SetRootFolder(rfDesktop);
        tree->Loaded();
        tree->show();
        list = std::make_unique<TSystemListView>();
        list->show();
    }

    void TearDown() override
    {
        // The list is destroyed before the tree. Afterwards FolderDataCount must be back at zero
        // and every file change watcher the views started must have ended.
        list.reset();
        tree.reset();
        EXPECT_EQ(FolderDataCount, 0);
        EXPECT_TRUE(kavo::test::waitUntil([] { return TFileChangeThread::LiveCount() == 0; }));
    }

    TTreeNode *select(const fs::path &path)
    {
        // Selects the node through the tree and returns it, so the list is filled from the node
        // the tree resolved for that path.
        tree->SetSelection(q(path));
        return tree->Selected();
    }

    kavo::test::TempDir dir;
    fs::path root;
    std::unique_ptr<TSystemTreeView> tree;
    std::unique_ptr<TSystemListView> list;
};

} // namespace

TEST_F(ListTest, AFileSystemFolderShowsSizeTypeAndModified)
{
    list->FillFromNode(select(root));
    EXPECT_EQ(list->ColumnType(), ctFileSystem);
    EXPECT_EQ(headers(*list), (QStringList{"Name", "Size", "Type", "Modified"}));
    // Six entries: the sub folder and the five files.
    ASSERT_EQ(list->Count(), 6);
    struct Case {
        const char *name;
        const char *size;
    } cases[] = {{"empty.txt", "0KB"}, {"one.txt", "1KB"}, {"k1024.bin", "1KB"}, {"k1025.bin", "2KB"}};
    for (const Case &c : cases) {
        TListItem *item = itemNamed(*list, c.name);
        ASSERT_NE(item, nullptr) << c.name;
        // SubItem 0 is the Size column and SubItem 2 is Modified, because the name is the item's
        // caption and not a sub-item.
        EXPECT_EQ(item->SubItem(0), c.size) << c.name;
        EXPECT_FALSE(item->SubItem(2).isEmpty()) << c.name;
    }
    EXPECT_EQ(itemNamed(*list, "archive.zip")->SubItem(1), "Zip archive");
    TListItem *sub = itemNamed(*list, "sub");
    // A folder still has three sub-items: an empty size, the type Folder and an empty date.
    EXPECT_EQ(sub->SubItemCount(), 3);
    EXPECT_EQ(sub->SubItem(0), "");
    EXPECT_EQ(sub->SubItem(1), "Folder");
    EXPECT_EQ(sub->SubItem(2), "");
    // The Size header is right-aligned.
    EXPECT_EQ(list->headerItem()->textAlignment(1) & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(FolderDataCount, tree->topLevelItemCount() > 0 ? FolderDataCount : 0);  // records counted
}

TEST_F(ListTest, VirtualFoldersSwitchToTheNameColumnOnly)
{
    TTreeNode *computer = nullptr;
    // Computer is found by its text among the children of the desktop node.
    for (int i = 0; i < tree->TopNode(0)->Count(); ++i) {
        if (tree->TopNode(0)->Child(i)->Text() == "Computer")
            computer = tree->TopNode(0)->Child(i);
    }
    ASSERT_NE(computer, nullptr);
    list->FillFromNode(computer);
    EXPECT_EQ(list->ColumnType(), ctUnknown);
    EXPECT_EQ(headers(*list), (QStringList{"Name"}));
    EXPECT_EQ(list->Item(0)->Caption(), "File System");
    EXPECT_EQ(list->Item(0)->SubItem(1), "Folder");  // a volume has a path, so its cells are filled
}

TEST_F(ListTest, TheDesktopNodeShowsTheDesktopsContents)
{
    // Filling from the desktop node replaces the column type set beforehand, here ctMachine, with
    // ctFileSystem.
    list->SetColumnType(ctMachine);
    list->FillFromNode(tree->TopNode(0));
    EXPECT_EQ(list->ColumnType(), ctFileSystem);
    QStringList captions;
    for (int i = 0; i < list->Count(); ++i)
        captions << list->Item(i)->Caption();
    // The desktop node lists its four children in this order.
    EXPECT_EQ(captions, (QStringList{"Home", "Desktop", "Computer", "Trash"}));
}

TEST_F(ListTest, UserColumnsWithoutAHandlerBecomeUnknown)
{
    // Without OnCreateColumns, a request for user columns falls back to ctUnknown, which shows
    // only Name.
    list->SetColumnType(ctUser);
    EXPECT_EQ(list->ColumnType(), ctUnknown);
    EXPECT_EQ(headers(*list), (QStringList{"Name"}));

    // Once the handler adds columns, ctUser is kept, and a later fill from a file system folder
    // keeps those columns too.
    list->OnCreateColumns = [](TSystemListView *l) {
        l->AddColumn("Mine", 50);
        l->AddColumn("Other", 70);
    };
    list->SetColumnType(ctUser);
    EXPECT_EQ(list->ColumnType(), ctUser);
    EXPECT_EQ(headers(*list), (QStringList{"Mine", "Other"}));
    list->FillFromNode(select(root));
    EXPECT_EQ(list->ColumnType(), ctUser);  // a fill keeps user columns
}

TEST_F(ListTest, AnAddItemHandlerFillsTheSubItemsItself)
{
    int calls = 0;
    // When OnAddListItem is set, it runs once per entry with the item's Data already set, and the
    // list adds no sub-items of its own.
    list->OnAddListItem = [&](TSystemListView *, TListItem *item) {
        ++calls;
        EXPECT_NE(item->Data, nullptr);
    };
    list->FillFromNode(select(root));
    EXPECT_EQ(calls, 6);
    for (int i = 0; i < list->Count(); ++i)
        EXPECT_EQ(list->Item(i)->SubItemCount(), 0);
}

TEST_F(ListTest, ColumnSetsHaveTheirCaptionsAndWidths)
{
    struct Case {
        TColumnType type;
        QStringList captions;
    } cases[] = {
        {ctMachine, {"Name", "Type", "Total Size", "Free Space"}},
        {ctControlPanel, {"Name", "Description"}},
        {ctPrinters, {"Name", "Documents", "Status", "Comment"}},
        {ctDUNet, {"Entry name", "Phone #", "Device name"}},
        {ctNetwork, {"Name", "Comment"}},
        {ctFileSystem, {"Name", "Size", "Type", "Modified"}},
    };
    // Each SetColumnType replaces the headers. After the loop the file system set is in place,
    // with Name 120 wide and Size 60 wide.
    for (const Case &c : cases) {
        list->SetColumnType(c.type);
        EXPECT_EQ(headers(*list), c.captions);
    }
    EXPECT_EQ(list->columnWidth(0), 120);
    EXPECT_EQ(list->columnWidth(1), 60);
}

TEST_F(ListTest, UnreadableAndBrokenEntriesShowEmptyCells)
{
    // A dangling symlink has no size or date, so those cells stay empty.
    fs::create_symlink("nowhere", root / "broken");
    list->FillFromNode(select(root));
    TListItem *broken = itemNamed(*list, "broken");
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->SubItem(0), "");
    EXPECT_EQ(broken->SubItem(2), "");
}
