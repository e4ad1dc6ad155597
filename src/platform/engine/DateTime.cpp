/*
 * Converts between a count of seconds since 1970 and calendar parts, and formats and parses text,
 * without a locale or system clock. The second count is the sole stored state; accessors derive
 * their part from it at each call, rounding down so that times before 1970 work. Formatting
 * expands a one-letter format to a pattern, then walks the pattern run by run. Parsing moves one
 * Scanner through an optional day name, date, time and zone, going back when an optional piece is
 * missing, and leaves most range checks to FromParts.
 */
#include "platform/engine/DateTime.h"

#include <stdexcept>

#include "platform/engine/StringFormat.h"

namespace Engine {
namespace {

constexpr int64_t kSecondsPerDay = 86400;

// Indexed by DayOfWeek, Sunday first. The first three letters double as the short form in both
// formatting and parsing, as they do for the months.
const char* const kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

// Rounds down where C++ division rounds toward zero: second -1 over 86400 gives day -1, not day 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // Years run from March, which puts the leap day last, so January and February belong to the
    // year before. 1970-01-01 becomes year 1969: era 4, yoe 369, doy 306, doe 135080, and 4 *
    // 146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    // With March as month 0, (153 * month + 2) / 5 gives the days before each month: 0 for March,
    // 31 for April, 61 for May.
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
    z += 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    // Takes out the leap days already passed before dividing by 365, so the last day of a leap
    // year does not spill into the next. For 1970-01-01, doe is 135080 and (135080 - 92 + 3 - 0) /
    // 365 = 369.
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Non-negative v in at least `width` digits.
std::string Pad(int64_t v, int width) {
    std::string digits = std::to_string(v);
    std::string out;
    if (static_cast<int>(digits.size()) < width) out.append(static_cast<size_t>(width) - digits.size(), '0');
    out += digits;
    return out;
}

// ---------------------------------------------------------------- formatting

const char* StandardPattern(char c) {
    // Quotes keep literal text from being read as specifiers: without them the M in GMT would
    // print the month. An unlisted letter gives null, which ToString turns into an error.
    switch (c) {
        case 'd': return "MM/dd/yyyy";
        case 'D': return "dddd, dd MMMM yyyy";
        case 'f': return "dddd, dd MMMM yyyy HH:mm";
        case 'F': return "dddd, dd MMMM yyyy HH:mm:ss";
        case 'g': return "MM/dd/yyyy HH:mm";
        case 'G': return "MM/dd/yyyy HH:mm:ss";
        case 'M':
        case 'm': return "MMMM dd";
        case 'O':
        case 'o': return "yyyy'-'MM'-'dd'T'HH':'mm':'ss'.'fffffffK";
        case 'R':
        case 'r': return "ddd, dd MMM yyyy HH':'mm':'ss 'GMT'";
        case 's': return "yyyy'-'MM'-'dd'T'HH':'mm':'ss";
        case 't': return "HH:mm";
        case 'T': return "HH:mm:ss";
        case 'u': return "yyyy'-'MM'-'dd HH':'mm':'ss'Z'";
        case 'U': return "dddd, dd MMMM yyyy HH:mm:ss";
        case 'Y':
        case 'y': return "yyyy MMMM";
        default: return nullptr;
    }
}

struct Parts {
    int year, month, day, hour, minute, second, dayOfWeek;
};

void FormatCustom(const Parts& p, std::string_view f, std::string& out) {
    // Each case leaves in n the number of pattern characters it used, by which i then advances.
    // run() widens n over repeats of the letter, so dddd is one specifier of length 4.
    size_t i = 0;
    while (i < f.size()) {
        char c = f[i];
        size_t n = 1;
        auto run = [&] {
            while (i + n < f.size() && f[i + n] == c) ++n;
        };
        switch (c) {
            case 'd':
                run();
                if (n == 1) out += std::to_string(p.day);
                else if (n == 2) out += Pad(p.day, 2);
                else if (n == 3) out += std::string(kDayNames[p.dayOfWeek]).substr(0, 3);
                else out += kDayNames[p.dayOfWeek];
                break;
            case 'f':
            case 'F':
                run();
                if (n > 7) throw TextFormatError("a date-time format has more than seven fraction digits");
                // Whole seconds: 'f' writes zeros, 'F' nothing (and drops a point before it).
                if (c == 'f') out.append(n, '0');
                else if (!out.empty() && out.back() == '.') out.pop_back();
                break;
            case 'g':
                run();
                out += "A.D.";
                break;
            case 'h': {
                run();
                int h = p.hour % 12 == 0 ? 12 : p.hour % 12;
                out += n == 1 ? std::to_string(h) : Pad(h, 2);
                break;
            }
            case 'H':
                run();
                out += n == 1 ? std::to_string(p.hour) : Pad(p.hour, 2);
                break;
            case 'K': out += 'Z'; break;
            case 'm':
                run();
                out += n == 1 ? std::to_string(p.minute) : Pad(p.minute, 2);
                break;
            case 'M':
                run();
                if (n == 1) out += std::to_string(p.month);
                else if (n == 2) out += Pad(p.month, 2);
                else if (n == 3) out += std::string(kMonthNames[p.month - 1]).substr(0, 3);
                else out += kMonthNames[p.month - 1];
                break;
            case 's':
                run();
                out += n == 1 ? std::to_string(p.second) : Pad(p.second, 2);
                break;
            case 't':
                run();
                out += n == 1 ? (p.hour < 12 ? "A" : "P") : (p.hour < 12 ? "AM" : "PM");
                break;
            case 'y':
                run();
                // For 2005, y gives 5, yy gives 05, yyyy gives 2005 and yyyyy gives 02005.
                if (n == 1) out += std::to_string(p.year % 100);
                else if (n == 2) out += Pad(p.year % 100, 2);
                else out += Pad(p.year, static_cast<int>(n));
                break;
            case 'z':
                run();
                out += n == 1 ? "+0" : n == 2 ? "+00" : "+00:00";
                break;
            case '\'':
            case '"': {
                size_t j = i + 1;
                // Ends at the quote character that opened it, so the other kind can stand inside;
                // a backslash takes the next character as it is. n then spans both quotes: for
                // 'T', j - i is 2 and n is 3.
                for (;; ++j) {
                    if (j >= f.size()) throw TextFormatError("a date-time format has an unterminated quote");
                    if (f[j] == c) break;
                    if (f[j] == '\\') {
                        if (++j >= f.size()) throw TextFormatError("a date-time format ends with '\\'");
                    }
                    out += f[j];
                }
                n = j - i + 1;
                break;
            }
            case '%':
                if (i + 1 >= f.size() || f[i + 1] == '%') throw TextFormatError("a date-time format has a bad '%'");
                // Formats the next character alone, so %d is the unpadded day. The prefix makes a
                // lone specifier two characters long, which keeps ToString from looking it up as a
                // standard format.
                FormatCustom(p, f.substr(i + 1, 1), out);
                n = 2;
                break;
            case '\\':
                if (i + 1 >= f.size()) throw TextFormatError("a date-time format ends with '\\'");
                out += f[i + 1];
                n = 2;
                break;
            default: out += c; break;
        }
        i += n;
    }
}

// ---------------------------------------------------------------- parsing

class Scanner {
public:
    // Holds a view, so the text must outlive the scanner. A failed read may leave the position
    // partway; callers that try something else rewind first.
    explicit Scanner(std::string_view s) : _s(s) {}
    size_t pos() const { return _i; }
    void rewind(size_t p) { _i = p; }
    bool end() const { return _i >= _s.size(); }
    char peek() const { return end() ? '\0' : _s[_i]; }
    bool SkipSpaces() {
        size_t start = _i;
        while (!end() && IsSpace(_s[_i])) ++_i;
        return _i > start;
    }
    bool Take(char c) {
        if (peek() != c) return false;
        ++_i;
        return true;
    }
    // 1 to maxDigits digits; the count read goes to `count`.
    bool Number(int maxDigits, int& value, int& count) {
        value = 0;
        count = 0;
        while (!end() && IsDigit(_s[_i]) && count < maxDigits) {
            value = value * 10 + (_s[_i++] - '0');
            ++count;
        }
        // Fails when one more digit follows, so 12345 is not read as 1234 with a 5 left over.
        return count > 0 && !(!end() && IsDigit(_s[_i]));
    }
    // Exactly n digits (more may follow).
    bool Digits(int n, int& value) {
        // Stops at n even amid digits, which lets an offset like 0530 be read as 05 and then 30.
        value = 0;
        for (int k = 0; k < n; ++k) {
            if (end() || !IsDigit(_s[_i])) return false;
            value = value * 10 + (_s[_i++] - '0');
        }
        return true;
    }
    std::string_view Word() {
        size_t start = _i;
        while (!end() && IsAlpha(_s[_i])) ++_i;
        return _s.substr(start, _i - start);
    }

private:
    std::string_view _s;
    size_t _i = 0;
};

bool SameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

// A full or three-letter name of the list; -1 when it is none.
int NameIndex(std::string_view word, const char* const* names, int count) {
    for (int k = 0; k < count; ++k) {
        std::string_view full(names[k]);
        // Mar and March match, Marc does not; an empty word matches nothing.
        if (SameNoCase(word, full) || SameNoCase(word, full.substr(0, 3))) return k;
    }
    return -1;
}

struct Date {
    int year, month, day;
};

std::optional<Date> NumericDate(Scanner& sc) {
    int a, b, c, na, nb, nc;
    if (!sc.Number(4, a, na)) return std::nullopt;
    char sep = sc.peek();
    if (sep != '-' && sep != '/' && sep != '.') return std::nullopt;
    sc.Take(sep);
    if (!sc.Number(2, b, nb) || !sc.Take(sep) || !sc.Number(4, c, nc)) return std::nullopt;
    // Digit counts, not values, pick the order: 2024-3-5 is year first, 3/5/2024 is month first,
    // and 3/5/24 is refused. Whether the month and day exist is settled later in FromParts.
    if (na == 4 && nc <= 2) return Date{a, b, c};
    if (na <= 2 && nc == 4) return Date{c, a, b};
    return std::nullopt;
}

std::optional<Date> DayMonthYear(Scanner& sc) {
    int d, m, y, nd, ny;
    if (!sc.Number(2, d, nd)) return std::nullopt;
    // A dash, spaces or nothing may stand between the parts: 5-Mar-2024, 5 Mar 2024 and 5Mar2024
    // read the same.
    if (!sc.Take('-')) sc.SkipSpaces();
    if ((m = NameIndex(sc.Word(), kMonthNames, 12)) < 0) return std::nullopt;
    if (!sc.Take('-')) sc.SkipSpaces();
    if (!sc.Number(4, y, ny) || ny != 4) return std::nullopt;
    return Date{y, m + 1, d};
}

std::optional<Date> MonthDayYear(Scanner& sc) {
    int d, m, y, nd, ny;
    if ((m = NameIndex(sc.Word(), kMonthNames, 12)) < 0) return std::nullopt;
    sc.SkipSpaces();
    if (!sc.Number(2, d, nd)) return std::nullopt;
    sc.Take(',');
    sc.SkipSpaces();
    if (!sc.Number(4, y, ny) || ny != 4) return std::nullopt;
    return Date{y, m + 1, d};
}

struct Clock {
    int hour, minute, second;
};

std::optional<Clock> TimeOfDay(Scanner& sc) {
    int h, m, s = 0, n;
    // n is overwritten by the second read, so the two-digit rule applies to the minutes: 9:05
    // passes, 9:5 fails.
    if (!sc.Number(2, h, n) || !sc.Take(':') || !sc.Number(2, m, n) || n != 2) return std::nullopt;
    if (sc.Take(':')) {
        if (!sc.Number(2, s, n) || n != 2) return std::nullopt;
        if (sc.Take('.')) {
            int digits = 0;
            while (IsDigit(sc.peek())) {
                sc.Take(sc.peek());
                ++digits;
            }
            if (digits == 0) return std::nullopt;
        }
    }
    size_t before = sc.pos();
    sc.SkipSpaces();
    std::string_view w = sc.Word();
    if (SameNoCase(w, "AM") || SameNoCase(w, "A") || SameNoCase(w, "PM") || SameNoCase(w, "P")) {
        if (h < 1 || h > 12) return std::nullopt;
        bool pm = Lower(w[0]) == 'p';
        // 12 AM becomes 0, 12 PM stays 12 and 2 PM becomes 14.
        h = h % 12 + (pm ? 12 : 0);
    } else {
        // The word may be a zone such as GMT, so it and the spaces before it are left for Zone.
        sc.rewind(before);
    }
    return Clock{h, m, s};
}

// Seconds east of UTC, or nothing when no designator follows.
std::optional<int> Zone(Scanner& sc, bool& bad) {
    // An empty result has two meanings: with bad left false there is no zone and the position is
    // restored; with bad set, a sign was followed by an unusable offset and Parse gives up.
    size_t before = sc.pos();
    sc.SkipSpaces();
    if (sc.Take('Z') || sc.Take('z')) return 0;
    char sign = sc.peek();
    if (sign == '+' || sign == '-') {
        sc.Take(sign);
        int hh, mm = 0;
        if (!sc.Digits(2, hh)) {
            bad = true;
            return std::nullopt;
        }
        bool colon = sc.Take(':');
        if ((colon || IsDigit(sc.peek())) && !sc.Digits(2, mm)) {
            bad = true;
            return std::nullopt;
        }
        if (hh > 14 || mm > 59) {
            bad = true;
            return std::nullopt;
        }
        // +05:30 gives (5 * 60 + 30) * 60 = 19800, which Parse subtracts to reach UTC.
        int off = (hh * 60 + mm) * 60;
        return sign == '-' ? -off : off;
    }
    std::string_view w = sc.Word();
    if (SameNoCase(w, "GMT") || SameNoCase(w, "UTC")) return 0;
    sc.rewind(before);
    return std::nullopt;
}

}  // namespace

DateTime DateTime::FromUnixSeconds(int64_t seconds) {
    if (seconds < kMinSeconds || seconds > kMaxSeconds)
        throw std::out_of_range(std::to_string(seconds) + " seconds is outside the years 1 to 9999");
    return DateTime(seconds);
}

DateTime DateTime::FromParts(int year, int month, int day, int hour, int minute, int second) {
    // The month test must come before DaysInMonth, which indexes a table by month; || stops at the
    // first failure.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        throw std::out_of_range(Pad(year, 4) + "-" + Pad(month, 2) + "-" + Pad(day, 2) + " " + Pad(hour, 2) + ":" +
                                Pad(minute, 2) + ":" + Pad(second, 2) + " is not a valid date and time");
    return DateTime(DaysFromCivil(year, month, day) * kSecondsPerDay + hour * 3600 + minute * 60 + second);
}

