/*
 * Converts between time_t and the packed DOS date and time in local time, and formats a time for
 * display. Encoding clamps years outside the DOS range to the first or last value. Decoding
 * computes seconds from the fields with a civil-date formula, then corrects them by a zone offset
 * that each thread caches from mktime. It calls mktime again only when the date or hour changes.
 */
#include "zipcore/DosTime.h"

#include <cstdio>

namespace kavo::zip {

DosDateTime toDosDateTime(time_t t)
{
    struct tm tm {};
    // tm_year counts from 1900, so 80 is 1980, the first DOS year; a failed localtime_r also gives
    // the earliest value.
    if (!localtime_r(&t, &tm) || tm.tm_year < 80)
        return {static_cast<uint16_t>((0 << 9) | (1 << 5) | 1), 0};
    // 207 is 2107, the largest year the 7-bit field (127) holds.
    if (tm.tm_year > 207)
        return {static_cast<uint16_t>((127 << 9) | (12 << 5) | 31), static_cast<uint16_t>((23 << 11) | (59 << 5) | 29)};
    DosDateTime d;
    d.date = static_cast<uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    // Seconds are halved, so 13:05:59 stores 29 and decodes as 58.
    d.time = static_cast<uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
    return d;
}

namespace {

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
int64_t daysFromCivil(int y, unsigned m, unsigned d)
{
    // Counting from March puts the leap day at the end of the year; January and February belong to
    // the previous year.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // The offset makes the count relative to 1970-01-01 instead of the formula's own epoch.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

time_t fromDosDateTimeSlow(uint16_t date, uint16_t time)
{
    struct tm tm {};
    tm.tm_year = ((date >> 9) & 0x7f) + 80;
    const int month = (date >> 5) & 0x0f;
    const int day = date & 0x1f;
    // Month 0 or 13..15 becomes January and day 0 becomes 1; mktime normalises the rest, such as
    // February 31.
    tm.tm_mon = (month >= 1 && month <= 12 ? month : 1) - 1;
    tm.tm_mday = day >= 1 ? day : 1;
    tm.tm_hour = (time >> 11) & 0x1f;
    tm.tm_min = (time >> 5) & 0x3f;
    tm.tm_sec = (time & 0x1f) * 2;
    // -1 lets mktime decide whether daylight time applies.
    tm.tm_isdst = -1;
    return mktime(&tm);
}

} // namespace

time_t fromDosDateTime(uint16_t date, uint16_t time)
{
    // mktime consults the time zone file on every call; archives hold many
    // members from the same hours, so the zone offset is kept per DOS date
    // and hour (the minutes and seconds do not move a DST change in practice).
    thread_local uint32_t lastKey = UINT32_MAX;
    thread_local int64_t lastOffset = 0;
    const int month = (date >> 5) & 0x0f;
    const int day = date & 0x1f;
    const int hour = (time >> 11) & 0x1f;
    const int minute = (time >> 5) & 0x3f;
    const int second = (time & 0x1f) * 2;
    // Invalid fields take the uncached path and leave the cache unchanged.
    if (month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59)
        return fromDosDateTimeSlow(date, time);
    const int64_t fields = daysFromCivil(((date >> 9) & 0x7f) + 1980, static_cast<unsigned>(month),
                                         static_cast<unsigned>(day)) * 86400 +
                           hour * 3600 + minute * 60 + second;
    // The hour fits in 5 bits, so each date and hour gives a distinct key.
    const uint32_t key = (uint32_t(date) << 5) | uint32_t(hour);
    if (key != lastKey) {
        const int64_t exact = fromDosDateTimeSlow(date, time);
        // fields reads the local clock as UTC, so in a zone one hour east of UTC the offset is
        // 3600.
        lastOffset = fields - exact;
        lastKey = key;
        return static_cast<time_t>(exact);
    }
    return static_cast<time_t>(fields - lastOffset);
}

void formatDateTime(time_t t, char *out, unsigned outSize)
{
    struct tm tm {};
    if (!localtime_r(&t, &tm)) {
        // An empty string when the time cannot be converted.
        snprintf(out, outSize, "%s", "");
        return;
    }
    snprintf(out, outSize, "%04d-%02d-%02d %02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
             tm.tm_min);
}

} // namespace kavo::zip
