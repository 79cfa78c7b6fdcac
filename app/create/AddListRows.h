#pragma once
// The rows of the "AddToZip" list: an archive's members (Update job) and
// the files waiting to be added, told apart by their "Packed" column.
#include "app/unzip/UnzipTexts.h"

#include <QTreeWidgetItem>

enum AddListColumn { colName, colType, colModified, colSize, colPacked, colRatio, colPath };

inline bool IsNewFileRow(const QTreeWidgetItem *row) { return row->text(colPacked) == Texts::TBD; }

// The row's path as the item lists name it: "Path" then the caption.
inline QString RowPath(const QTreeWidgetItem *row) { return row->text(colPath) + row->text(colName); }
