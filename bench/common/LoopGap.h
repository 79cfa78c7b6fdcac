#pragma once
// Times one step run on the window's thread, and the longest stretch in it
// without a timer tick: how long the window went without handling events.
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>

// Runs step(); returns its seconds, the longest gap in milliseconds in *longestGap.
template <class Step>
double TimeWithLongestGap(Step step, double *longestGap)
{
    QElapsedTimer clock;
    qint64 last = 0, gap = 0;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        gap = std::max(gap, now - last);
        last = now;
    });
    ticker.start();
    clock.start();
    step();
    const double seconds = clock.nsecsElapsed() / 1e9;
    gap = std::max(gap, clock.nsecsElapsed() - last);
    ticker.stop();
    *longestGap = gap / 1e6;
    return seconds;
}
