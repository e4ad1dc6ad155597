#pragma once
// Unix time: whole seconds since 1970-01-01 00:00:00 UTC as 64-bit integers, fractions dropped
// toward minus infinity.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/engine/DateTime.h"

class TimeUtil {
public:
    // The current UTC time, from the engine's wall clock.
    static int64_t GetOSTime();
    // That date and time read as UTC; out_of_range for parts that name no date and time.
    static int64_t GetUtcTime(int year, int month, int day, int hour, int min, int sec);
    // The text parsed as a date and time (Engine::DateTime::Parse), its parts read as UTC;
    // 0 when it does not parse.
    static int64_t GetUtcTime(std::string_view text);
    // out_of_range outside the years 1 to 9999.
    static Engine::DateTime GetUtcDate(int64_t seconds);
    // The date and time formatted with a date-time format string (Engine::DateTime::ToString).
    static std::string GetUtcTimeString(int64_t seconds, std::string_view format);
};
