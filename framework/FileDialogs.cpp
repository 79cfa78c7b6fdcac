/*
 * Keeps dialog settings between uses; fields change only when the user picks something, so a
 * cancel leaves them as they were.
 */
#include "framework/FileDialogs.h"

#include "framework/Dialogs.h"

#include <QFileInfo>

bool TOpenDialog::Execute(QWidget *owner)
{
    const QStringList chosen = OpenFileDialog(owner, Title, InitialDir, Filter, AllowMultiSelect);
    if (chosen.isEmpty())
        return false;
    Files = chosen;
    FileName = chosen.first();
    return true;
}

bool TSaveDialog::Execute(QWidget *owner)
{
    QString chosen = SaveFileDialog(owner, Title, InitialDir, Filter, QFileInfo(FileName).fileName());
    if (chosen.isEmpty())
        return false;
    // With DefaultExt "txt", "notes" becomes "notes.txt" and "notes.md" stays as it is.
    if (!DefaultExt.isEmpty() && QFileInfo(chosen).suffix().isEmpty())
        chosen += '.' + DefaultExt;
    FileName = chosen;
    return true;
}
