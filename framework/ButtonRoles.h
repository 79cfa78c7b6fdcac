#pragma once
#include <QObject>
#include <QList>
#include <QPointer>
#include <QPushButton>

class QPushButton;
class QWidget;

// Default and cancel button roles for a window that is not a dialog: Enter
// on a focused push button presses that button, Enter elsewhere the default
// button; Esc presses the first enabled button with the cancel role, in the
// order they were given.
class TButtonRoles : public QObject {
    Q_OBJECT
public:
    explicit TButtonRoles(QWidget *window);

    void SetDefault(QPushButton *button, bool isDefault);
    QPushButton *DefaultButton() const { return m_default; }
    void AddCancel(QPushButton *button) { m_cancel.append(button); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool pressDefault();
    bool pressCancel();

    QWidget *m_window;
    QPointer<QPushButton> m_default;
    QList<QPointer<QPushButton>> m_cancel;
};
