/*
 * Holds a view model's value with its loading and error flags, and gives the combination equality,
 * a printable form and a hash. The text and the hash are assembled with the helpers in `detail`.
 * Hashing is offered only when the value type can itself be hashed.
 */
#pragma once
// The state every editor and settings view model keeps: its own view-state
// record and two flags. States of different view-state types never compare
// equal.

#include "keystone/core/type_name.hpp"

#include <cstddef>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace keystone {

namespace detail {

// The first branch that fits T wins, so the order matters: a type's own toString() goes before
// stream output, and bool is caught before the stream branch, which would print 1 instead of
// "true". Optionals recurse into their content, and an empty one gives "null".
template <typename T>
std::string valueText(const T& value) {
    if constexpr (requires { value.toString(); }) {
        return std::string(value.toString());
    } else if constexpr (requires { value.has_value(); *value; }) {
        return value.has_value() ? valueText(*value) : std::string("null");
    } else if constexpr (std::is_same_v<T, bool>) {
        return value ? "true" : "false";
    } else if constexpr (requires(std::ostream& os) { os << value; }) {
        std::ostringstream os;
        os << value;
        return os.str();
    } else {
        return "Instance of '" + typeNameOf<T>() + "'";
    }
}

inline void hashCombine(std::size_t& seed, std::size_t h) { seed ^= h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); }

}  // namespace detail

template <typename T>
struct FramewrightModelState {
    T value;
    bool isLoading = false;
    bool isError = false;

    // The type test runs at compile time, so states of unrelated types compare without needing an
    // == between T and U.
    template <typename U>
    bool operator==(const FramewrightModelState<U>& other) const {
        if constexpr (std::is_same_v<T, U>) {
            return value == other.value && isLoading == other.isLoading && isError == other.isError;
        } else {
            return false;
        }
    }

    // "FramewrightModelState<T>(value: …, isLoading: …, isError: …)"
    std::string toString() const {
        return "FramewrightModelState<" + typeNameOf<T>() + ">(value: " + detail::valueText(value) +
               ", isLoading: " + (isLoading ? "true" : "false") + ", isError: " + (isError ? "true" : "false") + ")";
    }
};

}  // namespace keystone

template <typename T>
    requires requires(const T& v) { std::hash<T>{}(v); }
struct std::hash<keystone::FramewrightModelState<T>> {
    std::size_t operator()(const keystone::FramewrightModelState<T>& s) const {
        // A field may enter this hash only if operator== compares it too, or equal states could
        // get different hashes.
        std::size_t seed = typeid(T).hash_code();
        keystone::detail::hashCombine(seed, std::hash<T>{}(s.value));
        keystone::detail::hashCombine(seed, s.isLoading ? 1 : 0);
        keystone::detail::hashCombine(seed, s.isError ? 2 : 0);
        return seed;
    }
};
