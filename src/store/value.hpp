#pragma once
// SQL values and the codecs that turn application values into them and back.
// A codec is a specialisation of Codec<T> with:
//   static constexpr SqlType type;          the column's SQL type
//   static constexpr bool nullable;         whether the column admits NULL
//   static SqlValue toSql(const T&);
//   static T fromSql(const SqlValue&);      throws DecodeError on a value it cannot read
// and optionally:
//   static std::string constraint(std::string_view column);  a column constraint
//   static constexpr bool checked;          false for converted columns (enumerations,
//                                           JSON) that the integrity check leaves to SQLite

#include "sprig/json.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace store {

using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string>;

enum class SqlType { Integer, Real, Text };

std::string_view sqlTypeName(SqlType type);
std::string sqlValueText(const SqlValue& value);  // for messages: NULL, 12, 1.5, 'text'

// A stored value that a codec cannot read; the reader adds the column.
class DecodeError : public std::runtime_error {
public:
    explicit DecodeError(const std::string& message) : std::runtime_error(message) {}
};

std::string quoteIdentifier(std::string_view name);  // "name", doubling inner quotes

template <typename T>
struct Codec;

template <>
struct Codec<std::string> {
    static constexpr SqlType type = SqlType::Text;
    static constexpr bool nullable = false;
    static SqlValue toSql(const std::string& v) { return v; }
    static std::string fromSql(const SqlValue& v) {
        if (const auto* s = std::get_if<std::string>(&v)) return *s;
        throw DecodeError("expected text, found " + sqlValueText(v));
    }
};

template <>
struct Codec<std::int64_t> {
    static constexpr SqlType type = SqlType::Integer;
    static constexpr bool nullable = false;
    static SqlValue toSql(std::int64_t v) { return v; }
    static std::int64_t fromSql(const SqlValue& v) {
        if (const auto* i = std::get_if<std::int64_t>(&v)) return *i;
        throw DecodeError("expected an integer, found " + sqlValueText(v));
    }
};

template <>
struct Codec<double> {
    static constexpr SqlType type = SqlType::Real;
    static constexpr bool nullable = false;
    static SqlValue toSql(double v) { return v; }
    static double fromSql(const SqlValue& v) {
        if (const auto* d = std::get_if<double>(&v)) return *d;
        if (const auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
        throw DecodeError("expected a number, found " + sqlValueText(v));
    }
};

// Booleans are 0 or 1, guarded by a CHECK constraint of their column.
template <>
struct Codec<bool> {
    static constexpr SqlType type = SqlType::Integer;
    static constexpr bool nullable = false;
    static SqlValue toSql(bool v) { return std::int64_t{v ? 1 : 0}; }
    static bool fromSql(const SqlValue& v) {
        if (const auto* i = std::get_if<std::int64_t>(&v); i && (*i == 0 || *i == 1)) return *i == 1;
        throw DecodeError("expected 0 or 1, found " + sqlValueText(v));
    }
    static std::string constraint(std::string_view column) {
        return "CHECK (" + quoteIdentifier(column) + " IN (0, 1))";
    }
};

// A nullable column of any codec.
template <typename T>
struct Codec<std::optional<T>> {
    using Inner = Codec<T>;
    static constexpr SqlType type = Inner::type;
    static constexpr bool nullable = true;
    static SqlValue toSql(const std::optional<T>& v) { return v ? Inner::toSql(*v) : SqlValue{nullptr}; }
    static std::optional<T> fromSql(const SqlValue& v) {
        if (std::holds_alternative<std::nullptr_t>(v)) return std::nullopt;
        return Inner::fromSql(v);
    }
    static std::string constraint(std::string_view column)
        requires requires { Inner::constraint(column); }
    {
        return Inner::constraint(column);
    }
    static constexpr bool checked = [] {
        if constexpr (requires { Inner::checked; }) return Inner::checked;
        else return true;
    }();
};

// An enumeration stored by name; `Names` lists the names in enumerator order (0, 1, ...).
template <typename E, const auto& Names>
struct EnumCodec {
    static constexpr SqlType type = SqlType::Text;
    static constexpr bool nullable = false;
    static constexpr bool checked = false;
    static SqlValue toSql(E v) { return std::string(Names[static_cast<std::size_t>(v)]); }
    static E fromSql(const SqlValue& v) {
        if (const auto* s = std::get_if<std::string>(&v)) {
            for (std::size_t i = 0; i < std::size(Names); ++i)
                if (Names[i] == *s) return static_cast<E>(i);
        }
        throw DecodeError("no such value: " + sqlValueText(v));
    }
};

// A list of texts stored as a compact JSON array.
template <>
struct Codec<std::vector<std::string>> {
    static constexpr SqlType type = SqlType::Text;
    static constexpr bool nullable = false;
    static constexpr bool checked = false;
    static SqlValue toSql(const std::vector<std::string>& v);
    static std::vector<std::string> fromSql(const SqlValue& v);
};

// A record stored as compact JSON text through its own toJson / fromJson (a
// member or free toJson, a static fromJson). Text that is not a JSON object of
// the record's shape fails the read with a DecodeError, whatever the reader
// threw; nothing is filled in.
template <typename T>
struct JsonCodec {
    static constexpr SqlType type = SqlType::Text;
    static constexpr bool nullable = false;
    static constexpr bool checked = false;
    static SqlValue toSql(const T& v) {
        if constexpr (requires { v.toJson(); }) return sprig::Json(v.toJson()).dump();
        else return sprig::Json(toJson(v)).dump();
    }
    static T fromSql(const SqlValue& v) {
        const auto* text = std::get_if<std::string>(&v);
        if (!text) throw DecodeError("expected JSON text, found " + sqlValueText(v));
        const std::optional<sprig::Json> json = sprig::tryParse(*text);
        if (!json || !json->is_object()) throw DecodeError("expected a JSON object");
        try {
            return T::fromJson(*json);
        } catch (const std::exception& e) {
            // Whatever the record's reader refuses fails this row's read alone.
            throw DecodeError(e.what());
        }
    }
};

template <typename C>
constexpr bool codecChecked() {
    if constexpr (requires { C::checked; }) return C::checked;
    else return true;
}

}  // namespace store
