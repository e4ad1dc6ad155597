/*
 * Converts between Unix seconds and calendar dates through Engine::DateTime, with the engine's
 * wall clock as the current time.
 */
#include "core/helpers/TimeUtil.h"

#include <chrono>

#include "platform/engine/Time.h"

int64_t TimeUtil::GetOSTime() {
    auto since = Engine::Time::WallClockNow().time_since_epoch();
    // floor, since duration_cast would cut toward zero: half a second before 1970 is -1, not 0.
    return std::chrono::floor<std::chrono::seconds>(since).count();
}

int64_t TimeUtil::GetUtcTime(int year, int month, int day, int hour, int min, int sec) {
    return Engine::DateTime::FromParts(year, month, day, hour, min, sec).ToUnixSeconds();
}

int64_t TimeUtil::GetUtcTime(std::string_view text) {
    int64_t now = GetOSTime();
    // FromUnixSeconds throws outside the years 1 to 9999, so a clock beyond them is clamped first.
    Engine::DateTime today = Engine::DateTime::FromUnixSeconds(
        now < Engine::DateTime::kMinSeconds ? Engine::DateTime::kMinSeconds
        : now > Engine::DateTime::kMaxSeconds ? Engine::DateTime::kMaxSeconds
                                              : now);
    auto t = Engine::DateTime::Parse(text, today);
    return t ? t->ToUnixSeconds() : 0;
}

Engine::DateTime TimeUtil::GetUtcDate(int64_t seconds) { return Engine::DateTime::FromUnixSeconds(seconds); }

std::string TimeUtil::GetUtcTimeString(int64_t seconds, std::string_view format) {
    return GetUtcDate(seconds).ToString(format);
}
