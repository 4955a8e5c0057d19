#pragma once
// Whether two documents are the same text apart from spacing: the same types
// (an integer is not a float), integers of the same value, floats
// bit for bit (-0.0 is not 0.0), and object keys in the same order. Stricter
// than the library's ==, which compares numbers across types and objects in
// any order: a record read from either document then writes the same bytes.

#include "sprig/json.hpp"

#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

namespace sprig {

inline bool sameJson(const Json& a, const Json& b) {
    std::vector<std::pair<const Json*, const Json*>> stack{{&a, &b}};
    while (!stack.empty()) {
        const auto [x, y] = stack.back();
        stack.pop_back();
        // A parsed non-negative integer is unsigned, a written one signed: the same text.
        if (x->is_number_integer() && y->is_number_integer()) {
            if (x->is_number_unsigned() != y->is_number_unsigned()) {
                const Json* s = x->is_number_unsigned() ? y : x;
                const Json* u = x->is_number_unsigned() ? x : y;
                const auto value = s->get<std::int64_t>();
                if (value < 0 || static_cast<std::uint64_t>(value) != u->get<std::uint64_t>()) return false;
                continue;
            }
        }
        if (x->type() != y->type()) return false;
        switch (x->type()) {
            case Json::value_t::object: {
                if (x->size() != y->size()) return false;
                for (auto i = x->begin(), j = y->begin(); i != x->end(); ++i, ++j) {
                    if (i.key() != j.key()) return false;
                    stack.emplace_back(&i.value(), &j.value());
                }
                break;
            }
            case Json::value_t::array: {
                if (x->size() != y->size()) return false;
                for (std::size_t i = 0; i < x->size(); ++i) stack.emplace_back(&(*x)[i], &(*y)[i]);
                break;
            }
            case Json::value_t::number_float:
                if (std::bit_cast<std::uint64_t>(x->get<double>()) != std::bit_cast<std::uint64_t>(y->get<double>()))
                    return false;
                break;
            default:
                if (*x != *y) return false;
        }
    }
    return true;
}

}  // namespace sprig
