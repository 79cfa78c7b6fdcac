#pragma once
// Where the keyboard focus goes when a page appears: a page's entry step may
// name the control; otherwise the first control a Tab would reach on it.
class QWidget;

// The first control of page in the focus chain that is shown, enabled and
// reached by Tab; in a group of option buttons, the checked one, which is
// where the arrow keys then move the choice. Null when the page has none.
QWidget *FirstControl(QWidget *page);