std::optional<DateTime> DateTime::Parse(std::string_view text, DateTime today) {
    Scanner sc(text);
    sc.SkipSpaces();
    // An optional day name ("Tue," / "Tuesday").
    size_t start = sc.pos();
    // The name is passed over without being compared with the date. A word that is no day name,
    // such as March, is put back for the date forms.
    if (NameIndex(sc.Word(), kDayNames, 7) >= 0) {
        sc.Take(',');
        sc.SkipSpaces();
    } else {
        sc.rewind(start);
    }
    std::optional<Date> date;
    start = sc.pos();
    for (auto form : {NumericDate, DayMonthYear, MonthDayYear}) {
        // A failed form may have consumed text, so each starts again from the same place.
        sc.rewind(start);
        if ((date = form(sc))) break;
    }
    if (!date) sc.rewind(start);

    std::optional<Clock> clock;
    size_t afterDate = sc.pos();
    bool separated = date ? (sc.Take('T') || sc.Take('t') || sc.SkipSpaces()) : true;
    if (separated) {
        if (!(clock = TimeOfDay(sc))) sc.rewind(afterDate);
    }
    if (!date && !clock) return std::nullopt;
    bool badZone = false;
    // A zone is read only after a time; after a bare date it stays unread and fails the end test
    // below.
    std::optional<int> offset = clock ? Zone(sc, badZone) : std::nullopt;
    if (badZone) return std::nullopt;
    sc.SkipSpaces();
    if (!sc.end()) return std::nullopt;

    Date d = date ? *date : Date{today.Year(), today.Month(), today.Day()};
    Clock c = clock ? *clock : Clock{0, 0, 0};
    try {
        // Impossible parts such as 30 February, or an offset that leads outside the years 1 to
        // 9999, surface as out_of_range and become an empty result.
        DateTime t = FromParts(d.year, d.month, d.day, c.hour, c.minute, c.second);
        if (!offset) return t;
        return FromUnixSeconds(t._seconds - *offset);
    } catch (const std::out_of_range&) {
        return std::nullopt;
    }
}

