#pragma once
// The "Open With" chooser: the applications the desktop has for a file's
// type, the default one first; Open launches the chosen one.
#include <QDialog>
#include <QString>

class QListWidget;

namespace kavo::shell {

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

} // namespace kavo::shell
