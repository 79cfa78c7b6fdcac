#include "zipcore/DosTime.h"

#include <cstdio>

namespace kavo::zip {

DosDateTime toDosDateTime(time_t t)
{
    struct tm tm {};
    if (!localtime_r(&t, &tm) || tm.tm_year < 80)
        return {static_cast<uint16_t>((0 << 9) | (1 << 5) | 1), 0};
    if (tm.tm_year > 207)
        return {static_cast<uint16_t>((127 << 9) | (12 << 5) | 31), static_cast<uint16_t>((23 << 11) | (59 << 5) | 29)};
    DosDateTime d;
    d.date = static_cast<uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    d.time = static_cast<uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
    return d;
}

time_t fromDosDateTime(uint16_t date, uint16_t time)
{
    struct tm tm {};
    tm.tm_year = ((date >> 9) & 0x7f) + 80;
    const int month = (date >> 5) & 0x0f;
    const int day = date & 0x1f;
    tm.tm_mon = (month >= 1 && month <= 12 ? month : 1) - 1;
    tm.tm_mday = day >= 1 ? day : 1;
    tm.tm_hour = (time >> 11) & 0x1f;
    tm.tm_min = (time >> 5) & 0x3f;
    tm.tm_sec = (time & 0x1f) * 2;
    tm.tm_isdst = -1;
    return mktime(&tm);
}

void formatDateTime(time_t t, char *out, unsigned outSize)
{
    struct tm tm {};
    if (!localtime_r(&t, &tm)) {
        snprintf(out, outSize, "%s", "");
        return;
    }
    snprintf(out, outSize, "%04d-%02d-%02d %02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
             tm.tm_min);
}

} // namespace kavo::zip
