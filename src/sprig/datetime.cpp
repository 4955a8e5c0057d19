/*
 * Converts between a microsecond count, calendar fields and ISO 8601 text, with days since
 * 1970-01-01 as the middle step. Going out, the count is split into a day and a time of day before
 * it is written; coming in, text is read by one cursor, checked field by field and only then
 * turned into a count. The calendar helpers do plain arithmetic without checking their input, so
 * the parser must refuse bad fields before it calls them.
 */
#include "sprig/datetime.hpp"

#include "sprig/json.hpp"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <limits>

namespace sprig {

namespace {

// Times kMaxDays this is 8.64e18, still below the 9.22e18 a signed 64-bit count holds, so the
// range checks cannot overflow themselves.
constexpr std::int64_t kMicrosPerDay = 86'400'000'000LL;
// The range of date-times: 100,000,000 days either side of 1970-01-01.
constexpr std::int64_t kMaxDays = 100'000'000;

// Proleptic Gregorian conversions (days since 1970-01-01).
struct Ymd {
    std::int64_t y;
    unsigned m, d;
};

// Counts from 0000-03-01, 719468 days before 1970, so that a leap day ends its year and month
// lengths follow one formula. Day 0 becomes 719468: era 4, day 135080 of the era, year 369 of the
// era, day 306 of the March-based year, which comes out as 1 January 1970.
Ymd civilFromDays(std::int64_t z) {
    z += 719468;
    // An era is 400 years, or 146097 days. The shift for negative values makes the division round
    // down, which keeps doe within 0..146096 and so fit for unsigned.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    // January and February close the March-based year, so they belong to the next calendar year.
    return {y + (m <= 2), m, d};
}

bool isLeap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Indexes the table with m - 1, so the month must already be known to lie in 1..12.
int daysInMonth(std::int64_t y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

// Plain division rounds toward zero, which would put times before 1970 on the wrong day. One
// microsecond before 1970 must give day -1, not day 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

[[noreturn]] void badDate(std::string_view text) {
    throw FormatError("Invalid date format " + std::string(text));
}

}  // namespace

// The inverse of civilFromDays, with the same March-based years and 400-year eras. Nothing is
// checked here: a day past the end of its month simply counts on into the next one.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The flag only labels the result; the fields are taken as they stand and no zone offset is
// applied.
DateTime DateTime::fromCivil(const CivilTime& c, bool isUtc) {
    std::int64_t days = daysFromCivil(c.year, static_cast<unsigned>(c.month), static_cast<unsigned>(c.day));
    std::int64_t micros = days * kMicrosPerDay +
                          ((c.hour * 60LL + c.minute) * 60LL + c.second) * 1'000'000LL + c.microsecond;
    return DateTime{micros, isUtc};
}

CivilTime DateTime::civil() const {
    std::int64_t days = floorDiv(micros, kMicrosPerDay);
    // Never negative, because the day was rounded down: for -1 microsecond it is 86399999999,
    // which reads as 23:59:59.999999 on 1969-12-31.
    std::int64_t rest = micros - days * kMicrosPerDay;
    Ymd ymd = civilFromDays(days);
    CivilTime c{};
    c.year = ymd.y;
    c.month = static_cast<int>(ymd.m);
    c.day = static_cast<int>(ymd.d);
    c.microsecond = static_cast<int>(rest % 1'000'000);
    rest /= 1'000'000;
    c.second = static_cast<int>(rest % 60);
    rest /= 60;
    c.minute = static_cast<int>(rest % 60);
    c.hour = static_cast<int>(rest / 60);
    return c;
}

DateTime DateTime::nowLocal() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::int64_t us = duration_cast<microseconds>(now.time_since_epoch()).count();
    std::time_t secs = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&secs, &local);
    // Adding the offset in force at this moment makes the count read as the local wall clock when
    // it is split as if it were UTC.
    return DateTime{us + static_cast<std::int64_t>(local.tm_gmtoff) * 1'000'000LL, false};
}

std::string DateTime::toIso8601() const {
    CivilTime c = civil();
    char buf[64];
    std::string year;
    // Years outside four digits get a sign and at least six digits, so year 12345 is written
    // "+012345" and year -1 "-000001".
    if (c.year >= 0 && c.year <= 9999) {
        std::snprintf(buf, sizeof buf, "%04lld", static_cast<long long>(c.year));
    } else {
        std::snprintf(buf, sizeof buf, "%c%06lld", c.year < 0 ? '-' : '+',
                      static_cast<long long>(c.year < 0 ? -c.year : c.year));
    }
    year = buf;
    std::snprintf(buf, sizeof buf, "-%02d-%02dT%02d:%02d:%02d.%03d", c.month, c.day, c.hour, c.minute, c.second,
                  c.microsecond / 1000);
    std::string out = year + buf;
    // Milliseconds are already written; the remaining three digits follow only when they are not
    // all zero. 123456 gives ".123456", while 123000 stays ".123".
    if (c.microsecond % 1000 != 0) {
        std::snprintf(buf, sizeof buf, "%03d", c.microsecond % 1000);
        out += buf;
    }
    if (isUtc) out.push_back('Z');
    return out;
}

