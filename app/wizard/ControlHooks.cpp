/*
 * Turns a widget's key releases, left or right mouse presses, left releases and focus changes into
 * calls of whichever callbacks are set, with one hook object per widget. The hook is a child of
 * the widget and watches it as an event filter; Of finds an existing hook among the widget's
 * direct children by its object name, or makes one.
 */
#include "app/wizard/ControlHooks.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

int VirtualKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    default:
        break;
    }
    // Qt numbers these keys as their capital characters, so Key_A returns 65 unchanged.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey;  // the same numbers in both
    return VK_NONE;
}

// The widget is the parent, so the hook is deleted with it.
TControlHooks::TControlHooks(QWidget *control)
    : QObject(control)
{
    setObjectName(QStringLiteral("TControlHooks"));
    control->installEventFilter(this);
}

TControlHooks *TControlHooks::Of(QWidget *control)
{
    // The name set in the constructor is what makes a second call return the same hook instead of
    // installing another filter.
    if (auto *existing = control->findChild<TControlHooks *>(QStringLiteral("TControlHooks"),
                                                           Qt::FindDirectChildrenOnly))
        return existing;
    return new TControlHooks(control);
}

bool TControlHooks::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyRelease: {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Auto-repeated releases are skipped, so a held key reports one release.
        if (OnKeyUp && !key->isAutoRepeat())
            OnKeyUp(VirtualKey(key->key()));
        break;
    }
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (OnMouseDown && (mouse->button() == Qt::LeftButton || mouse->button() == Qt::RightButton))
            OnMouseDown(mouse->position().toPoint());
        break;
    }
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (OnMouseUp && mouse->button() == Qt::LeftButton)
            OnMouseUp(mouse->position().toPoint());
        break;
    }
    case QEvent::FocusIn:
        if (OnEnter)
            OnEnter();
        break;
    case QEvent::FocusOut:
        if (OnExit)
            OnExit();
        break;
    default:
        break;
    }
    // Never consumes the event: the widget still handles every key, click and focus change itself.
    return false;
}
