/*
 * Shows a shell namespace as a tree of folders. Reload resolves one root, either a special folder
 * or a custom path parsed against the desktop folder, and adds it as the single top-level node.
 * Children are read only when a node first expands, through CanExpand and PopulateNode, and each
 * node owns a TShellItemData record holding its parent folder and its relative and absolute id
 * lists. Selecting a node fills the attached TSystemListView and starts a TFileChangeThread on its
 * path, and that watcher's notice refreshes or re-selects nodes. Sorting uses Qt's sortChildren,
 * whose operator< calls lessThan with either a temporarily installed comparer or the parent
 * folder's CompareIDs. Most work waits until the widget is first shown and is deferred while
 * BeginLoading is in effect.
 */
#include "shell/SystemTreeView.h"

#include "platform/shellns/IconList.h"
#include "platform/shellns/SystemIcons.h"
#include "shell/Brackets.h"
#include "shell/FileChangeThread.h"
#include "shell/ShellMenu.h"
#include "shell/SystemListView.h"

#include <QDir>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyledItemDelegate>

using namespace kavo::shellns;
using kavo::shell::HourGlass;
using kavo::shell::UpdateBracket;

namespace {

// Initial value handed to GetAttributesOf in AddNode, which then tests the file-system, rename and
// has-subfolder bits of the answer.
constexpr uint32_t kTreeAttributeMask = 0xF00F0177;
// Passed unchanged to SetNameOf when a node is renamed.
constexpr uint32_t kRenameFlags = 0x20;

// Uses the enum's value directly as the index, so the table order must follow TRootFolder's order;
// rfCustom never reaches here because Reload parses the custom path instead.
int specialFolderOf(TRootFolder root)
{
    static constexpr int csidl[] = {
        CSIDL_DESKTOP,  CSIDL_BITBUCKET, CSIDL_CONTROLS,  CSIDL_DESKTOPDIRECTORY, CSIDL_DRIVES,
        CSIDL_FAVORITES, CSIDL_FONTS,    CSIDL_NETWORK,   CSIDL_NETHOOD,          CSIDL_PERSONAL,
        CSIDL_PRINTERS, CSIDL_PROGRAMS,  CSIDL_RECENT,    CSIDL_SENDTO,           CSIDL_STARTMENU,
        CSIDL_STARTUP,  CSIDL_TEMPLATES, CSIDL_DRIVES,
    };
    return csidl[root];
}

// The shell calls take byte strings, so paths go through Qt's local file-name encoding;
// GetNodePath reverses this with decodeName.
std::string toNativePath(const QString &path) { return QFile::encodeName(path).toStdString(); }

} // namespace

// Commits an edited node's text only when the item was renamed.
class TreeEditDelegate : public QStyledItemDelegate {
public:
    explicit TreeEditDelegate(TSystemTreeView *tree) : QStyledItemDelegate(tree), m_tree(tree) {}

    // The model is never written here: the node keeps its old text unless renameNode succeeds and
    // nodeEdited sets the new one.
    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        auto *line = qobject_cast<QLineEdit *>(editor);
        auto *node = static_cast<TTreeNode *>(m_tree->itemFromIndex(index));
        if (line && node)
            m_tree->nodeEdited(node, line->text());
    }

private:
    TSystemTreeView *m_tree;
};

TTreeNode::TTreeNode(TSystemTreeView *owner) : m_owner(owner) {}

// Deleting a Qt item deletes its children, so each descendant runs this too; an owned node goes
// through nodeDeleted, which also stops a watcher on it.
TTreeNode::~TTreeNode()
{
    if (m_owner)
        m_owner->nodeDeleted(this);
    else
        FreeShellItemData(Data);
}

// Every item in this tree is assumed to be a TTreeNode; a node without an owner is never less than
// another.
bool TTreeNode::operator<(const QTreeWidgetItem &other) const
{
    auto *node = const_cast<TTreeNode *>(static_cast<const TTreeNode *>(&other));
    return m_owner && m_owner->lessThan(const_cast<TTreeNode *>(this), node);
}

