#pragma once
#include <QCursor>

enum TCursor : int { crDefault = 0, crLinkHand = 1, crHourGlass = -11, crAppStart = -19 };

// The screen cursor: one application-wide override, crDefault removes it.
namespace Screen {
void SetCursor(TCursor cursor);
TCursor Cursor();
QCursor CursorShape(TCursor cursor);
} // namespace Screen
