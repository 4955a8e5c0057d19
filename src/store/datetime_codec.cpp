/*
 * Converts date-times to column text and back. A UTC value passes straight through its ISO form,
 * while a local one is written as its wall-clock reading plus the offset the system zone has at
 * that reading. Reading reverses this by way of UTC: the stored offset is taken off, then the
 * reader's own zone offset at that instant is added, so text written in one zone can be read in
 * another.
 */
#include "store/datetime_codec.hpp"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>

#include <cstdio>
#include <regex>
#include <stdexcept>

namespace store {

namespace {

constexpr std::int64_t kMicrosPerSecond = 1'000'000;

// Rounds towards negative infinity, where plain division rounds towards zero: -1500 / 1000 gives
// -2 here, not -1, so instants before 1970 fall in the right millisecond.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// The local zone's offset from UTC, in seconds, at a local wall-clock reading.
int localOffsetAtWallTime(const sprig::DateTime& local) {
    const sprig::CivilTime c = local.civil();
    const QDateTime wall(QDate(static_cast<int>(c.year), c.month, c.day), QTime(c.hour, c.minute, c.second),
                         Qt::LocalTime);
    return wall.offsetFromUtc();
}

// The local zone's offset from UTC, in seconds, at a UTC instant.
int localOffsetAtInstant(std::int64_t utcMicros) {
    const QDateTime instant = QDateTime::fromMSecsSinceEpoch(floorDiv(utcMicros, 1000), QTimeZone::utc());
    return QTimeZone::systemTimeZone().offsetFromUtc(instant);
}

}  // namespace

SqlValue Codec<sprig::DateTime>::toSql(const sprig::DateTime& value) {
    if (value.isUtc) return value.toIso8601();
    const int offset = localOffsetAtWallTime(value);
    if (offset % 60 != 0) throw std::runtime_error("Cannot store a local time whose UTC offset is not whole minutes");
    // The sign is kept apart from the digits because an offset of -1800 seconds has zero hours; it
    // becomes 30 minutes and prints as "-00:30".
    const int minutes = offset < 0 ? -offset / 60 : offset / 60;
    char zone[16];
    std::snprintf(zone, sizeof zone, "%c%02d:%02d", offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
    return value.toIso8601() + " " + zone;
}

sprig::DateTime Codec<sprig::DateTime>::fromSql(const SqlValue& value) {
    const auto* text = std::get_if<std::string>(&value);
    if (!text) throw DecodeError("expected a date-time text, found " + sqlValueText(value));
    // The "T" must come before the sign, so the hyphens of a bare date are not taken for an
    // offset. Minutes and their colon are optional: "+02", "+0200" and "+02:00" all match.
    static const std::regex withOffset(R"(^(.*T.*?) ?([+-])(\d{2}):?(\d{2})?$)");
    try {
        std::smatch m;
        if (std::regex_match(*text, m, withOffset)) {
            const sprig::DateTime wall = sprig::DateTime::parseIso8601(m[1].str());
            const int sign = m[2].str() == "-" ? -1 : 1;
            const int offset = sign * (std::stoi(m[3].str()) * 3600 + (m[4].matched ? std::stoi(m[4].str()) * 60 : 0));
            // For a reading of 12:00 with "+02:00" this gives 10:00 UTC; a system zone at +01:00
            // then yields 11:00 local.
            const std::int64_t utc = wall.micros - offset * kMicrosPerSecond;
            return sprig::DateTime{utc + localOffsetAtInstant(utc) * kMicrosPerSecond, false};
        }
        const std::string utcText = text->ends_with('Z') ? *text : *text + "Z";
        sprig::DateTime parsed = sprig::DateTime::parseIso8601(utcText);
        parsed.isUtc = true;
        return parsed;
    } catch (const sprig::FormatError& e) {
        // Table::decode catches only DecodeError to add the table and column, so the parser's
        // error is converted.
        throw DecodeError(e.what());
    }
}

}  // namespace store