TSystemTreeView::TSystemTreeView(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);  // ShowRoot
    setSortingEnabled(false);
    setUniformRowHeights(true);
    setEditTriggers(EditKeyPressed | SelectedClicked);
    setItemDelegate(new TreeEditDelegate(this));
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current, QTreeWidgetItem *) { SelectionChanged(static_cast<TTreeNode *>(current)); });
    // ExpandNode has already run CanExpand and raised m_internalExpand, so this check only runs
    // for expansions the user starts; a refused one is closed again straight away.
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *item) {
        auto *node = static_cast<TTreeNode *>(item);
        if (!m_internalExpand && !CanExpand(node)) {
            ++m_internalExpand;
            node->setExpanded(false);
            --m_internalExpand;
            return;
        }
        Expanded(node);
    });
}

// m_destroying is set before clear so nodeDeleted skips OnDeletion, and the records are freed
// first, so the node destructors find null data.
TSystemTreeView::~TSystemTreeView()
{
    if (m_watcher)
        m_watcher->RequestStop();  // it ends and frees itself
    m_watcher = nullptr;
    m_destroying = true;
    FreeAllNodeData();
    clear();
}

// Reload runs once, on the first show, unless BeginLoading was called; Loaded then does it.
void TSystemTreeView::showEvent(QShowEvent *event)
{
    QTreeWidget::showEvent(event);
    if (m_windowCreated)
        return;
    m_windowCreated = true;
    if (!m_loading)
        Reload();
}

void TSystemTreeView::Loaded()
{
    m_loading = false;
    Reload();
}

// Like the other setters, this only reloads on a real change, and while loading it just stores the
// value for Loaded to apply.
void TSystemTreeView::SetRootFolder(TRootFolder value)
{
    if (value == m_rootFolder)
        return;
    m_rootFolder = value;
    if (!m_loading)
        Reload();
}

void TSystemTreeView::SetCustomDir(const QString &value)
{
    if (value == m_customDir)
        return;
    m_customDir = value;
    if (!m_loading)
        Reload();
}

// Retitles the existing top node in place; on a reload, AddNode uses the caption only when the
// root is rfCustom.
void TSystemTreeView::SetCustomDirCaption(const QString &value)
{
    if (value == m_customDirCaption)
        return;
    m_customDirCaption = value;
    if (topLevelItemCount() > 0)
        TopNode(0)->setText(0, value);
}

void TSystemTreeView::SetShowFiles(bool value)
{
    if (value == m_showFiles)
        return;
    m_showFiles = value;
    if (!m_loading)
        Reload();
}

void TSystemTreeView::SetReadOnly(bool value)
{
    m_readOnly = value;
    // m_readOnly also makes the context menu's rename callback refuse.
    setEditTriggers(value ? NoEditTriggers : EditTriggers(EditKeyPressed | SelectedClicked));
}

// A newly attached list is filled at once from the current selection.
void TSystemTreeView::SetListView(TSystemListView *value)
{
    if (value == m_listView)
        return;
    m_listView = value;
    TTreeNode *node = Selected();
    if (m_listView && node && node->Data)
        m_listView->FillFromNode(node);
}

// Parent for shell dialogs: the tree once shown, else its parent, else the active window, which
// may be null.
QWidget *TSystemTreeView::OwnerWindow() const
{
    if (m_windowCreated)
        return const_cast<TSystemTreeView *>(this);
    if (parentWidget())
        return parentWidget();
    return QApplication::activeWindow();
}

void TSystemTreeView::Reload()
{
    if (!m_windowCreated)
        return;
    // Clearing the selection first runs SelectionChanged with null, which stops the watcher before
    // the nodes and their records go.
    setCurrentItem(nullptr);
    FreeAllNodeData();
    clear();

    RefPtr<ShellFolder> desktop;
    if (Succeeded(GetDesktopFolder(desktop.put()))) {
        IdList root = nullptr;
        HRESULT hr;
        if (m_rootFolder == rfCustom)
            hr = desktop->ParseDisplayName(toNativePath(m_customDir), &root, nullptr);
        else
            hr = GetSpecialFolderLocation(specialFolderOf(m_rootFolder), &root);
        if (Succeeded(hr)) {
            // The root's absolute list is a separate copy of its relative list, so the record
            // holds two allocations; on failure both are freed here.
            IdList absolute = kavo::shell::ConcatIdLists(nullptr, root);
            TTreeNode *node = AddNode(desktop.get(), absolute, nullptr, root);
            // AddNode returns null, keeping neither list, when a file-system root is not itself in
            // the file system.
            if (!node) {
                kavo::shell::FreeIdList(absolute);
                kavo::shell::FreeIdList(root);
            } else if (ExpandRoot && topLevelItemCount() > 0) {
                ExpandNode(node);
            }
        }
    }
    if (SortType != stNone)
        SortAll();
}

