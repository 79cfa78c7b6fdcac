/*
 * Shows a namespace folder's contents as rows of a QTreeWidget, with columns chosen by folder
 * kind. FillFromNode clears the list and enumerates the folder behind a tree node, or the desktop
 * for the root; each row gets a TShellItemData record, and file-system items get size, type and
 * date cells. Records are freed in bulk by FreeAllItemData or one by one when a TListItem is
 * destroyed and calls itemDeleted.
 */
#include "shell/SystemListView.h"

#include "platform/shellns/FileDetails.h"
#include "platform/shellns/FileTypes.h"
#include "platform/shellns/IconList.h"
#include "platform/shellns/SystemIcons.h"
#include "shell/Brackets.h"
#include "shell/ShellMenu.h"
#include "shell/SystemTreeView.h"

#include <QDateTime>
#include <QFile>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QHeaderView>
#include <QLocale>
#include <QMouseEvent>

#include <cstring>

using namespace kavo::shellns;
using kavo::shell::HourGlass;
using kavo::shell::UpdateBracket;

namespace {
// Starting value of each item's attributes before the folder is asked in AddListItem.
constexpr uint32_t kListAttributeMask = 0x800F0177;
}

// Commits an edited item's text only when the item was renamed.
class ListEditDelegate : public QStyledItemDelegate {
public:
    explicit ListEditDelegate(TSystemListView *list) : QStyledItemDelegate(list), m_list(list) {}

    // Nothing is written into the model: the text changes only when itemEdited's rename succeeds,
    // so a refused rename leaves the old name showing.
    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        auto *line = qobject_cast<QLineEdit *>(editor);
        auto *item = static_cast<TListItem *>(m_list->itemFromIndex(index));
        if (line && item && index.column() == 0)
            m_list->itemEdited(item, line->text());
    }

private:
    TSystemListView *m_list;
};

TListItem::TListItem(TSystemListView *owner) : m_owner(owner) {}

// An item with an owner reports to it so its record is freed and OnDeletion runs; an item with no
// owner frees its own record.
TListItem::~TListItem()
{
    if (m_owner)
        m_owner->itemDeleted(this);
    else
        FreeShellItemData(Data);
}

// Cells fill left to right after the name: the first call writes column 1, aligned like its header
// when that column exists.
void TListItem::AddSubItem(const QString &text)
{
    ++m_subItems;
    setText(m_subItems, text);
    if (m_owner && static_cast<size_t>(m_subItems) < m_owner->m_alignments.size())
        setTextAlignment(m_subItems, m_owner->m_alignments[static_cast<size_t>(m_subItems)] | Qt::AlignVCenter);
}

TSystemListView::TSystemListView(QWidget *parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSortingEnabled(false);
    setAllColumnsShowFocus(true);
    setItemDelegate(new ListEditDelegate(this));
    setEditTriggers(EditKeyPressed | SelectedClicked);
}

void TSystemListView::SetReadOnly(bool value)
{
    m_readOnly = value;
    // Read-only also removes rename from the context menu and makes the rename callback refuse,
    // both through m_readOnly.
    setEditTriggers(value ? NoEditTriggers : EditTriggers(EditKeyPressed | SelectedClicked));
}

