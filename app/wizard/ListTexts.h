#pragma once
// How the lists write sizes and times (ListTimes.h makes the times).
#include <QLocale>
#include <QString>

namespace Kavo {

// The locale's short date and time, the same in every list's "Modified"
// column, with the year in full: a two-digit year would read back in the
// wrong century.
inline QString ListDateTimeFormat()
{
    QString format = QLocale().dateTimeFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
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
