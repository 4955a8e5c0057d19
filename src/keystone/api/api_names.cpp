#include "keystone/api/api_names.hpp"

#include "keystone/core/name_rules.hpp"

namespace keystone {
namespace {

std::expected<std::string, std::string> checked(std::string_view input,
                                                std::optional<std::string> (*rule)(std::string_view)) {
    if (auto problem = rule(input)) return std::unexpected(std::move(*problem));
    return std::string(input);
}

}  // namespace

ApiName::ApiName(std::string_view input) : ValueObject(checked(input, apiNameProblem)) {}

ApiGroupName::ApiGroupName(std::string_view input) : ValueObject(checked(input, apiGroupNameProblem)) {}

VariableName::VariableName(std::string_view input) : ValueObject(checked(input, variableNameProblem)) {}

}  // namespace keystone
