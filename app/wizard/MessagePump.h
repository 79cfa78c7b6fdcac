#pragma once
// Lets pending messages be processed during a long loop, but at most every
// few milliseconds: the window still repaints and Cancel is still heard,
// without the loop paying for an event pass per item.
#include "framework/Application.h"

#include <QElapsedTimer>

class TMessagePump {
public:
    TMessagePump() { m_timer.start(); }
    // True when it let messages through this time.
    bool Poll()
    {
        if (!Due())
            return false;
        Application().ProcessMessages();
        m_timer.restart();
        return true;
    }
    bool Due() const { return m_timer.elapsed() >= kIntervalMs; }

private:
    static constexpr qint64 kIntervalMs = 15;
    QElapsedTimer m_timer;
};