// On success the new node's record takes both id lists; on null the caller still owns them. A
// failed name lookup gives an empty caption.
TTreeNode *TSystemTreeView::AddNode(ShellFolder *folder, IdList absoluteIdList, TTreeNode *parentNode,
                                    IdList relativeIdList)
{
    std::string name;
    if (Failed(folder->GetDisplayNameOf(relativeIdList, SHGDN_NORMAL, &name)))
        name.clear();
    QString text = QString::fromStdString(name);
    if (!parentNode && m_rootFolder == rfCustom && !m_customDirCaption.isEmpty())
        text = m_customDirCaption;
    uint32_t attributes = kTreeAttributeMask;
    if (Failed(folder->GetAttributesOf(relativeIdList, &attributes)))
        attributes = 0;
    // In file-system mode, items that are neither file-system objects nor ancestors of one are
    // skipped.
    if (m_rootFolder == rfFileSystem && !(attributes & (SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR)))
        return nullptr;

    auto *node = new TTreeNode(this);
    node->Data = NewShellItemData(folder, absoluteIdList, relativeIdList, attributes);
    node->setText(0, text);
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    node->ImageIndex = GetIconIndex(absoluteIdList, false);
    node->SelectedIndex = GetIconIndex(absoluteIdList, true);
    node->setIcon(0, SystemIconPair(node->ImageIndex, node->SelectedIndex));
    // Until the children are read, the expand indicator follows the item's has-subfolder
    // attribute.
    node->setChildIndicatorPolicy((attributes & SFGAO_HASSUBFOLDER) ? QTreeWidgetItem::ShowIndicator
                                                                    : QTreeWidgetItem::DontShowIndicator);
    // While PopulateNode is batching children of this parent, the node waits in the pending list
    // instead of joining the tree.
    if (m_pending && parentNode == m_pendingParent)
        m_pending->append(node);
    else if (parentNode)
        parentNode->addChild(node);
    else
        addTopLevelItem(node);
    return node;
}

// Folders are always listed, hidden ones with ShowHiddenDirs, files with m_showFiles. The result
// is true if the enumeration yielded at least one item, even if AddNode refused all of them.
bool TSystemTreeView::PopulateNode(ShellFolder *folder, TTreeNode *node)
{
    UpdateBracket updates(this);
    HourGlass hourGlass(this);
    uint32_t flags = SHCONTF_FOLDERS;
    if (ShowHiddenDirs)
        flags |= SHCONTF_INCLUDEHIDDEN;
    if (m_showFiles)
        flags |= SHCONTF_NONFOLDERS;
    RefPtr<EnumIdList> items;
    if (Failed(folder->EnumObjects(flags, items.put())) || !items)
        return false;
    bool result = false;
    // For a null node the base is null, so each item's absolute list is a copy of its relative
    // one.
    ConstIdList base = node && node->Data ? node->Data->AbsoluteIdList : nullptr;
    // Nodes join the tree together at the end: one insertion instead of one per node.
    QList<QTreeWidgetItem *> pending;
    // Declared after `pending`, so it is destroyed first, while the list still exists; on any exit
    // it clears m_pending and inserts the batch.
    struct Flush {
        TSystemTreeView *tree;
        TTreeNode *node;
        QList<QTreeWidgetItem *> &pending;
        ~Flush()
        {
            tree->m_pending = nullptr;
            if (node)
                node->addChildren(pending);
            else
                tree->addTopLevelItems(pending);
        }
    } flush{this, node, pending};
    m_pending = &pending;
    m_pendingParent = node;
    IdList item = nullptr;
    // Each id belongs to the new node's record after a successful AddNode; otherwise it is freed
    // with its absolute copy.
    while (items->Next(&item) == S_OK) {
        result = true;
        IdList absolute = kavo::shell::ConcatIdLists(base, item);
        if (!AddNode(folder, absolute, node, item)) {
            kavo::shell::FreeIdList(absolute);
            kavo::shell::FreeIdList(item);
        }
        item = nullptr;
    }
    return result;
}

