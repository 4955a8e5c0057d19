#pragma once
// Names typed into the API editor, checked as typed (no trimming) by the rules
// that the export applies (keystone/core/name_rules.hpp), whose messages they carry.

#include "keystone/core/value_object.hpp"

#include <string>
#include <string_view>

namespace keystone {

// Not empty, in camelCase, and usable as a method and file name.
class ApiName : public ValueObject<std::string> {
public:
    explicit ApiName(std::string_view input);
};

// Not empty, in PascalCase, and usable as a class and file name.
class ApiGroupName : public ValueObject<std::string> {
public:
    explicit ApiGroupName(std::string_view input);
};

// The name of a variable or parameter: not empty, in camelCase, and usable
// as a parameter name.
class VariableName : public ValueObject<std::string> {
public:
    explicit VariableName(std::string_view input);
};

}  // namespace keystone