void TSystemListView::itemEdited(TListItem *item, const QString &text)
{
    TShellItemData *data = item->Data;
    if (!data || text.isEmpty())
        return;
    // A rename the folder refuses, or one that gives no new id, leaves the record and text
    // untouched.
    IdList renamed = nullptr;
    if (Failed(data->ParentFolder->SetNameOf(this, data->RelativeIdList, QFile::encodeName(text).toStdString(), 0x20,
                                             &renamed)) ||
        !renamed)
        return;
    // The absolute list ends with the item's own id: replace that id.
    size_t prefix = kavo::shell::IdListSize(data->AbsoluteIdList) - kavo::shell::IdListSize(data->RelativeIdList);
    // Both sizes include the 2-byte terminator, so the difference is the parent's ids: ids of 10,
    // 8 and 12 bytes give 32 - 14 = 18; the two extra zero bytes terminate the copy.
    IdList parentList = kavo::shell::AllocIdList(prefix + 2);
    if (parentList) {
        std::memcpy(parentList, data->AbsoluteIdList, prefix);
        IdList absolute = kavo::shell::ConcatIdLists(parentList, renamed);
        kavo::shell::FreeIdList(parentList);
        if (absolute) {
            kavo::shell::FreeIdList(data->AbsoluteIdList);
            data->AbsoluteIdList = absolute;
        }
    }
    kavo::shell::FreeIdList(data->RelativeIdList);
    data->RelativeIdList = renamed;
    item->setText(0, text);
}

TSystemListView::~TSystemListView()
{
    // Set first so the items clear() destroys do not fire OnDeletion; their records were already
    // freed and nulled by FreeAllItemData.
    m_destroying = true;
    FreeAllItemData();
    clear();
}

void TSystemListView::showEvent(QShowEvent *event)
{
    QTreeWidget::showEvent(event);
    // Columns are built once, on the first show, unless loading is still in progress; Loaded then
    // builds them.
    if (m_windowCreated)
        return;
    m_windowCreated = true;
    if (!m_loading)
        CreateColumns(m_columnType);
}

void TSystemListView::Loaded()
{
    m_loading = false;
    CreateColumns(m_columnType);
}

void TSystemListView::SetColumnType(TColumnType value)
{
    if (value == m_columnType)
        return;
    m_columnType = value;
    if (!m_loading)
        CreateColumns(value);
}

void TSystemListView::AddColumn(const QString &caption, int width, Qt::Alignment alignment)
{
    // m_alignments has one entry per column so far, so its size is the new column's index and
    // AddSubItem can look up a cell's alignment.
    int column = static_cast<int>(m_alignments.size());
    m_alignments.push_back(alignment);
    setColumnCount(column + 1);
    headerItem()->setText(column, caption);
    headerItem()->setTextAlignment(column, alignment | Qt::AlignVCenter);
    setColumnWidth(column, width);
}

void TSystemListView::CreateColumns(TColumnType type)
{
    m_alignments.clear();
    setColumnCount(0);
    const int w1 = ColumnWidth1, w2 = ColumnWidth2, w3 = ColumnWidth3, w4 = ColumnWidth4;
    switch (type) {
    case ctFileSystem:
        AddColumn("Name", w1);
        AddColumn("Size", w2, Qt::AlignRight);
        AddColumn("Type", w3);
        AddColumn("Modified", w4);
        break;
    case ctMachine:
        AddColumn("Name", w1);
        AddColumn("Type", w2);
        AddColumn("Total Size", w3, Qt::AlignRight);
        AddColumn("Free Space", w4, Qt::AlignRight);
        break;
    case ctControlPanel:
        AddColumn("Name", w1);
        AddColumn("Description", w2);
        break;
    case ctPrinters:
        AddColumn("Name", w1);
        AddColumn("Documents", w2, Qt::AlignHCenter);
        AddColumn("Status", w3);
        AddColumn("Comment", w4);
        break;
    case ctDUNet:
        AddColumn("Entry name", w1);
        AddColumn("Phone #", w2, Qt::AlignRight);
        AddColumn("Device name", w3);
        break;
    case ctNetwork:
        AddColumn("Name", w1);
        AddColumn("Comment", w2);
        break;
    case ctUser:
        if (OnCreateColumns) {
            OnCreateColumns(this);
            break;
        }
        // Without a handler a user column set falls back to the name column, and the stored type
        // becomes ctUnknown so FillFromNode picks a type again.
        m_columnType = ctUnknown;
        [[fallthrough]];
    case ctUnknown:
        AddColumn("Name", w1);
        break;
    }
}

