#pragma once
// TSystemTreeView: a tree of the shell namespace, read lazily as nodes are
// expanded; it keeps the selected folder's subfolders current by watching
// the folder, offers the item's commands on a right click, and can fill a
// linked TSystemListView with the selected folder's contents.

#include "shell/ShellItemData.h"

#include <QPointer>
#include <QTreeWidget>
#include <functional>

class TSystemTreeView;
class TSystemListView;
class TFileChangeThread;
class QMenu;

enum TRootFolder : uint8_t {
    rfDesktop, rfRecycleBin, rfControlPanel, rfDesktopDir, rfDrives, rfFavoriteURLs, rfFonts, rfNetHood,
    rfNetHoodDir, rfDocumentDir, rfPrinters, rfPrograms, rfRecentDir, rfSendTo, rfStartMenu, rfStartup,
    rfTemplates, rfFileSystem, rfCustom,
};

enum TSortType : uint8_t { stNone, stData, stText, stBoth };

// A tree node; its record is freed when the node is deleted.
class TTreeNode : public QTreeWidgetItem {
public:
    explicit TTreeNode(TSystemTreeView *owner);
    ~TTreeNode() override;

    TShellItemData *Data = nullptr;
    int ImageIndex = -1;
    int SelectedIndex = -1;

    TTreeNode *Parent() const { return static_cast<TTreeNode *>(parent()); }
    TTreeNode *Child(int index) const { return static_cast<TTreeNode *>(child(index)); }
    int Count() const { return childCount(); }
    QString Text() const { return text(0); }

    bool operator<(const QTreeWidgetItem &other) const override;

private:
    friend class TSystemTreeView;
    TSystemTreeView *m_owner;
};

using TTVCompare = std::function<int(TTreeNode *, TTreeNode *, intptr_t)>;

class TSystemTreeView : public QTreeWidget {
public:
    explicit TSystemTreeView(QWidget *parent = nullptr);
    ~TSystemTreeView() override;

    // Properties.
    QString GetSelection() const;
    void SetSelection(const QString &path);
    TRootFolder RootFolder() const { return m_rootFolder; }
    void SetRootFolder(TRootFolder value);
    QString CustomDir() const { return m_customDir; }
    void SetCustomDir(const QString &value);
    QString CustomDirCaption() const { return m_customDirCaption; }
    void SetCustomDirCaption(const QString &value);
    bool ShowFiles() const { return m_showFiles; }
    void SetShowFiles(bool value);
    bool ShowHiddenDirs = true;
    bool ExpandRoot = true;
    TSystemListView *ListView() const { return m_listView; }
    void SetListView(TSystemListView *value);
    bool ShowErrorDialogs = true;
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool value);
    TSortType SortType = stNone;
    QMenu *PopupMenu = nullptr;  // when set, a right click shows it instead of the item's commands

    // Events.
    std::function<void(TSystemTreeView *, TTreeNode *)> OnChange;
    std::function<void(TSystemTreeView *, TTreeNode *, bool &)> OnExpanding;
    std::function<void(TSystemTreeView *, TTreeNode *)> OnExpanded;
    std::function<void(TSystemTreeView *, TTreeNode *, bool &)> OnEditing;
    std::function<void(TSystemTreeView *, TTreeNode *, QString &)> OnEdited;
    std::function<void(TSystemTreeView *, TTreeNode *)> OnDeletion;

    // Form loading: properties set between the two calls rebuild once, at the end.
    void BeginLoading() { m_loading = true; }
    void Loaded();
    bool HandleAllocated() const { return m_windowCreated; }

    QString GetNodePath(TTreeNode *node) const;
    void Reload();
    void RefreshNode(TTreeNode *node);
    TShellItemData *GetNodeData(TTreeNode *node);
    bool SortAll();
    void FreeAllNodeData();
    TTreeNode *FindNodeByIdList(kavo::shell::ConstIdList list);
    TTreeNode *FindNodeUnderPlace(const QString &path);
    // Shows or hides the hidden folders, keeping the selection where it can.
    void ToggleHiddenDirs();
    bool PopulateNode(kavo::shellns::ShellFolder *folder, TTreeNode *node);

    virtual void DeleteNode(TTreeNode *node);
    virtual TTreeNode *AddNode(kavo::shellns::ShellFolder *folder, kavo::shell::IdList absoluteIdList,
                               TTreeNode *parentNode, kavo::shell::IdList relativeIdList);
    virtual bool CustomSortAll(TTVCompare compare, intptr_t data);
    virtual bool ShowContextMenu(TTreeNode *node, const QPoint &screenPoint);

    // The shell comparator: -1, 0 or 1.
    int CompareNodes(TTreeNode *a, TTreeNode *b) const;

    TTreeNode *Selected() const { return static_cast<TTreeNode *>(currentItem()); }
    TTreeNode *TopNode(int index) const { return static_cast<TTreeNode *>(topLevelItem(index)); }
    // Expands like a user would: the node is read first when it never was.
    bool ExpandNode(TTreeNode *node);
    // The watched node, while a watcher runs.
    TTreeNode *WatchedNode() const { return m_watcher ? m_watchedNode : nullptr; }

protected:
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;

    // May the node expand?  Reads its children the first time.
    virtual bool CanExpand(TTreeNode *node);
    virtual void Expanded(TTreeNode *node);
    virtual void SelectionChanged(TTreeNode *node);
    virtual bool CanEdit(TTreeNode *node);

private:
    friend class TTreeNode;
    friend class TreeEditDelegate;
    void nodeDeleted(TTreeNode *node);
    void nodeEdited(TTreeNode *node, const QString &text);
    bool renameNode(TTreeNode *node, const QString &text);
    void StartWatching(TTreeNode *node);
    void WatchedFolderChanged();
    QWidget *OwnerWindow() const;
    void sortChildrenOf(QTreeWidgetItem *parent, const TTVCompare &compare, intptr_t data);
    bool lessThan(TTreeNode *a, TTreeNode *b) const;

    TRootFolder m_rootFolder = rfDesktop;
    QString m_customDir;
    QString m_customDirCaption;
    bool m_showFiles = false;
    bool m_readOnly = false;
    QPointer<TSystemListView> m_listView;
    bool m_loading = false;
    bool m_windowCreated = false;
    bool m_destroying = false;
    int m_internalExpand = 0;
    TFileChangeThread *m_watcher = nullptr;
    TTreeNode *m_watchedNode = nullptr;
    QList<QTreeWidgetItem *> *m_pending = nullptr;  // nodes read by PopulateNode, inserted at its end
    TTreeNode *m_pendingParent = nullptr;
    const TTVCompare *m_sortCompare = nullptr;
    intptr_t m_sortData = 0;
};
