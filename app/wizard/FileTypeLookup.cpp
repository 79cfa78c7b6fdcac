#include "app/wizard/FileTypeLookup.h"

#include "platform/shellns/FileTypes.h"
#include "platform/shellns/IconList.h"

namespace {

QString upperExtension(const QString &name)
{
    const int dot = name.lastIndexOf('.');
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
    for (int i = 0; i < state.FileTypeCount; ++i)
        if (state.FileTypeCache[i].Ext == ext)
            return state.FileTypeCache[i];
    FileTypeEntry entry = typeOf(name, false);
    entry.Ext = ext;
    if (state.FileTypeCount < kFileTypeCacheSize)
        state.FileTypeCache[state.FileTypeCount++] = entry;
    return entry;
}

FileTypeEntry FolderType(const QString &name) { return typeOf(name, true); }