void TSystemListView::FreeAllItemData()
{
    // Records are freed but the rows stay; Data is nulled so a row's later destruction does not
    // free them again.
    for (int i = 0; i < Count(); ++i) {
        TListItem *item = Item(i);
        FreeShellItemData(item->Data);
        item->Data = nullptr;
    }
}

void TSystemListView::itemDeleted(TListItem *item)
{
    FreeShellItemData(item->Data);
    item->Data = nullptr;
    if (!m_destroying && OnDeletion)
        OnDeletion(this, item);
}

TShellItemData *TSystemListView::GetItemData(TListItem *item)
{
    if (item && item->Data)
        return item->Data;
    kavo::shell::ReportShellError(ShowErrorDialogs, ENoFolderData());
    return nullptr;
}

void TSystemListView::FillFromNode(TTreeNode *node)
{
    if (!m_windowCreated)
        return;
    setCurrentItem(nullptr);
    FreeAllItemData();
    clear();
    if (!node)
        return;
    // A node with a parent is a folder reached through its parent folder; a node without one lists
    // the desktop folder.
    if (node->Parent()) {
        TShellItemData *data = GetNodeDataOf(node);
        if (!data)
            return;
        // Starts as the file-system bit; the list counts as a file-system folder only when the
        // call succeeds and the answer still has that bit.
        uint32_t attributes = SFGAO_FILESYSTEM;
        bool fileSystem = Succeeded(data->ParentFolder->GetAttributesOf(data->RelativeIdList, &attributes)) &&
                          (attributes & SFGAO_FILESYSTEM);
        if (m_columnType != ctUser)
            SetColumnType(fileSystem ? ctFileSystem : ctUnknown);
        RefPtr<ShellFolder> folder;
        if (Succeeded(data->ParentFolder->BindToObject(data->RelativeIdList, folder.put())))
            enumerateInto(folder.get(), node);
        return;
    }
    RefPtr<ShellFolder> desktop;
    if (Failed(GetDesktopFolder(desktop.put())))
        return;
    if (m_columnType != ctUser)
        SetColumnType(ctFileSystem);
    enumerateInto(desktop.get(), node);
}

TShellItemData *TSystemListView::GetNodeDataOf(TTreeNode *node)
{
    if (node && node->Data)
        return node->Data;
    kavo::shell::ReportShellError(ShowErrorDialogs, ENoFolderData());
    return nullptr;
}

bool TSystemListView::enumerateInto(ShellFolder *folder, TTreeNode *node)
{
    // Both brackets are declared before flush, so flush's destructor adds the pending rows while
    // updates are still off and the wait cursor still shows.
    UpdateBracket updates(this);
    HourGlass hourGlass(this);
    QLocale user = QLocale::system();
    // Formats and locale are cached here for addFileSystemColumns, which reads them for every
    // item.
    m_dateFormat = user.dateFormat(QLocale::ShortFormat);
    m_timeFormat = user.timeFormat(QLocale::ShortFormat);
    m_locale = QLocale(user.name());  // the same conventions, without asking the system per item
    uint32_t flags = SHCONTF_FOLDERS | SHCONTF_NONFOLDERS;
    if (ShowHiddenFiles)
        flags |= SHCONTF_INCLUDEHIDDEN;
    RefPtr<EnumIdList> items;
    if (Failed(folder->EnumObjects(flags, items.put())) || !items)
        return false;
    bool fetched = false;
    ConstIdList base = node && node->Data ? node->Data->AbsoluteIdList : nullptr;
    // Items join the list together at the end: one insertion instead of one per item.
    QList<QTreeWidgetItem *> pending;
    struct Flush {
        TSystemListView *list;
        QList<QTreeWidgetItem *> &pending;
        ~Flush()
        {
            // Cleared before the rows are added, so a later AddListItem inserts at once instead of
            // into a list that no longer exists.
            list->m_pending = nullptr;
            list->addTopLevelItems(pending);
        }
    } flush{this, pending};
    m_pending = &pending;
    IdList item = nullptr;
    while (items->Next(&item) == S_OK) {
        fetched = true;
        IdList absolute = kavo::shell::ConcatIdLists(base, item);
        // AddListItem takes both lists only when it returns an item; otherwise they are freed
        // here.
        if (!AddListItem(folder, absolute, node, item)) {
            kavo::shell::FreeIdList(absolute);
            kavo::shell::FreeIdList(item);
        }
        item = nullptr;
    }
    return fetched;
}

