#pragma once
// "Open With": the applications registered for a file's type, and opening
// the file with one of them. The chooser itself is the shell's
// (shell/OpenWithDialog.h): the host layer shows no dialogs.

#include <QList>
#include <QString>

namespace kavo::platform {

struct AppChoice {
    QString id;           // desktop file id, e.g. "org.example.Editor.desktop"
    QString name;         // display name
    QString iconName;     // themed icon name, may be empty
    bool isDefault = false;
};

// The content type of a file (shared-mime-info), guessed from its name and data.
QString ContentTypeOf(const QString &path);

// Applications that can open the file's type (g_app_info_get_all_for_type),
// the default one first; empty when none is registered.
QList<AppChoice> ApplicationsForFile(const QString &path);

// Opens the file with the application of the given desktop file id.  Result as
// OpenWithDefaultApplication (above 32 success).
int OpenFileWith(const QString &path, const QString &appId);

} // namespace kavo::platform
