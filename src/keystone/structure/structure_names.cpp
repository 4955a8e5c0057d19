#include "keystone/structure/structure_names.hpp"

#include "keystone/core/name_rules.hpp"

namespace keystone {
namespace {

std::expected<std::string, std::string> checked(std::string_view input,
                                                std::optional<std::string> (*rule)(std::string_view)) {
    if (auto problem = rule(input)) return std::unexpected(std::move(*problem));
    return std::string(input);
}

}  // namespace

StructureName::StructureName(std::string_view input) : ValueObject(checked(input, structureNameProblem)) {}

FieldName::FieldName(std::string_view input) : ValueObject(checked(input, fieldNameProblem)) {}

ValueName::ValueName(std::string_view input) : ValueObject(checked(input, enumValueNameProblem)) {}

}  // namespace keystone
