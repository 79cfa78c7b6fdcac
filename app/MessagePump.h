#pragma once
// Lets pending messages be processed during a long loop, but at most every
// few milliseconds: the window still repaints and Cancel is still heard,
// without the loop paying for an event pass per item.
#include "framework/Application.h"

#include <QElapsedTimer>

class TMessagePump {
public:
    TMessagePump() { m_timer.start(); }
    void Poll()
    {
        if (m_timer.elapsed() < kIntervalMs)
            return;
        Application().ProcessMessages();
        m_timer.restart();
    }

private:
    static constexpr qint64 kIntervalMs = 15;
    QElapsedTimer m_timer;
};