TListItem *TSystemListView::AddListItem(ShellFolder *folder, IdList absoluteIdList, TTreeNode *,
                                        IdList relativeIdList)
{
    std::string name;
    // An item without a display name is skipped, and the caller still owns its lists.
    if (Failed(folder->GetDisplayNameOf(relativeIdList, SHGDN_NORMAL, &name)))
        return nullptr;
    uint32_t attributes = kListAttributeMask;
    if (Failed(folder->GetAttributesOf(relativeIdList, &attributes)))
        attributes = 0;
    auto *item = new TListItem(this);
    item->Data = NewShellItemData(folder, absoluteIdList, relativeIdList, attributes);
    item->ImageIndex = GetIconIndex(absoluteIdList, false);
    item->setIcon(0, SystemIcon(item->ImageIndex));
    item->setText(0, QString::fromStdString(name));
    if (attributes & SFGAO_CANRENAME)
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    if (OnAddListItem) {
        // With a handler the row is inserted at once, bypassing m_pending, so the handler sees it
        // in the list and fills its own cells.
        addTopLevelItem(item);
        OnAddListItem(this, item);
        return item;
    }
    // Cells are filled before the item joins the list: one insertion, no change signals.
    std::string path;
    if (GetPathFromIdList(absoluteIdList, &path))
        addFileSystemColumns(item, path);
    if (m_pending)
        m_pending->append(item);
    else
        addTopLevelItem(item);
    return item;
}

void TSystemListView::addFileSystemColumns(TListItem *item, const std::string &path)
{
    FileDetails details = ReadFileDetails(path);
    // Sizes round up to whole kilobytes: 1 byte and 1024 bytes both show 1KB, 1025 bytes shows
    // 2KB, 0 shows 0KB.
    item->AddSubItem(details.readable ? QString::number((details.size + 1023) / 1024) + QLatin1String("KB")
                                      : QString());
    item->AddSubItem(QString::fromStdString(details.typeName).left(80));
    // An unreadable item still gets an empty Modified cell, so every row has the same four cells.
    if (!details.readable) {
        item->AddSubItem(QString());
        return;
    }
    QDateTime modified = QDateTime::fromSecsSinceEpoch(details.modified);
    item->AddSubItem(m_locale.toString(modified.date(), m_dateFormat) + QLatin1Char(' ') +
                     m_locale.toString(modified.time(), m_timeFormat));
}

bool TSystemListView::ShowContextMenu(TListItem *item, const QPoint &screenPoint)
{
    HourGlass hourGlass(this);
    TShellItemData *data = GetItemData(item);
    if (!data)
        return false;
    // The rename callback checks m_readOnly when it runs, not when the menu opened.
    return kavo::shell::RunItemContextMenu(*data, this, CMF_EXPLORE, m_readOnly, ShowErrorDialogs, screenPoint,
                                           [this, item] {
                                               if (m_readOnly)
                                                   return false;
                                               editItem(item, 0);
                                               return true;
                                           });
}

void TSystemListView::mousePressEvent(QMouseEvent *event)
{
    // The base handler runs first; only a right-click with no PopupMenu set opens the shell menu,
    // at the click's screen position.
    QTreeWidget::mousePressEvent(event);
    if (event->button() != Qt::RightButton || PopupMenu)
        return;
    auto *item = static_cast<TListItem *>(itemAt(event->position().toPoint()));
    if (!item)
        return;
    setCurrentItem(item);
    ShowContextMenu(item, viewport()->mapToGlobal(event->position().toPoint()));
}
