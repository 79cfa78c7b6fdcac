#pragma once
// The tests' way to the rows of the wizard's lists: texts, marks, the
// current and selected rows, read from and set through the list's model.
#include "app/wizard/RecordListView.h"

#include <QItemSelectionModel>
#include <QRect>
#include <QStringList>

namespace kavo::test {

inline QString CellText(TRecordListView *list, int row, int column) { return list->Rows().CellText(row, column); }

inline QStringList ColumnTexts(TRecordListView *list, int column)
{
    QStringList texts;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        texts << CellText(list, row, column);
    return texts;
}

// The first row of this caption, -1 when none.
inline int RowOf(TRecordListView *list, const QString &caption)
{
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        if (CellText(list, row, 0) == caption)
            return row;
    return -1;
}

// Every row of this caption.
inline std::vector<int> RowsOf(TRecordListView *list, const QString &caption)
{
    std::vector<int> rows;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        if (CellText(list, row, 0) == caption)
            rows.push_back(row);
    return rows;
}

inline Qt::CheckState CheckState(TRecordListView *list, int row)
{
    return list->Rows().IsChecked(row) ? Qt::Checked : Qt::Unchecked;
}

inline void SetChecked(TRecordListView *list, int row, bool checked) { list->Rows().SetChecked(row, checked); }

// Adds the row to the selection, as a row's setSelected(true) did.
inline void SelectRow(TRecordListView *list, int row)
{
    list->selectionModel()->select(list->Rows().index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

inline int SelectedCount(TRecordListView *list) { return static_cast<int>(list->SelectedRows().size()); }

// A row of the given texts, for the comparison's own cases.
inline void AddTextRow(TRecordListView *list, const QStringList &cells)
{
    std::vector<TListRecord> rows{list->Rows().TextRow(cells)};
    list->Rows().Append(std::move(rows));
}

} // namespace kavo::test
