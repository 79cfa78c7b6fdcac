// Sorting the report lists: one set of rules for all of them, driven by the
// form's sort state (column, direction, kind). The records are sorted, never
// their texts.
#include "app/wizard/KavoForm.h"
#include "app/wizard/RecordListView.h"
#include "shell/SystemListView.h"  // ahead of the form: the tree view keeps a QPointer to it
#include "ui_KavoForm.h"

void TfrmKavo::SortList(TRecordListView *view) { view->Rows().SortBy(SortColumn, SortKind, SortDescending); }

void TfrmKavo::SortByColumn(TRecordListView *view, int column)
{
    SortDescending = column == SortColumn ? !SortDescending : false;
    SortColumn = column;
    // Kinds by list and column; columns a list does not name compare as text.
    static constexpr int kListView1[] = {kSortCaption, kSortNumber, kSortDate};
    static constexpr int kContents[] = {kSortCaption, kSortText, kSortDate, kSortNumber,
                                        kSortNumber,  kSortPercent, kSortText};
    static constexpr int kListView3[] = {kSortCaption, kSortText,    kSortDate, kSortNumber,
                                         kSortText,    kSortPercent, kSortText};
    const int *kinds = kContents;
    int count = 7;
    if (view == ui->ListView1) {
        kinds = kListView1;
        count = 3;
    } else if (view == ui->ListView3) {
        kinds = kListView3;
    }
    SortKind = column >= 0 && column < count ? kinds[column] : kSortText;
    SortList(view);
}

void TfrmKavo::ListView1ColumnClick(int column) { SortByColumn(ui->ListView1, column); }

void TfrmKavo::ListView2ColumnClick(int column) { SortByColumn(ui->ListView2, column); }
