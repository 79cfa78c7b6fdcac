#pragma once
// How the lists write sizes, times and ratios, shared by filling and sorting.
#include <QDateTime>
#include <QLocale>
#include <QString>

namespace Kavo {

// Short date, then the time with seconds: the lists' "Modified" column.
inline QString ListDateTimeFormat()
{
    const QLocale locale;
    QString time = locale.timeFormat(QLocale::LongFormat);
    time.remove(QLatin1Char('t'));  // no zone name: it cannot be read back
    return locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ') + time.trimmed();
}

inline QString FormatListDateTime(const QDateTime &value)
{
    return QLocale().toString(value.toLocalTime(), ListDateTimeFormat());
}

// The locale that writes sizes "#,##0"; a list that writes many sizes makes
// it once.
inline QLocale SizeLocale()
{
    QLocale locale;
    // The C locale leaves groups out unless told otherwise.
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale;
}

// "#,##0" for sizes beyond 32 bits as well.
inline QString FormatSize(qint64 value, const QLocale &locale = SizeLocale()) { return locale.toString(value); }

} // namespace Kavo
