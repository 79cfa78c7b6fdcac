#pragma once
// One row of the wizard's big lists (the archives of "GetZip", the members
// of "ZipContents", the "AddToZip" list): what the engine or the disk said,
// numbers kept as numbers. Texts are made from it only for the rows painted.
#include "app/wizard/ListTimes.h"

#include <QString>
#include <QtGlobal>

enum ListRowFlag : quint8 {
    kRowChecked = 1,   // ticked for extraction
    kRowNewFile = 2,   // a file on disk waiting to be added ("TBD" packed)
    kRowMember = 4,    // a member of the archive
    kRowNoTime = 8,    // Time indexes the model's odd time texts instead
    kRowTextOnly = 16, // Tag indexes the model's text rows: cells given as texts
};

struct TListRecord {
    QString Name;         // the caption
    quint64 Size = 0;
    quint64 Packed = 0;
    ListTime Time = 0;
    quint32 Folder = 0;   // index into the model's folders
    quint32 Type = 0;     // index into the model's types
    quint32 Tag = 0;      // the member's index in the archive, or a text row's index
    quint8 Flags = 0;

    bool Has(ListRowFlag flag) const { return Flags & flag; }
};

// How the lists sort a column.
enum ListSortKind { kSortCaption = 0, kSortText = 1, kSortDate = 2, kSortNumber = 3, kSortPercent = 4 };
