#pragma once
// A file's properties: the file manager's own sheet when one answers, else a
// sheet of ours with the facts the platform gives.
#include <QDialog>
#include <QString>

namespace kavo::shell {

class FilePropertiesDialog : public QDialog {
public:
    explicit FilePropertiesDialog(const QString &path, QWidget *parent = nullptr);
    // The value shown beside a label ("Name", "Type", "Size", ...).
    QString Value(const QString &label) const;
};

// Above 32 when a properties window was shown (the file manager's or ours),
// LAUNCH_FILE_NOT_FOUND (2) when the path does not exist. Our sheet is
// modeless and deletes itself when closed.
int ShowItemProperties(const QString &path, QWidget *owner = nullptr);

} // namespace kavo::shell
