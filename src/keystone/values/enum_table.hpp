#pragma once
// One table of names per enumeration: the JSON text, the parse and the error
// that lists the accepted names.

#include "sprig/json.hpp"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace keystone {

template <typename E, std::size_t N>
struct EnumTable {
    std::string_view enumName;
    std::array<std::string_view, N> names;

    std::string_view name(E value) const { return names[static_cast<std::size_t>(value)]; }

    std::optional<E> parse(std::string_view text) const {
        for (std::size_t i = 0; i < N; ++i)
            if (names[i] == text) return static_cast<E>(i);
        return std::nullopt;
    }

    // Reads a JSON text, failing with the accepted names.
    E fromJson(const sprig::Json& v, std::string_view key) const {
        std::string text = sprig::asString(v, key);
        if (auto e = parse(text)) return *e;
        std::string accepted;
        for (std::size_t i = 0; i < N; ++i) {
            if (i) accepted += ", ";
            accepted += names[i];
        }
        throw sprig::FormatError("Key \"" + std::string(key) + "\": \"" + text + "\" is not one of the " +
                                 std::string(enumName) + " names: " + accepted);
    }
    E read(const sprig::Json& j, std::string_view key) const { return fromJson(sprig::require(j, key), key); }

    sprig::Json toJson(E value) const { return sprig::Json(std::string(name(value))); }
};

}  // namespace keystone
