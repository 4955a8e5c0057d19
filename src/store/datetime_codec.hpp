#pragma once
// Date-times in TEXT columns. A UTC value is written in ISO 8601 with
// milliseconds (microseconds when not zero) and "Z"; a local value in local
// time followed by a blank and its offset from UTC ("+02:00"). On reading, a
// text that ends in an offset comes back as the same instant in local time;
// any other text is read as UTC.

#include "store/value.hpp"

#include "sprig/datetime.hpp"

namespace store {

template <>
struct Codec<sprig::DateTime> {
    static constexpr SqlType type = SqlType::Text;
    static constexpr bool nullable = false;
    // Throws std::runtime_error for a local time whose offset is not whole minutes.
    static SqlValue toSql(const sprig::DateTime& value);
    static sprig::DateTime fromSql(const SqlValue& value);
};

}  // namespace store
