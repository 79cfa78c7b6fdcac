#pragma once
// Shell type names and icons of files, looked up once per extension for the
// life of the window (the lists of members and of files to add share them).
#include "app/wizard/WizardState.h"

#include <QHash>
#include <QString>

class TRecordListModel;

// The type of a name in an archive or on disk, by its extension. A name the
// shell knows no type for reads "<last three characters> File".
FileTypeEntry LookUpFileType(WizardState &state, const QString &name);

// The type of a folder on disk (not cached: the extension says nothing).
FileTypeEntry FolderType(const QString &name);

// The type indexes of one list's rows: each extension is looked up once per
// fill, and an archive's runs of one extension cost a comparison each.
class TListTypes {
public:
    TListTypes(WizardState &state, TRecordListModel &rows) : m_state(state), m_rows(rows) {}
    quint32 OfFile(const QString &name);
    quint32 OfFolder(const QString &name);

private:
    WizardState &m_state;
    TRecordListModel &m_rows;
    QString m_lastExtension;
    quint32 m_lastType = 0;
    bool m_haveLast = false;
    QHash<QString, quint32> m_byExtension;
};
