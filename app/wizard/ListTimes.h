#pragma once
// The lists' "Modified" times as numbers: seconds since 1970 of the wall
// clock the list shows, local time read as if it were UTC. Sorting compares
// these numbers, and the text is made from them for the rows painted, with
// no time-zone lookup and nothing parsed back.
#include <QDateTime>
#include <QTimeZone>
#include <QString>
#include <optional>

using ListTime = qint64;

// The engine's member time, "YYYY-MM-DD hh:mm" (already local); nothing
// when the text is not a real date and time.
std::optional<ListTime> MemberListTime(const char *text, qsizetype size);

// The wall-clock fields of a local date and time.
ListTime ListTimeOf(const QDate &date, const QTime &time);

// The time as the lists write it, in the list's date and time format.
QString FormatListTime(ListTime time, const QString &format);

// File times (seconds since 1970, UTC) on the local wall clock. The zone's
// offset is kept with the stretch of time it holds for, so a folder of
// files from the same months asks the zone once.
class TLocalClock {
public:
    ListTime operator()(qint64 utcSeconds);

private:
    const QTimeZone m_zone = QTimeZone::systemTimeZone();
    qint64 m_from = 1;  // [m_from, m_to): where m_offset holds; empty at first
    qint64 m_to = 0;
    int m_offset = 0;
};
