#pragma once
// The rows of the "AddToZip" list: an archive's members (Update job) and
// the files waiting to be added, told apart by their records' flags.
#include "app/wizard/RecordListModel.h"

enum AddListColumn { colName, colType, colModified, colSize, colPacked, colRatio, colPath };

inline bool IsNewFileRow(const TRecordListModel &rows, int row) { return rows.Record(row).Has(kRowNewFile); }

// The row's path as the item lists name it: "Path" then the caption.
inline QString RowPath(const TRecordListModel &rows, int row) { return rows.Path(row); }
