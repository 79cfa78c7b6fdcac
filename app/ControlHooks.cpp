/*
 * Attaches a hook object to a widget as its child and event filter. The hook turns key release,
 * mouse press and release, and focus events into optional callbacks. Of looks for an existing hook
 * by object name, so repeated calls share one hook per widget. The filter never consumes an event.
 */
#include "app/ControlHooks.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace {

// Only Return, Enter, Space, Insert and Delete get a code; Return and Enter both give VK_RETURN.
int virtualKey(int qtKey)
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
        // Qt's codes of printable keys share numbers with the ones above
        // ('-' is 45, '.' is 46): they must not read as Insert or Delete.
        return 0;
    }
}

} // namespace

// Having the control as parent ties the hook's lifetime to the control; the filter is installed on
// that same control.
TControlHooks::TControlHooks(QWidget *control)
    : QObject(control)
{
    setObjectName(QStringLiteral("TControlHooks"));
    control->installEventFilter(this);
}

TControlHooks *TControlHooks::Of(QWidget *control)
{
    // The search covers direct children only and matches the name set in the constructor, so a
    // hook on a nested widget is not reused.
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
        // Auto-repeat releases are skipped, so a key held down reports once, on its real release.
        if (OnKeyUp && !key->isAutoRepeat())
            OnKeyUp(virtualKey(key->key()));
        break;
    }
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Left and right presses both report; middle and other buttons do not. The point is in the
        // control's own coordinates.
        if (OnMouseDown && (mouse->button() == Qt::LeftButton || mouse->button() == Qt::RightButton))
            OnMouseDown(mouse->position().toPoint());
        break;
    }
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Only the left button's release reports, unlike the press.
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
    // Returning false lets the control handle every event as usual after the callbacks run.
    return false;
}
