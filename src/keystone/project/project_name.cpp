/*
 * Runs the input through trimmedNotEmpty before the ValueObject base receives it.
 */
#include "keystone/project/project_name.hpp"

#include "keystone/core/name_rules.hpp"

namespace keystone {

ProjectName::ProjectName(std::string_view input) : ValueObject(trimmedNotEmpty(input, "Enter a project name")) {}

}  // namespace keystone
