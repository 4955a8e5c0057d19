#pragma once
// A date and time with microsecond precision that is either UTC or a local
// wall-clock reading. A local time carries no offset: it is written and read
// as its wall-clock fields, so it keeps its reading on another machine.

#include <cstdint>
#include <string>
#include <string_view>

namespace sprig {

struct CivilTime {
    std::int64_t year;
    int month;   // 1..12
    int day;     // 1..31
    int hour;    // 0..23
    int minute;  // 0..59
    int second;  // 0..59
    int microsecond;  // 0..999999
};

struct DateTime {
    // Microseconds since 1970-01-01T00:00:00 of the time's own frame (UTC, or
    // the local wall clock).
    std::int64_t micros = 0;
    bool isUtc = false;

    bool operator==(const DateTime&) const = default;

    static DateTime fromCivil(const CivilTime& c, bool isUtc);
    CivilTime civil() const;

    // The current local date and time of this machine.
    static DateTime nowLocal();

    // "2024-03-01T09:05:00.000" with three more digits when microseconds are
    // set, and "Z" for UTC.
    std::string toIso8601() const;
    // ISO 8601 date with optional time ("T" or space), fraction and zone ("Z"
    // or an offset, both giving UTC). Throws FormatError on anything else.
    static DateTime parseIso8601(std::string_view text);
};

std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d);

}  // namespace sprig