DateTime DateTime::parseIso8601(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    // Both helpers share the cursor i: digit() only looks, while digits() consumes exactly the
    // count asked for or throws.
    auto digit = [&](std::size_t at) { return at < n && text[at] >= '0' && text[at] <= '9'; };
    auto digits = [&](std::size_t count) -> int {
        int v = 0;
        for (std::size_t k = 0; k < count; ++k) {
            if (!digit(i)) badDate(text);
            v = v * 10 + (text[i++] - '0');
        }
        return v;
    };

    // Year: an optional sign and four to six digits.
    bool negativeYear = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negativeYear = text[i++] == '-';
    std::size_t yearStart = i;
    while (digit(i) && i - yearStart < 6) ++i;
    std::size_t yearLen = i - yearStart;
    // Without separators "YYYYMMDD": a run of eight digits is four of year.
    if (yearLen > 4 && !(i < n && text[i] == '-')) i = yearStart + 4, yearLen = 4;
    if (yearLen < 4) badDate(text);
    // The scan above only measured the year; the cursor goes back so that digits() can read it and
    // stop at the month.
    i = yearStart;
    std::int64_t year = digits(yearLen);
    if (negativeYear) year = -year;
    if (i < n && text[i] == '-') ++i;
    int month = digits(2);
    if (i < n && text[i] == '-') ++i;
    int day = digits(2);
    int hour = 0, minute = 0, second = 0, micro = 0;
    bool utc = false;
    std::int64_t offsetMinutes = 0;
    if (i < n) {
        if (text[i] != 'T' && text[i] != ' ') badDate(text);
        ++i;
        hour = digits(2);
        // Minutes and seconds may be left out, and the colons too: "T09", "T0905" and "T09:05:00"
        // all pass.
        if (i < n && (text[i] == ':' || digit(i))) {
            if (text[i] == ':') ++i;
            minute = digits(2);
            if (i < n && (text[i] == ':' || digit(i))) {
                if (text[i] == ':') ++i;
                second = digits(2);
                if (i < n && (text[i] == '.' || text[i] == ',')) {
                    ++i;
                    if (!digit(i)) badDate(text);
                    // The first digit is worth 100000 microseconds, so ".5" gives 500000. After
                    // six digits the scale is 0, so further digits are consumed but cut off, not
                    // rounded.
                    int scale = 100000;
                    while (digit(i)) {
                        micro += (text[i] - '0') * scale;
                        scale /= 10;
                        ++i;
                    }
                }
            }
        }
        if (i < n && text[i] == ' ') ++i;
        if (i < n && (text[i] == 'Z' || text[i] == 'z')) {
            utc = true;
            ++i;
        } else if (i < n && (text[i] == '+' || text[i] == '-')) {
            bool minus = text[i++] == '-';
            int oh = digits(2);
            int om = 0;
            // The offset's minutes are optional, but whatever follows its hours must be two
            // digits, with or without a colon.
            if (i < n) {
                if (text[i] == ':') ++i;
                om = digits(2);
            }
            if (oh > 23 || om > 59) badDate(text);
            offsetMinutes = (minus ? -1 : 1) * (oh * 60 + om);
            utc = true;
        }
        if (i != n) badDate(text);
    }
    // The month is tested first because daysInMonth would otherwise index outside its table.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59 ||
        second > 59)
        badDate(text);
    // Six-digit years reach past what 64 bits of microseconds hold; refuse
    // dates beyond 100,000,000 days either side of 1970 rather than wrap.
    if (std::int64_t days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
        days > kMaxDays || days < -kMaxDays)
        badDate(text);
    DateTime dt = fromCivil(CivilTime{year, month, day, hour, minute, second, micro}, utc);
    // An offset says how far the reading is ahead of UTC, so it is taken away: 09:00+02:00 becomes
    // 07:00 UTC.
    dt.micros -= offsetMinutes * 60'000'000LL;
    // Checked again because the time of day or the offset can carry a date on the last permitted
    // day over the limit.
    if (dt.micros > kMaxDays * kMicrosPerDay || dt.micros < -kMaxDays * kMicrosPerDay) badDate(text);
    return dt;
}

}  // namespace sprig
