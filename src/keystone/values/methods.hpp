#pragma once
// The fixed catalogue of built-in methods that a variable binding applies step
// by step. A step names its method by id; the ids are stored data.

#include "keystone/values/type_details.hpp"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace keystone {

// A path step whose id no method of the value's kind has.
class MethodNotFoundError : public std::runtime_error {
public:
    explicit MethodNotFoundError(const std::string& id) : std::runtime_error("No method matches \"" + id + "\"") {}
};

// An integer-returning method on a value it cannot turn into an integer.
class UnsupportedOperationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Method {
    std::string id;
    std::string name;
    // The description around the variable's name; without a suffix the
    // description is the fixed prefix text alone.
    std::string descriptionPrefix;
    std::optional<std::string> descriptionSuffix;
    TypeDetails returnType;
    std::vector<Variable> variables;

    bool operator==(const Method&) const = default;

    std::string description(std::string_view variableName) const {
        return descriptionSuffix ? descriptionPrefix + std::string(variableName) + *descriptionSuffix
                                 : descriptionPrefix;
    }
};

struct CodeAndImports {
    std::string code;
    std::vector<std::string> imports;
    bool operator==(const CodeAndImports&) const = default;
};

// `layout` and `type` are used by the enumeration method only.
using MethodEvaluator = Value (*)(const Value& value, const std::vector<VariableValue>& arguments,
                                  const Layout* layout, const TypeDetails* type);

struct MethodEntry {
    CodeAndImports code;  // the same for every Method
    Method method;
    MethodEvaluator evaluate;

    CodeAndImports codeAndImports(const Method&) const { return code; }
    Value value(const Value& v, const std::vector<VariableValue>& arguments, const Layout* layout = nullptr,
                const TypeDetails* type = nullptr) const {
        return evaluate(v, arguments, layout, type);
    }
};

struct Methods {
    static const std::vector<MethodEntry>& stringMethods();
    static const std::vector<MethodEntry>& intMethods();
    static const std::vector<MethodEntry>& doubleMethods();
    static const std::vector<MethodEntry>& boolMethods();
    static const std::vector<MethodEntry>& enumMethods();

    // The first entry of the list with this id; MethodNotFoundError otherwise.
    static const MethodEntry& find(const std::vector<MethodEntry>& list, std::string_view id);
};

}  // namespace keystone
