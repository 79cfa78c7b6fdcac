#pragma once
// "Open With": the applications registered for a file's type, and a chooser
// dialog of our own listing them.

#include <QDialog>
#include <QList>
#include <QString>

class QListWidget;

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

// The chooser: lists ApplicationsForFile(path); Open launches the chosen one.
class OpenWithDialog : public QDialog {
public:
    explicit OpenWithDialog(const QString &path, QWidget *parent = nullptr);
    QListWidget *List() const { return m_list; }
    QString SelectedAppId() const;
    int LaunchResult() const { return m_result; }  // 0 until an application was launched
    // Launches the selected application and closes the dialog.
    void accept() override;

private:
    QString m_path;
    QListWidget *m_list = nullptr;
    int m_result = 0;
};

// Shows the chooser modally; returns the launch result (above 32 when the chosen
// application started), 0 when cancelled, LAUNCH_NO_ASSOCIATION when no
// application is registered for the type (an information box says so).
int ShowOpenWithDialog(const QString &path, QWidget *owner = nullptr);

} // namespace kavo::platform
