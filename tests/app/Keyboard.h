#pragma once
// Keys as a person types them: to the widget that has the keyboard focus in
// the active window, the way the windowing system hands them to the program
// (application event filters first, then up the parents while ignored).
// Never straight into an inner widget: a test that did so once passed while
// Enter did nothing for a real user.
#include <QString>
#include <Qt>
#include <functional>
#include <string>

class QWidget;

namespace kavo::test {

// Makes the window active and gives the control the focus, as a click or a
// Tab would.
void FocusOn(QWidget *control);

// The widget a key goes to now: the focus widget, else the active window.
QWidget *KeyTarget();
// The object name of the widget that has the focus, or "<none>".
std::string FocusName();

void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void TypeText(const QString &text);

// An accelerator presses its button with a short animation: waits (at most a
// few seconds) until the condition holds.
bool WaitUntil(const std::function<bool()> &condition);

} // namespace kavo::test
