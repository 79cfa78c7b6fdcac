// The program's plain notice box and the removable-drive probe.
#include "app/wizard/KavoForm.h"

#include "framework/Dialogs.h"
#include "framework/ScreenCursor.h"
#include "support/ShellRoutines.h"

void TfrmKavo::ShowMessageBox(const QString &caption, const QString &text)
{
    Screen::SetCursor(crDefault);
    DropStayOnTop();
    SystemMessageBox(this, text, caption, MB_OK);
    ApplyStayOnTop();
}

// False only for a removable volume without a medium; the probe never shows
// an error of its own.
bool TfrmKavo::DriveReady(const QString &path)
{
    return ::DriveReady(path);
}
