#pragma once
// Names typed into the data-type editor. They are checked as typed, without
// trimming: a text of blanks is not empty and fails the second rule.

#include "keystone/core/value_object.hpp"

#include <string>
#include <string_view>

namespace keystone {

// Not empty, and in PascalCase.
class StructureName : public ValueObject<std::string> {
public:
    explicit StructureName(std::string_view input);
};

// Not empty, and in camelCase.
class FieldName : public ValueObject<std::string> {
public:
    explicit FieldName(std::string_view input);
};

// The name of an enum value: not empty, and without white space.
class ValueName : public ValueObject<std::string> {
public:
    explicit ValueName(std::string_view input);
};

}  // namespace keystone
