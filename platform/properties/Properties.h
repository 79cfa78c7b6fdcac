#pragma once
// A file's properties: the file manager's own sheet over D-Bus
// (org.freedesktop.FileManager1.ShowItemProperties), and the facts a sheet of
// our own shows when no file manager answers (shell/PropertiesDialog.h: the
// host layer shows no dialogs).

#include <QList>
#include <QPair>
#include <QString>

namespace kavo::platform {

// True when the file manager showed its properties sheet for the file.
bool ShowPropertiesInFileManager(const QString &path);

// Label and value of each fact, in this order: "Name", "Type", "Location",
// "Size", "Modified", "Permissions".
QList<QPair<QString, QString>> FileFacts(const QString &path);

} // namespace kavo::platform
