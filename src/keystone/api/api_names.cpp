/*
 * Each constructor passes its input through checkedName with the rule for its kind, and the base
 * class stores the result.
 */
#include "keystone/api/api_names.hpp"

#include "keystone/core/name_rules.hpp"

namespace keystone {

ApiName::ApiName(std::string_view input) : ValueObject(checkedName(input, apiNameProblem)) {}

ApiGroupName::ApiGroupName(std::string_view input) : ValueObject(checkedName(input, apiGroupNameProblem)) {}

VariableName::VariableName(std::string_view input) : ValueObject(checkedName(input, variableNameProblem)) {}

}  // namespace keystone
