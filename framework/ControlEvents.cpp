/*
 * Attaches one filter object to a control and finds it again by object name among the control's
 * direct children. It turns mouse events into OnClick and OnDblClick. The filter is the control's
 * child, so Qt deletes it with the control.
 */
#include "framework/ControlEvents.h"

#include "framework/Application.h"

#include <QMouseEvent>
#include <QWidget>

TControlEvents::TControlEvents(QWidget *control)
    : QObject(control)
{
    setObjectName(QStringLiteral("TControlEvents"));
    control->installEventFilter(this);
}

TControlEvents *TControlEvents::Of(QWidget *control)
{
    if (auto *existing = control->findChild<TControlEvents *>(QStringLiteral("TControlEvents"),
                                                            Qt::FindDirectChildrenOnly))
        return existing;
    return new TControlEvents(control);
}

bool TControlEvents::eventFilter(QObject *watched, QEvent *event)
{
    auto *control = static_cast<QWidget *>(watched);
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // A click counts only when the left button is released inside the control, so dragging off
        // cancels it; the event still goes on to the control.
        if (OnClick && mouse->button() == Qt::LeftButton && control->rect().contains(mouse->position().toPoint()))
            Guarded(OnClick)();
        return false;
    }
    case QEvent::MouseButtonDblClick:
        if (OnDblClick && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            Guarded(OnDblClick)();
            return true;
        }
        return false;
    default:
        return false;
    }
}
