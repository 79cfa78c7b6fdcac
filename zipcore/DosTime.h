#pragma once
// MS-DOS date and time (local time, 2-second steps, years 1980..2107).
#include <cstdint>
#include <ctime>

namespace kavo::zip {

struct DosDateTime {
    uint16_t date = 0; // bits 15-9 year-1980, 8-5 month, 4-0 day
    uint16_t time = 0; // bits 15-11 hour, 10-5 minute, 4-0 seconds/2
};

// Local time of t; times before 1980 give 1980-01-01 00:00, after 2107 the last DOS day.
DosDateTime toDosDateTime(time_t t);

// The local time the DOS value stands for; an invalid value (month 0, day 0)
// is taken as the nearest valid one.
time_t fromDosDateTime(uint16_t date, uint16_t time);

// "YYYY-MM-DD hh:mm" (16 characters) into out (at least 17 bytes).
void formatDateTime(time_t t, char *out, unsigned outSize);

} // namespace kavo::zip
