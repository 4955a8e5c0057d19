#pragma once
// Names typed into the data-type editor. They are checked as typed, without
// trimming (a text of blanks is not empty and fails the second rule), by the
// rules that the export applies (keystone/core/name_rules.hpp), whose messages
// they carry.

#include "keystone/core/value_object.hpp"

#include <string>
#include <string_view>

namespace keystone {

// Not empty, in PascalCase, and usable as a class and file name.
class StructureName : public ValueObject<std::string> {
public:
    explicit StructureName(std::string_view input);
};

// Not empty, in camelCase, and usable as a member of the generated class.
class FieldName : public ValueObject<std::string> {
public:
    explicit FieldName(std::string_view input);
};

// The name of an enum value: not empty, without white space, and usable as
// an enum constant.
class ValueName : public ValueObject<std::string> {
public:
    explicit ValueName(std::string_view input);
};

}  // namespace keystone