// OnExpanding may veto first. The first expansion reads the children: normally by binding the
// node's relative id through its parent folder, but the desktop root's top node has no parent, so
// the desktop folder is enumerated directly. Example: a folder with no subfolders gives
// PopulateNode false, so allow is false, the indicator is removed and the expansion is undone.
bool TSystemTreeView::CanExpand(TTreeNode *node)
{
    bool allow = true;
    if (OnExpanding)
        OnExpanding(this, node, allow);
    if (!allow)
        return false;
    TShellItemData *data = node->Data;
    if (data && !data->Enumerated) {
        if (node->Parent() || m_rootFolder != rfDesktop) {
            RefPtr<ShellFolder> folder;
            if (Succeeded(data->ParentFolder->BindToObject(data->RelativeIdList, folder.put()))) {
                // Marked before reading, so an empty folder is not read again on each expand
                // attempt.
                data->Enumerated = true;
                allow = PopulateNode(folder.get(), node);
            } else {
                allow = false;  // a folder that cannot be opened (gone, unmounted)
            }
        } else {
            RefPtr<ShellFolder> desktop;
            if (Succeeded(GetDesktopFolder(desktop.put())))
                PopulateNode(desktop.get(), node);
            // The desktop root keeps allow true whether or not the enumeration succeeded.
            data->Enumerated = true;
        }
    }
    node->setChildIndicatorPolicy(allow ? QTreeWidgetItem::DontShowIndicatorWhenChildless
                                        : QTreeWidgetItem::DontShowIndicator);
    return allow;
}

// Returns true for a node that is already open; Expanded still runs through the itemExpanded
// signal.
bool TSystemTreeView::ExpandNode(TTreeNode *node)
{
    if (!node)
        return false;
    if (node->isExpanded())
        return true;
    if (!CanExpand(node))
        return false;
    ++m_internalExpand;
    node->setExpanded(true);
    --m_internalExpand;
    return true;
}

// Newly shown children are always sorted in shell order, whatever SortType is; the empty comparer
// makes lessThan fall back to CompareNodes.
void TSystemTreeView::Expanded(TTreeNode *node)
{
    {
        UpdateBracket updates(this);
        TTVCompare shell;
        sortChildrenOf(node, shell, 0);
    }
    if (OnExpanded)
        OnExpanded(this, node);
}

// Null sorts first; a node without data or a parent folder compares equal to anything.
int TSystemTreeView::CompareNodes(TTreeNode *a, TTreeNode *b) const
{
    if (a == b)
        return 0;
    if (!a)
        return -1;
    if (!b)
        return 1;
    if (!a->Data || !a->Data->ParentFolder)
        return 0;
    HRESULT hr = a->Data->ParentFolder->CompareIDs(0, a->Data->RelativeIdList,
                                                   b->Data ? b->Data->RelativeIdList : nullptr);
    // The low byte, read as signed, carries the order: low bits 0xFF give -1, 0x01 give 1, 0 gives
    // 0.
    return static_cast<int8_t>(hr & 0xFF);
}

bool TSystemTreeView::lessThan(TTreeNode *a, TTreeNode *b) const
{
    // The installed comparer is used only when one is set and it holds a callable.
    if (m_sortCompare && *m_sortCompare)
        return (*m_sortCompare)(a, b, m_sortData) < 0;
    return CompareNodes(a, b) < 0;
}

// The comparer is held by pointer only for the call; saving and restoring the previous one keeps
// an enclosing sort's comparer intact.
void TSystemTreeView::sortChildrenOf(QTreeWidgetItem *parent, const TTVCompare &compare, intptr_t data)
{
    if (parent->childCount() < 2)
        return;
    const TTVCompare *saved = m_sortCompare;
    intptr_t savedData = m_sortData;
    m_sortCompare = &compare;
    m_sortData = data;
    // The model's own sort keeps selection and expanded nodes where they are.
    parent->sortChildren(0, Qt::AscendingOrder);
    m_sortCompare = saved;
    m_sortData = savedData;
}

// The given comparer orders only the top-level nodes; the iterator then visits every node and
// sorts its children in shell order.
bool TSystemTreeView::CustomSortAll(TTVCompare compare, intptr_t data)
{
    if (!m_windowCreated)
        return false;
    sortChildrenOf(invisibleRootItem(), compare, data);
    TTVCompare shell;
    QTreeWidgetItemIterator it(this);
    for (; *it; ++it)
        sortChildrenOf(*it, shell, 0);
    return true;
}

