#pragma once
// Shell type names and icons of files, looked up once per extension for the
// life of the window (the lists of members and of files to add share them).
#include "app/wizard/WizardState.h"

#include <QString>

// The type of a name in an archive or on disk, by its extension. A name the
// shell knows no type for reads "<last three characters> File".
FileTypeEntry LookUpFileType(WizardState &state, const QString &name);

// The type of a folder on disk (not cached: the extension says nothing).
FileTypeEntry FolderType(const QString &name);
