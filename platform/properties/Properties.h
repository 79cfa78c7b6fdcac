#pragma once
// Showing a file's properties: the file manager's own sheet over D-Bus
// (org.freedesktop.FileManager1.ShowItemProperties), else a dialog of ours with
// name, type, size, modified and permissions.

#include <QDialog>
#include <QString>

namespace kavo::platform {

// Returns above 32 when a properties window was shown (the file manager's or
// ours), LAUNCH_FILE_NOT_FOUND (2) when the path does not exist.  Our dialog is
// modeless and deletes itself when closed.
int ShowItemProperties(const QString &path, QWidget *owner = nullptr);

class FilePropertiesDialog : public QDialog {
public:
    explicit FilePropertiesDialog(const QString &path, QWidget *parent = nullptr);
    // The rows shown, label then value: "Name", "Type", "Location", "Size",
    // "Modified", "Permissions".
    QString Value(const QString &label) const;
};

} // namespace kavo::platform
