#pragma once
// Source of a data type: an enum declaration, or an immutable record class with
// JSON conversion whose remaining code the exported project's generator writes.

#include "keystone/codegen/generated_code.hpp"

#include <string>

namespace keystone {

struct StructureCode {
    // "structures/" + the snake-case name + ".dart".
    static std::string path(const Structure& structure);
    // The whole file, or CodegenError naming the data type.
    static GeneratedCode code(const Structure& structure, const CodeLayout& layout);
};

}  // namespace keystone
