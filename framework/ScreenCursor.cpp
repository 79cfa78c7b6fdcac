/*
 * Keeps at most one override cursor pushed on Qt's stack. Each change pops the previous override,
 * if any, before pushing the new one, so every setOverrideCursor here is matched by one
 * restoreOverrideCursor.
 */
#include "framework/ScreenCursor.h"

#include <QGuiApplication>

namespace Screen {
namespace {
TCursor g_cursor = crDefault;
}

QCursor CursorShape(TCursor cursor)
{
    switch (cursor) {
    case crHourGlass: return QCursor(Qt::WaitCursor);
    case crAppStart: return QCursor(Qt::BusyCursor);
    case crLinkHand: return QCursor(Qt::PointingHandCursor);
    case crDefault: break;
    }
    // crDefault and any unlisted value give the arrow.
    return QCursor(Qt::ArrowCursor);
}

void SetCursor(TCursor cursor)
{
    if (cursor == g_cursor)
        return;
    if (g_cursor != crDefault)
        QGuiApplication::restoreOverrideCursor();
    g_cursor = cursor;
    if (cursor != crDefault)
        QGuiApplication::setOverrideCursor(CursorShape(cursor));
}

TCursor Cursor() { return g_cursor; }

} // namespace Screen
