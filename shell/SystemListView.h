#pragma once
// TSystemListView: the contents of one namespace folder, filled from a
// TSystemTreeView node, with size, type and modified columns for file-system
// folders.

#include "shell/ShellItemData.h"

#include <QLocale>
#include <QTreeWidget>
#include <functional>

class TSystemListView;
class TTreeNode;

enum TColumnType : uint8_t { ctFileSystem, ctMachine, ctControlPanel, ctPrinters, ctDUNet, ctNetwork, ctUser, ctUnknown };

// A list item; its record is freed when the item is deleted.
class TListItem : public QTreeWidgetItem {
public:
    explicit TListItem(TSystemListView *owner);
    ~TListItem() override;

    TShellItemData *Data = nullptr;
    int ImageIndex = -1;
    QString Caption() const { return text(0); }
    // Sub-items are the columns after the caption.
    QString SubItem(int index) const { return text(index + 1); }
    int SubItemCount() const { return m_subItems; }
    void AddSubItem(const QString &text);

private:
    friend class TSystemListView;
    TSystemListView *m_owner;
    int m_subItems = 0;
};

using TSLVAddListItem = std::function<void(TSystemListView *, TListItem *)>;

class TSystemListView : public QTreeWidget {
public:
    explicit TSystemListView(QWidget *parent = nullptr);
    ~TSystemListView() override;

    TColumnType ColumnType() const { return m_columnType; }
    void SetColumnType(TColumnType value);
    bool ShowHiddenFiles = true;
    std::function<void(TSystemListView *)> OnCreateColumns;
    TSLVAddListItem OnAddListItem;
    bool ShowErrorDialogs = true;
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool value);
    int ColumnWidth1 = 120;
    int ColumnWidth2 = 60;
    int ColumnWidth3 = 120;
    int ColumnWidth4 = 120;
    QMenu *PopupMenu = nullptr;  // when set, a right click shows it instead of the item's commands
    std::function<void(TSystemListView *, TListItem *)> OnDeletion;

    void BeginLoading() { m_loading = true; }
    void Loaded();
    bool HandleAllocated() const { return m_windowCreated; }

    void FillFromNode(TTreeNode *node);
    virtual void CreateColumns(TColumnType type);
    virtual TListItem *AddListItem(kavo::shellns::ShellFolder *folder, kavo::shell::IdList absoluteIdList,
                                   TTreeNode *node, kavo::shell::IdList relativeIdList);
    virtual bool ShowContextMenu(TListItem *item, const QPoint &screenPoint);
    TShellItemData *GetItemData(TListItem *item);
    void FreeAllItemData();

    int Count() const { return topLevelItemCount(); }
    TListItem *Item(int index) const { return static_cast<TListItem *>(topLevelItem(index)); }
    TListItem *Selected() const { return static_cast<TListItem *>(currentItem()); }
    // Adds a column (caption, width, alignment) to the current set.
    void AddColumn(const QString &caption, int width, Qt::Alignment alignment = Qt::AlignLeft);

protected:
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    friend class TListItem;
    friend class ListEditDelegate;
    void itemDeleted(TListItem *item);
    void itemEdited(TListItem *item, const QString &text);
    TShellItemData *GetNodeDataOf(TTreeNode *node);
    bool enumerateInto(kavo::shellns::ShellFolder *folder, TTreeNode *node);
    void addFileSystemColumns(TListItem *item, const std::string &path);

    TColumnType m_columnType = ctFileSystem;
    bool m_loading = false;
    bool m_windowCreated = false;
    bool m_destroying = false;
    bool m_readOnly = false;
    QList<QTreeWidgetItem *> *m_pending = nullptr;  // items read by a fill, inserted at its end
    // The user's date and time formats, looked up once per fill.
    QLocale m_locale;
    QString m_dateFormat;
    QString m_timeFormat;
    std::vector<Qt::Alignment> m_alignments;
};