bool TSystemTreeView::SortAll()
{
    if (!m_windowCreated)
        return false;
    UpdateBracket updates(this);
    // A null comparer means shell order everywhere.
    return CustomSortAll(nullptr, 0);
}

// Frees the records but keeps the nodes; callers clear the tree next, so nodeDeleted finds nothing
// left to free.
void TSystemTreeView::FreeAllNodeData()
{
    QTreeWidgetItemIterator it(this);
    for (; *it; ++it) {
        auto *node = static_cast<TTreeNode *>(*it);
        FreeShellItemData(node->Data);
        node->Data = nullptr;
    }
}

// The record is freed before the delete; the destructor's nodeDeleted then sees null data but
// still fires OnDeletion.
void TSystemTreeView::DeleteNode(TTreeNode *node)
{
    if (!node)
        return;
    FreeShellItemData(node->Data);
    node->Data = nullptr;
    delete node;
}

void TSystemTreeView::nodeDeleted(TTreeNode *node)
{
    FreeShellItemData(node->Data);
    node->Data = nullptr;
    // A deleted watched node stops its watcher, so no notice arrives for a node that no longer
    // exists.
    if (node == m_watchedNode) {
        if (m_watcher)
            m_watcher->RequestStop();
        m_watcher = nullptr;
        m_watchedNode = nullptr;
    }
    if (!m_destroying && OnDeletion)
        OnDeletion(this, node);
}

TShellItemData *TSystemTreeView::GetNodeData(TTreeNode *node)
{
    if (node && node->Data)
        return node->Data;
    kavo::shell::ReportShellError(ShowErrorDialogs, ENoFolderData());
    return nullptr;
}

// Empty for virtual items that have no file-system path.
QString TSystemTreeView::GetNodePath(TTreeNode *node) const
{
    if (!node || !node->Data)
        return {};
    std::string path;
    if (!GetPathFromIdList(node->Data->AbsoluteIdList, &path))
        return {};
    return QFile::decodeName(QByteArray::fromStdString(path));
}

QString TSystemTreeView::GetSelection() const
{
    if (!m_windowCreated)
        return {};
    return GetNodePath(Selected());
}

void TSystemTreeView::SetSelection(const QString &path)
{
    if (topLevelItemCount() == 0)
        return;
    TTreeNode *first = TopNode(0);
    // The top node must be expanded so its children exist for both lookups below.
    if (!first->isExpanded())
        ExpandNode(first);
    if (first->Count() == 0)
        return;
    if (TTreeNode *node = FindNodeUnderPlace(path)) {
        UpdateBracket updates(this);
        setCurrentItem(node);
        return;
    }
    // The first child's parent folder is the folder the top node opened, so the parsed list is
    // relative to the top node, which is where FindNodeByIdList starts.
    TShellItemData *data = GetNodeData(first->Child(0));
    if (!data || !data->ParentFolder)
        return;
    IdList list = nullptr;
    if (Failed(data->ParentFolder->ParseDisplayName(toNativePath(path), &list, nullptr)))
        return;
    {
        UpdateBracket updates(this);
        TTreeNode *node = FindNodeByIdList(list);
        setCurrentItem(node);
    }
    kavo::shell::FreeIdList(list);
}

// A folder under one of the root's places (Home, Desktop) is reached through
// that place, as the user sees it, rather than from the file-system root
// through Computer. Null when no place holds the path, or a folder on the way
// is not shown (hidden); the file-system route then decides.
TTreeNode *TSystemTreeView::FindNodeUnderPlace(const QString &path)
{
    const QString target = QDir::cleanPath(path);
    TTreeNode *root = TopNode(0);
    TTreeNode *place = nullptr;
    QString placePath;
    // The longest matching place wins, and "/" is skipped. Example: with places /home/u and
    // /home/u/Desktop, the target /home/u/Desktop/a picks Desktop.
    for (int i = 0; i < root->Count(); ++i) {
        const QString candidate = GetNodePath(root->Child(i));
        if (candidate.isEmpty() || candidate == QLatin1String("/") || candidate.size() <= placePath.size())
            continue;
        if (target == candidate || target.startsWith(candidate + '/')) {
            place = root->Child(i);
            placePath = candidate;
        }
    }
    if (!place)
        return nullptr;
    TTreeNode *node = place;
    QString walked = placePath;
    // Each remaining part is matched by full path after expanding. Example: place /home/u and
    // target /home/u/x/y check /home/u/x, then /home/u/x/y; if the target equals the place, the
    // place is returned.
    for (const QString &part : target.mid(placePath.size()).split('/', Qt::SkipEmptyParts)) {
        ExpandNode(node);
        walked += '/' + part;
        TTreeNode *next = nullptr;
        for (int i = 0; i < node->Count() && !next; ++i)
            if (GetNodePath(node->Child(i)) == walked)
                next = node->Child(i);
        if (!next)
            return nullptr;
        node = next;
    }
    return node;
}

