#pragma once
// A UTC date and time in whole seconds, years 1 to 9999, with the platform's date-time format
// strings and text parser (invariant culture).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

class DateTime {
public:
    static constexpr int64_t kMinSeconds = -62135596800;  // 0001-01-01 00:00:00
    static constexpr int64_t kMaxSeconds = 253402300799;  // 9999-12-31 23:59:59

    DateTime() : DateTime(kMinSeconds) {}

    // Seconds since 1970-01-01 00:00:00 UTC; out_of_range outside years 1 to 9999.
    static DateTime FromUnixSeconds(int64_t seconds);
    // out_of_range unless every part is valid (day within its month, hour 0 to 23, ...).
    static DateTime FromParts(int year, int month, int day, int hour, int minute, int second);
    // The text as a date and time, nothing when it does not parse. Dates: "2024-03-05",
    // "2024/3/5", "3/5/2024" (month first), "5 Mar 2024", "March 5, 2024", an optional leading
    // day name ("Tue, "); a time after the date ("T" or spaces between): "14:30", "2:30:15 PM",
    // "14:30:15.25"; a time alone is on `today`'s date. Parts are read as UTC, except that a
    // zone designator after the time ("Z", "GMT", "UTC", "+08:00", "-0530") is honoured.
    static std::optional<DateTime> Parse(std::string_view text, DateTime today);

    int64_t ToUnixSeconds() const { return _seconds; }
    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;
    int DayOfWeek() const;  // 0 Sunday to 6 Saturday
    int DayOfYear() const;  // 1 to 366

    // A custom format ("yyyy-MM-dd HH:mm:ss", quotes and "\" for literals) or one of the
    // standard one-letter formats ("d", "G", "o", "s", "u", ...; empty is "G"). Throws
    // Engine::TextFormatError for an unknown standard format or a malformed custom one.
    std::string ToString(std::string_view format = {}) const;

    bool operator==(const DateTime& o) const { return _seconds == o._seconds; }

private:
    explicit DateTime(int64_t seconds) : _seconds(seconds) {}
    struct Civil {
        int year, month, day;
    };
    Civil civil() const;
    int64_t _seconds;
};

}  // namespace Engine
