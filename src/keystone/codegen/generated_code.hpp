#pragma once
// The pieces every source generator shares: generated text with the imports it
// needs, the generation error, and what the generators read of a layout.

#include "keystone/api/api.hpp"
#include "keystone/structure/structure.hpp"

#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace keystone {

// Source text and the imports it needs. An import is either a whole import line
// without its semicolon ("import 'dart:io'") or a path inside the exported
// project's lib folder ("structures/user.dart"); their order carries no meaning.
struct GeneratedCode {
    std::string code;
    std::set<std::string> imports;

    bool operator==(const GeneratedCode&) const = default;
};

// Code that uses a generated piece needs its imports too.
inline void mergeImports(GeneratedCode& into, const GeneratedCode& from) {
    into.imports.insert(from.imports.begin(), from.imports.end());
}

// A layout that cannot be written as source; the message names the record.
class CodegenError : public std::runtime_error {
public:
    explicit CodegenError(const std::string& message) : std::runtime_error(message) {}
};

// What the generators read of a layout; they never change it.
struct CodeLayout {
    std::string name;
    std::span<const Structure> structures;
    std::span<const ApiGroup> apiGroups;

    const Structure* findStructure(std::string_view id) const {
        for (const auto& s : structures)
            if (s.id == id) return &s;
        return nullptr;
    }
    const ApiGroup* findGroup(std::string_view id) const {
        for (const auto& g : apiGroups)
            if (g.id == id) return &g;
        return nullptr;
    }
};

}  // namespace keystone