DateTime::Civil DateTime::civil() const {
    Civil c{};
    CivilFromDays(FloorDiv(_seconds, kSecondsPerDay), c.year, c.month, c.day);
    return c;
}

int DateTime::Year() const { return civil().year; }
int DateTime::Month() const { return civil().month; }
int DateTime::Day() const { return civil().day; }
int DateTime::Hour() const {
    // Rounding the day down keeps the second of the day in 0 to 86399: for _seconds -1 it is -1 +
    // 86400 = 86399, so the hour is 23. Minute and Second use the same remainder.
    return static_cast<int>((_seconds - FloorDiv(_seconds, kSecondsPerDay) * kSecondsPerDay) / 3600);
}
int DateTime::Minute() const {
    return static_cast<int>((_seconds - FloorDiv(_seconds, kSecondsPerDay) * kSecondsPerDay) % 3600 / 60);
}
int DateTime::Second() const {
    return static_cast<int>((_seconds - FloorDiv(_seconds, kSecondsPerDay) * kSecondsPerDay) % 60);
}
int DateTime::DayOfWeek() const {
    int64_t days = FloorDiv(_seconds, kSecondsPerDay);
    // The + 7 and second % 7 lift negative remainders: day -5 gives -1, then 6, a Saturday.
    return static_cast<int>(((days + 4) % 7 + 7) % 7);  // 1970-01-01 was a Thursday
}
int DateTime::DayOfYear() const {
    Civil c = civil();
    // Adding 1 makes 1 January day 1; 1 March is 61 in a leap year and 60 otherwise.
    return static_cast<int>(FloorDiv(_seconds, kSecondsPerDay) - DaysFromCivil(c.year, 1, 1) + 1);
}

std::string DateTime::ToString(std::string_view format) const {
    if (format.empty()) format = "G";
    // A single character is looked up as a standard format, so "d" gives the whole date; the day
    // alone is "%d".
    if (format.size() == 1) {
        const char* pattern = StandardPattern(format[0]);
        if (!pattern) throw TextFormatError("'" + std::string(format) + "' is not a date-time format");
        format = pattern;
    }
    Civil c = civil();
    Parts p{c.year, c.month, c.day, Hour(), Minute(), Second(), DayOfWeek()};
    std::string out;
    FormatCustom(p, format, out);
    return out;
}

}  // namespace Engine
