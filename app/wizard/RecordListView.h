#pragma once
// The wizard's big lists ("GetZip"'s archives, "ZipContents", "AddToZip"):
// a table over a TRecordListModel that looks and answers the keys like a
// report list of whole rows. A table lays out a million rows at once, where
// a tree view walks every row on each change.
#include "app/wizard/RecordListModel.h"

#include <QTableView>
#include <vector>

class QHeaderView;

class TRecordListView : public QTableView {
public:
    explicit TRecordListView(QWidget *parent = nullptr);

    // The view's model, made on first use for the given layout.
    void UseLayout(TListLayout layout);
    TRecordListModel &Rows() const { return *m_rows; }

    QHeaderView *header() const { return horizontalHeader(); }
    // Named as the tree widget's were, which the pages' code calls.
    int topLevelItemCount() const { return m_rows->Count(); }
    void clear() { m_rows->Clear(); }

    // -1 when no row is current.
    int CurrentRow() const;
    bool IsRowSelected(int row) const;
    // The current row, also selected: the row the page acts on; -1 when none.
    int ChosenRow() const;
    void SetCurrentRow(int row);  // current and the only row selected
    std::vector<int> SelectedRows() const;  // in list order
    QRect RowRect(int row) const;

    // Columns as wide as the header and a sample of the rows say: the
    // widest texts of every row would cost a pass over all of them.
    void FitColumns();

    // A line at the foot of the list while a long fill runs; empty to take it away.
    // The list repaints at once: the fill lets events through only now and then.
    void ShowProgress(const QString &text);

    void keyboardSearch(const QString &search) override;

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void fitRowHeight();

    TRecordListModel *m_rows = nullptr;
    QString m_progress;
};