// Remembers the selected path across the reload and selects it again afterwards.
void TSystemTreeView::ToggleHiddenDirs()
{
    const QString selected = GetSelection();
    ShowHiddenDirs = !ShowHiddenDirs;
    Reload();
    if (!selected.isEmpty())
        SetSelection(selected);
}

// Walks the list one id at a time from the top node, expanding each match so the next level
// exists. With no match at some level, it returns the deepest node matched so far, not null; an
// empty list gives the top node.
TTreeNode *TSystemTreeView::FindNodeByIdList(ConstIdList list)
{
    if (topLevelItemCount() == 0)
        return nullptr;
    TTreeNode *current = TopNode(0);
    if (IsEmptyList(list))
        return current;
    int index = 0;
    ConstIdList rest = list;
    IdList item = kavo::shell::CopyFirstItemId(rest);
    while (item && index < current->Count()) {
        TTreeNode *child = current->Child(index);
        TShellItemData *data = child->Data;
        bool match = data && data->ParentFolder &&
                     data->ParentFolder->CompareIDs(0, data->RelativeIdList, item) == 0;
        if (!match) {
            ++index;
            continue;
        }
        current = child;
        kavo::shell::FreeIdList(item);
        item = nullptr;
        rest = kavo::shell::NextItemId(rest);
        if (IsEmptyList(rest))
            break;
        item = kavo::shell::CopyFirstItemId(rest);
        ExpandNode(current);
        index = 0;
    }
    kavo::shell::FreeIdList(item);
    return current;
}

void TSystemTreeView::SelectionChanged(TTreeNode *node)
{
    if (OnChange)
        OnChange(this, node);
    // The handler may let messages run, and the folder watcher may then have
    // read a folder again and replaced `node`: go on with what is current.
    node = Selected();
    if (m_listView && node && node->Data)
        m_listView->FillFromNode(node);
    StartWatching(node);
}

// Any running watcher is stopped, even when the new node has no path; only directory-name changes
// are watched.
void TSystemTreeView::StartWatching(TTreeNode *node)
{
    if (m_watcher)
        m_watcher->RequestStop();
    m_watcher = nullptr;
    m_watchedNode = nullptr;
    QString path = GetNodePath(node);
    if (path.isEmpty())
        return;  // a virtual item
    m_watchedNode = node;
    m_watcher = new TFileChangeThread(toNativePath(path), ChangeFilterBit(cfDirName), false);
    m_watcher->OnChanged = [this](TFileChangeThread &) { WatchedFolderChanged(); };
}

// A notice has three outcomes: the folder is still a directory, so its children are read again and
// it is watched anew; the path exists but is not a directory, so the parent is watched; or it is
// gone, so the parent is refreshed and selected.
void TSystemTreeView::WatchedFolderChanged()
{
    m_watcher = nullptr;  // the watcher that reports ends after this notice
    TTreeNode *node = m_watchedNode;
    QString path = GetNodePath(node);
    if (path.isEmpty())
        return;
    // Trailing slashes are trimmed for QFileInfo, keeping a lone "/": "/data/" becomes "/data".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    QFileInfo info(path);
    if (info.isDir()) {
        RefreshNode(node);
        StartWatching(node);
    } else if (info.exists()) {
        StartWatching(node->Parent());
    } else {
        TTreeNode *parent = node->Parent();
        RefreshNode(parent);
        setCurrentItem(parent);
        // setCurrentItem started a watcher only if the selection actually changed.
        if (parent && !m_watcher)
            StartWatching(parent);  // already the current node: no selection change to start it
    }
}

