/*
 * Reads and writes date-time fields as ISO 8601 text, leaving the parsing and formatting to
 * sprig::DateTime.
 */
#include "keystone/project/date_json.hpp"

namespace keystone {

sprig::DateTime readDateTime(const sprig::Json& json, std::string_view key) {
    return sprig::DateTime::parseIso8601(sprig::readString(json, key));
}

std::optional<sprig::DateTime> readOptDateTime(const sprig::Json& json, std::string_view key) {
    const auto text = sprig::readOptString(json, key);
    if (!text) return std::nullopt;
    return sprig::DateTime::parseIso8601(*text);
}

// An unset time becomes an explicit JSON null rather than nothing.
sprig::Json writeOptDateTime(const std::optional<sprig::DateTime>& time) {
    return time ? sprig::Json(time->toIso8601()) : sprig::Json(nullptr);
}

}  // namespace keystone
