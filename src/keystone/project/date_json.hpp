#pragma once
// Date-times in records: ISO 8601 text, written with microseconds when set and
// "Z" for UTC; a text that does not parse fails the read.

#include "sprig/datetime.hpp"
#include "sprig/json.hpp"

#include <optional>
#include <string_view>

namespace keystone {

sprig::DateTime readDateTime(const sprig::Json& json, std::string_view key);
std::optional<sprig::DateTime> readOptDateTime(const sprig::Json& json, std::string_view key);
sprig::Json writeOptDateTime(const std::optional<sprig::DateTime>& time);

}  // namespace keystone
