#pragma once
// How the lists write sizes, times and ratios, shared by filling and sorting.
#include <QDateTime>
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

inline QString FormatListDateTime(const QDateTime &value)
{
    return QLocale().toString(value.toLocalTime(), ListDateTimeFormat());
}

// The engine's member time, "YYYY-MM-DD hh:mm" local time, as the lists write it.
inline QString FormatMemberDateTime(const QString &engineText)
{
    const QDateTime value = QDateTime::fromString(engineText, QStringLiteral("yyyy-MM-dd hh:mm"));
    return value.isValid() ? FormatListDateTime(value) : engineText;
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
