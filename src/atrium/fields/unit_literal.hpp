#pragma once

#include "keystone/values/value.hpp"

namespace atrium {

// The literal of a value unit when it is of kind K; none for any other unit.
template <typename K>
const K* literalKind(const keystone::Unit& unit) {
    if (const auto* v = unit.valueUnit(); v && v->value) return v->value->getIf<K>();
    return nullptr;
}

}  // namespace atrium
