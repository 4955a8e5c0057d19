/*
 * Hands each typed text to checkedName with the rule for its kind; the three constructors differ
 * only in that rule.
 */
#include "keystone/structure/structure_names.hpp"

#include "keystone/core/name_rules.hpp"

namespace keystone {

StructureName::StructureName(std::string_view input) : ValueObject(checkedName(input, structureNameProblem)) {}

FieldName::FieldName(std::string_view input) : ValueObject(checkedName(input, fieldNameProblem)) {}

ValueName::ValueName(std::string_view input) : ValueObject(checkedName(input, enumValueNameProblem)) {}

}  // namespace keystone
