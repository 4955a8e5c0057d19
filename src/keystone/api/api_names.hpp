#pragma once
// Names typed into the API editor, checked as typed (no trimming).

#include "keystone/core/value_object.hpp"

#include <string>
#include <string_view>

namespace keystone {

// Not empty, and in camelCase.
class ApiName : public ValueObject<std::string> {
public:
    explicit ApiName(std::string_view input);
};

// Not empty, and in PascalCase.
class ApiGroupName : public ValueObject<std::string> {
public:
    explicit ApiGroupName(std::string_view input);
};

// The name of a variable or parameter: not empty, and in camelCase.
class VariableName : public ValueObject<std::string> {
public:
    explicit VariableName(std::string_view input);
};

}  // namespace keystone
