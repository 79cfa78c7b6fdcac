#include "framework/ButtonRoles.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

TButtonRoles::TButtonRoles(QWidget *window)
    : QObject(window), m_window(window)
{
    qApp->installEventFilter(this);
}

void TButtonRoles::SetDefault(QPushButton *button, bool isDefault)
{
    if (isDefault) {
        if (m_default && m_default != button)
            m_default->setDefault(false);
        m_default = button;
        button->setDefault(true);
        return;
    }
    if (m_default == button)
        m_default = nullptr;
    button->setDefault(false);
}

static bool usable(QPushButton *button)
{
    return button && button->isEnabled() && button->isVisible();
}

// Pressed at once, as a dialog presses its default button.
bool TButtonRoles::pressDefault()
{
    if (!usable(m_default))
        return false;
    m_default->click();
    return true;
}

bool TButtonRoles::pressCancel()
{
    for (const auto &button : m_cancel) {
        if (usable(button)) {
            button->click();
            return true;
        }
    }
    return false;
}

bool TButtonRoles::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget->window() != m_window || (!widget->isWindow() && widget != QApplication::focusWidget()))
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A focused push button presses itself, as on every desktop: Qt's own
        // buttons do so only inside dialogs, and would pass Enter on to the
        // window, which would press the default button instead.
        if (auto *button = qobject_cast<QPushButton *>(widget)) {
            if (!usable(button))
                return false;
            button->click();
            return true;
        }
        // Controls that use Enter themselves keep it: a memo breaks the line,
        // an open drop-down takes the choice.
        if (qobject_cast<QPlainTextEdit *>(widget) || qobject_cast<QTextEdit *>(widget))
            return false;
        if (auto *combo = qobject_cast<QComboBox *>(widget); combo && combo->view()->isVisible())
            return false;
        return pressDefault();
    case Qt::Key_Escape:
        if (auto *combo = qobject_cast<QComboBox *>(widget); combo && combo->view()->isVisible())
            return false;
        return pressCancel();
    default:
        return false;
    }
}
