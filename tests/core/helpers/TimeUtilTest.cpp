/*
 * Pins the conversions between Unix seconds, calendar parts, date texts and format strings, all in
 * UTC. The fixture installs a manual clock standing on a known Tuesday, so the wall-clock reading
 * and texts that hold only a time of day, which borrow today's date, give fixed answers. Bad input
 * is handled in two ways: impossible parts, seconds out of range and malformed formats throw,
 * whereas a text that cannot be parsed gives 0.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "core/helpers/TimeUtil.h"
#include "platform/engine/StringFormat.h"
#include "platform/engine/Time.h"

namespace {

// 2024-03-05 14:30:15 UTC, a Tuesday.
constexpr int64_t kTuesday = 1709649015;

class TimeUtilTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock = std::make_shared<Engine::ManualClock>();
        // The extra 900 ms put the clock just short of the next second, so a reading that rounded
        // instead of dropping the fraction would be one too high.
        clock->SetWallStart(std::chrono::system_clock::time_point(std::chrono::seconds(kTuesday)) +
                            std::chrono::milliseconds(900));
        Engine::Time::SetClock(clock);
    }
    // Kept so that a test can move the same clock that the engine reads.
    std::shared_ptr<Engine::ManualClock> clock;
};

TEST_F(TimeUtilTest, OSTimeIsTheWallClockInWholeSeconds) {
    EXPECT_EQ(TimeUtil::GetOSTime(), kTuesday);
    // 0.9 s + 0.2 s passes the next whole second.
    clock->Advance(0.2);
    EXPECT_EQ(TimeUtil::GetOSTime(), kTuesday + 1);
    // Before 1970 the fraction drops toward minus infinity: -0.3 s is -1.
    clock->SetWallStart(std::chrono::system_clock::time_point(std::chrono::milliseconds(-500)));
    // The 0.2 s advanced earlier still counts on top of the new start: -0.5 + 0.2 = -0.3.
    EXPECT_EQ(TimeUtil::GetOSTime(), -1);
}

TEST_F(TimeUtilTest, PartsReadAsUtc) {
    struct Case {
        int y, mo, d, h, mi, s;
        int64_t expected;
    };
    // The last two rows are the first and last seconds of the years 1 to 9999, and both are
    // accepted. 2000 is divisible by 400, so it has a 29 February.
    for (const auto& c : {Case{1970, 1, 1, 0, 0, 0, 0}, Case{1970, 1, 2, 0, 0, 0, 86400},
                          Case{2024, 3, 5, 14, 30, 15, kTuesday}, Case{1969, 12, 31, 23, 59, 59, -1},
                          Case{2000, 2, 29, 0, 0, 0, 951782400}, Case{1, 1, 1, 0, 0, 0, -62135596800},
                          Case{9999, 12, 31, 23, 59, 59, 253402300799}}) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(TimeUtil::GetUtcTime(c.y, c.mo, c.d, c.h, c.mi, c.s), c.expected);
    }
    // Parts that name no date and time are refused, never wrapped into another date.
    for (const auto& c : {Case{2023, 2, 29, 0, 0, 0, 0}, Case{2024, 13, 1, 0, 0, 0, 0}, Case{2024, 1, 1, 24, 0, 0, 0},
                          Case{0, 1, 1, 0, 0, 0, 0}, Case{2024, 1, 1, 0, 60, 0, 0}, Case{2024, 4, 31, 0, 0, 0, 0}}) {
        SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.mo) + "-" + std::to_string(c.d));
        EXPECT_THROW(TimeUtil::GetUtcTime(c.y, c.mo, c.d, c.h, c.mi, c.s), std::out_of_range);
    }
}

TEST_F(TimeUtilTest, TextsParseOrGiveZero) {
    struct Case {
        const char* text;
        int64_t expected;
    };
    // An offset is subtracted to reach UTC: 22:30:15 at +08:00 and 09:00:15 at -0530 are both
    // 14:30:15. A date alone means its midnight. A result of 0 is ambiguous, since it stands for
    // failure and also for the start of 1970.
    const Case cases[] = {
        {"2024-03-05 14:30:15", kTuesday},
        {"2024-03-05T14:30:15", kTuesday},
        {"  2024/3/5 14:30:15.999  ", kTuesday},  // the fraction dropped
        {"03/05/2024 14:30:15", kTuesday},        // month first
        {"3/5/2024 2:30:15 PM", kTuesday},
        {"Tue, 05 Mar 2024 14:30:15 GMT", kTuesday},
        {"5 March 2024 14:30:15", kTuesday},
        {"March 5, 2024 14:30:15", kTuesday},
        {"2024-03-05T14:30:15Z", kTuesday},
        {"2024-03-05T22:30:15+08:00", kTuesday},  // a zone is honoured
        {"2024-03-05 09:00:15 -0530", kTuesday},
        {"2024-03-05", kTuesday - (14 * 3600 + 30 * 60 + 15)},
        {"12/31/1969 23:59:59", -1},
        {"1970-01-01 12:00 AM", 0},
        {"14:30:15", kTuesday},  // a time alone is on today's date
        {"", 0},
        {"not a date", 0},
        {"12a", 0},
        {"2023-02-29", 0},
        {"2024-03-05 25:00", 0},
        {"2024-03-05T", 0},
        {"2024-03-05 14:30:15 +99:00", 0},
        {"13:00 PM", 0},
        {"0001-01-01 00:00:00 +01:00", 0},  // before the first year
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        EXPECT_EQ(TimeUtil::GetUtcTime(c.text), c.expected);
    }
}

TEST_F(TimeUtilTest, DatesAndTheirParts) {
    auto t = TimeUtil::GetUtcDate(kTuesday);
    EXPECT_EQ(t.Year(), 2024);
    EXPECT_EQ(t.Month(), 3);
    EXPECT_EQ(t.Day(), 5);
    EXPECT_EQ(t.Hour(), 14);
    EXPECT_EQ(t.Minute(), 30);
    EXPECT_EQ(t.Second(), 15);
    // Days of the week count from Sunday as 0, so the Thursday that began 1970 is 4 further down.
    EXPECT_EQ(t.DayOfWeek(), 2);
    // 31 days of January, 29 of February in a leap year, and 5 of March.
    EXPECT_EQ(t.DayOfYear(), 65);
    auto before = TimeUtil::GetUtcDate(-1);  // floors into the previous day
    EXPECT_EQ(before.Year(), 1969);
    EXPECT_EQ(before.Day(), 31);
    EXPECT_EQ(before.Hour(), 23);
    EXPECT_EQ(before.DayOfWeek(), 3);
    EXPECT_EQ(TimeUtil::GetUtcDate(0).DayOfWeek(), 4);
    // One second past either limit is already refused.
    EXPECT_THROW(TimeUtil::GetUtcDate(Engine::DateTime::kMaxSeconds + 1), std::out_of_range);
    EXPECT_THROW(TimeUtil::GetUtcDate(Engine::DateTime::kMinSeconds - 1), std::out_of_range);
}

TEST_F(TimeUtilTest, FormatStrings) {
    struct Case {
        int64_t seconds;
        const char* format;
        const char* expected;
    };
    // A single letter names a whole standard format, so "d" gives the full date, while "%d" forces
    // the custom reading and gives just the day, 5. The seconds are whole, so fff writes three
    // zeros, whereas FFF drops them together with the point before them. Quotes and backslashes
    // mark literal text.
    const Case cases[] = {
        {0, "yyyy-MM-dd HH:mm:ss", "1970-01-01 00:00:00"},
        {kTuesday, "yyyy-MM-dd HH:mm:ss", "2024-03-05 14:30:15"},
        {kTuesday, "d/M/yy h:m:s tt", "5/3/24 2:30:15 PM"},
        {kTuesday, "ddd dddd MMM MMMM", "Tue Tuesday Mar March"},
        {kTuesday, "HH:mm:ss.fff", "14:30:15.000"},
        {kTuesday, "HH:mm:ss.FFF", "14:30:15"},
        {kTuesday, "'at' HH\\h 'o''clock' \"q\"", "at 14h oclock q"},
        {kTuesday, "%d", "5"},
        {kTuesday, "yyyyy y t zzz K g", "02024 24 P +00:00 Z A.D."},
        {kTuesday, "", "03/05/2024 14:30:15"},
        {kTuesday, "d", "03/05/2024"},
        {kTuesday, "o", "2024-03-05T14:30:15.0000000Z"},
        {kTuesday, "r", "Tue, 05 Mar 2024 14:30:15 GMT"},
        {kTuesday, "s", "2024-03-05T14:30:15"},
        {kTuesday, "u", "2024-03-05 14:30:15Z"},
        {kTuesday, "D", "Tuesday, 05 March 2024"},
        {-62135596800, "yyyy-MM-dd", "0001-01-01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(TimeUtil::GetUtcTimeString(c.seconds, c.format), c.expected);
    }
    // In turn: an unknown single letter, an unclosed quote, a backslash with nothing to escape, a
    // lone percent sign, and a run of f too long for a fraction.
    for (const char* bad : {"q", "'open", "HH\\", "%", "ffffffff"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(TimeUtil::GetUtcTimeString(kTuesday, bad), Engine::TextFormatError);
    }
}

}  // namespace
