/*
 * Finds the shell's type name and icon index for names and keeps them at two levels. A fixed-size
 * array in WizardState maps upper-case extensions to types. Each TListTypes maps extensions to its
 * row model's type indexes and remembers the last extension. OfFile checks the last extension,
 * then its hash, then LookUpFileType, and only then registers a new type in the model.
 */
#include "app/wizard/FileTypeLookup.h"

#include "platform/shellns/FileTypes.h"
#include "platform/shellns/IconList.h"
#include "platform/shellns/SystemIcons.h"
#include "app/wizard/RecordListModel.h"

namespace {

QString upperExtension(const QString &name)
{
    const int dot = name.lastIndexOf('.');
    // The extension keeps its dot: "a.txt" gives ".TXT", and "readme" gives an empty string, so
    // every name without a dot shares one entry.
    return dot < 0 ? QString() : name.mid(dot).toUpper();
}

FileTypeEntry typeOf(const QString &name, bool folder)
{
    FileTypeEntry entry;
    const std::string type = kavo::shellns::ContentTypeOfName(name.toStdString(), folder);
    entry.TypeName = QString::fromStdString(kavo::shellns::TypeDescription(type));
    entry.IconIndex = kavo::shellns::IconIndexForNames(kavo::shellns::TypeIconNames(type));
    if (entry.TypeName.isEmpty())
        entry.TypeName = name.right(3).toUpper() + " File";
    return entry;
}

} // namespace

FileTypeEntry LookUpFileType(WizardState &state, const QString &name)
{
    const QString ext = upperExtension(name);
    // A linear search of the filled part of the array.
    for (int i = 0; i < state.FileTypeCount; ++i)
        if (state.FileTypeCache[i].Ext == ext)
            return state.FileTypeCache[i];
    FileTypeEntry entry = typeOf(name, false);
    entry.Ext = ext;
    // Once the array is full, new types are still returned but looked up again on every call.
    if (state.FileTypeCount < kFileTypeCacheSize)
        state.FileTypeCache[state.FileTypeCount++] = entry;
    return entry;
}

FileTypeEntry FolderType(const QString &name) { return typeOf(name, true); }

quint32 TListTypes::OfFile(const QString &name)
{
    const qsizetype dot = name.lastIndexOf('.');
    const QStringView extension = dot < 0 ? QStringView() : QStringView(name).mid(dot);
    // The stored extension is upper case, so the comparison ignores case; a run of ".txt" names
    // skips the hash.
    if (m_haveLast && extension.compare(m_lastExtension, Qt::CaseInsensitive) == 0)
        return m_lastType;
    m_lastExtension = extension.toString().toUpper();
    if (const auto found = m_byExtension.constFind(m_lastExtension); found != m_byExtension.constEnd()) {
        m_lastType = *found;
    } else {
        const FileTypeEntry type = LookUpFileType(m_state, name);
        // The model's index for this name and icon is kept under the extension for the rest of
        // this object's fills.
        m_lastType = m_rows.TypeIndex(type.TypeName, kavo::shellns::SystemIcon(type.IconIndex));
        m_byExtension.insert(m_lastExtension, m_lastType);
    }
    m_haveLast = true;
    return m_lastType;
}

quint32 TListTypes::OfFolder(const QString &name)
{
    // Folders bypass both caches.
    const FileTypeEntry type = FolderType(name);
    return m_rows.TypeIndex(type.TypeName, kavo::shellns::SystemIcon(type.IconIndex));
}
