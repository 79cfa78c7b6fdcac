/*
 * Sends each key to whatever widget holds the focus at that moment, falling back to the active
 * window, and can activate a window and focus a control first. WaitUntil polls a condition for up
 * to three seconds and reports whether it came true.
 */
#include "tests/app/Keyboard.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace kavo::test {

void FocusOn(QWidget *control)
{
    // The window is made active first so that the focus set next is the application's keyboard
    // focus.
    QApplication::setActiveWindow(control->window());
    control->setFocus(Qt::OtherFocusReason);
}

QWidget *KeyTarget()
{
    if (QWidget *focus = QApplication::focusWidget())
        return focus;
    return QApplication::activeWindow();
}

std::string FocusName()
{
    QWidget *focus = QApplication::focusWidget();
    return focus ? focus->objectName().toStdString() : "<none>";
}

void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWidget *target = KeyTarget();
    ASSERT_TRUE(target) << "no window has the keyboard";
    QTest::keyClick(target, key, modifiers);
}

void TypeText(const QString &text)
{
    for (const QChar c : text) {
        QWidget *target = KeyTarget();
        ASSERT_TRUE(target) << "no window has the keyboard";
        // Each character to whoever has the focus at that moment.
        QTest::keyClicks(target, QString(c));
    }
}

bool WaitUntil(const std::function<bool()> &condition)
{
    return QTest::qWaitFor(condition, 3000);
}

} // namespace kavo::test
