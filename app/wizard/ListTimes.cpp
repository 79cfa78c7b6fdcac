/*
 * Turns the engine's member time texts and disk file times into ListTime numbers, and those
 * numbers back into text. MemberListTime checks the fixed layout, reads the fields with digits and
 * passes them to ListTimeOf. TLocalClock keeps one zone offset together with the UTC interval it
 * holds for, and asks the zone again only for a time outside that interval.
 */
#include "app/wizard/ListTimes.h"

#include <QLocale>
#include <limits>

namespace {

constexpr qint64 kDay = 86400;

// Any non-digit gives -1, which QDate and QTime reject, so the whole time comes back as nothing.
int digits(const char *text, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

} // namespace

std::optional<ListTime> MemberListTime(const char *text, qsizetype size)
{
    // "YYYY-MM-DD hh:mm"
    if (size != 16 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':')
        return std::nullopt;
    const QDate date(digits(text, 4), digits(text + 5, 2), digits(text + 8, 2));
    const QTime time(digits(text + 11, 2), digits(text + 14, 2));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return ListTimeOf(date, time);
}

ListTime ListTimeOf(const QDate &date, const QTime &time)
{
    // Days since 1970 times 86400, plus the seconds of the day with milliseconds dropped:
    // 1970-01-02 01:00 gives 86400 + 3600 = 90000.
    return (date.toJulianDay() - QDate(1970, 1, 1).toJulianDay()) * kDay + time.msecsSinceStartOfDay() / 1000;
}

QString FormatListTime(ListTime time, const QString &format)
{
    // A UTC value prints its fields as they are: no zone is asked.
    return QLocale().toString(QDateTime::fromSecsSinceEpoch(time, Qt::UTC), format);
}

ListTime TLocalClock::operator()(qint64 utcSeconds)
{
    if (utcSeconds < m_from || utcSeconds >= m_to) {
        const QDateTime at = QDateTime::fromSecsSinceEpoch(utcSeconds, Qt::UTC);
        m_offset = m_zone.offsetFromUtc(at);
        // Adding one second makes a transition at exactly this moment count as the interval's
        // start.
        const QTimeZone::OffsetData before = m_zone.previousTransition(at.addSecs(1));
        const QTimeZone::OffsetData after = m_zone.nextTransition(at);
        m_from = before.atUtc.isValid() ? before.atUtc.toSecsSinceEpoch() : std::numeric_limits<qint64>::min();
        m_to = after.atUtc.isValid() ? after.atUtc.toSecsSinceEpoch() : std::numeric_limits<qint64>::max();
        if (m_from > utcSeconds || m_to <= utcSeconds) {
            // A zone without transition data: this second only.
            m_from = utcSeconds;
            m_to = utcSeconds + 1;
        }
    }
    return utcSeconds + m_offset;
}
