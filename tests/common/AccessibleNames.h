#pragma once
// What a screen reader would find on a page, read through QAccessible: the
// same interfaces Qt's AT-SPI bridge hands to screen readers, readable here
// without the session and accessibility buses the offscreen tests run without.
#include <QStringList>

class QWidget;

namespace kavo::test {

// The controls of the window that Tab reaches now (the shown page's, its
// other tabs', the buttons under it) and a screen reader could not name:
// "objectName (class)" each.
QStringList UnnamedControls(QWidget *window);

} // namespace kavo::test
