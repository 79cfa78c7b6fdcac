#pragma once
// Mouse and key events sent straight to a control, as the window system would
// deliver them (no real pointer or keyboard needed under the offscreen platform).
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace kavo::test {

inline void sendMouse(QWidget *w, QEvent::Type type, QPoint pt, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(pt), QPointF(w->mapToGlobal(pt)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

inline void press(QWidget *w, QPoint pt, Qt::MouseButton button = Qt::LeftButton)
{
    sendMouse(w, QEvent::MouseButtonPress, pt, button, button);
}

// A move with the left button held (drag = true) or with no button.
inline void move(QWidget *w, QPoint pt, bool drag = true)
{
    sendMouse(w, QEvent::MouseMove, pt, Qt::NoButton, drag ? Qt::LeftButton : Qt::NoButton);
}

inline void release(QWidget *w, QPoint pt, Qt::MouseButton button = Qt::LeftButton)
{
    sendMouse(w, QEvent::MouseButtonRelease, pt, button, Qt::NoButton);
}

inline void key(QWidget *w, int keyCode)
{
    QKeyEvent down(QEvent::KeyPress, keyCode, Qt::NoModifier);
    QApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, keyCode, Qt::NoModifier);
    QApplication::sendEvent(w, &up);
}

} // namespace kavo::test