// Deleting the children runs nodeDeleted for each one, firing OnDeletion and stopping a watcher on
// any of them. Clearing Enumerated makes CanExpand read the folder again, and the node is reopened
// only if it was open before.
void TSystemTreeView::RefreshNode(TTreeNode *node)
{
    if (!node)
        return;
    bool wasExpanded = node->isExpanded();
    qDeleteAll(node->takeChildren());
    if (!node->Data)
        return;
    node->Data->Enumerated = false;
    bool allowed = CanExpand(node);
    if (wasExpanded && allowed) {
        if (node->isExpanded())
            Expanded(node);  // still open: sort the children read again
        else
            ExpandNode(node);
    }
    // The attached list is refilled from this node.
    if (m_listView)
        m_listView->FillFromNode(node);
}

bool TSystemTreeView::ShowContextMenu(TTreeNode *node, const QPoint &screenPoint)
{
    HourGlass hourGlass(this);
    // The desktop root's top node gets no menu. The callback handles a rename request by starting
    // inline editing, unless the tree is read-only.
    if (!node || (!node->Parent() && m_rootFolder == rfDesktop))
        return false;
    TShellItemData *data = GetNodeData(node);
    if (!data)
        return false;
    return kavo::shell::RunItemContextMenu(*data, OwnerWindow(), CMF_VERBSONLY, m_readOnly, ShowErrorDialogs, screenPoint,
                                           [this, node] {
                                               if (m_readOnly)
                                                   return false;
                                               editItem(node, 0);
                                               return true;
                                           });
}

void TSystemTreeView::mousePressEvent(QMouseEvent *event)
{
    QTreeWidget::mousePressEvent(event);
    // With PopupMenu set, the shell menu is not shown; the base handler runs first.
    if (event->button() != Qt::RightButton || PopupMenu)
        return;
    auto *node = static_cast<TTreeNode *>(itemAt(event->position().toPoint()));
    if (!node)
        return;
    setCurrentItem(node);
    ShowContextMenu(node, viewport()->mapToGlobal(event->position().toPoint()));
}

// Requires the can-rename attribute; OnEditing may then veto.
bool TSystemTreeView::CanEdit(TTreeNode *node)
{
    bool allow = node && node->Data && (node->Data->Attributes & SFGAO_CANRENAME);
    if (allow && OnEditing)
        OnEditing(this, node, allow);
    return allow;
}

bool TSystemTreeView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // Only calls whose trigger would start editing are checked; the rest pass straight to Qt.
    bool startsEditing = trigger == AllEditTriggers || (editTriggers() & trigger);
    if (startsEditing && !CanEdit(static_cast<TTreeNode *>(itemFromIndex(index))))
        return false;
    return QTreeWidget::edit(index, trigger, event);
}

// OnEdited may change the displayed text; if the rename fails, the old text stays.
void TSystemTreeView::nodeEdited(TTreeNode *node, const QString &text)
{
    if (!renameNode(node, text))
        return;
    QString shown = text;
    if (OnEdited)
        OnEdited(this, node, shown);
    node->setText(0, shown);
}

// Empty text is refused. The folder returns a new relative id, which replaces the old one, and the
// absolute list is rebuilt from the parent's. If that concatenation fails, the old absolute list
// is kept.
bool TSystemTreeView::renameNode(TTreeNode *node, const QString &text)
{
    if (!node || !node->Data || text.isEmpty())
        return false;
    TShellItemData *data = node->Data;
    IdList renamed = nullptr;
    if (Failed(data->ParentFolder->SetNameOf(OwnerWindow(), data->RelativeIdList, toNativePath(text), kRenameFlags,
                                             &renamed)) ||
        !renamed)
        return false;
    kavo::shell::FreeIdList(data->RelativeIdList);
    data->RelativeIdList = renamed;
    // The absolute list, and the children's lists below it, named the old item.
    TTreeNode *parent = node->Parent();
    IdList absolute = kavo::shell::ConcatIdLists(parent && parent->Data ? parent->Data->AbsoluteIdList : nullptr,
                                                 renamed);
    if (absolute) {
        kavo::shell::FreeIdList(data->AbsoluteIdList);
        data->AbsoluteIdList = absolute;
    }
    // A node whose children were read is refreshed, so each child's lists are rebuilt from the new
    // name.
    if (data->Enumerated)
        RefreshNode(node);
    // The watcher is restarted so it follows the renamed path.
    if (node == m_watchedNode)
        StartWatching(node);
    return true;
}
