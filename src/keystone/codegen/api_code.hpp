#pragma once
// Source of the HTTP APIs of a layout: a client class per API group (or per
// API without a group) with one method per API, and one provider per API.

#include "keystone/codegen/generated_code.hpp"

#include <span>
#include <string>

namespace keystone {

struct ApiCode {
    // "apis/" + the snake-case name of the API's group, or of the API itself.
    static std::string path(const Api& api, std::span<const ApiGroup> groups);
    // The file of an API without a group: its class and its provider.
    static GeneratedCode code(const Api& api, const CodeLayout& layout);
    // The method of the API inside its class.
    static GeneratedCode groupCode(const Api& api, const CodeLayout& layout);
    // The provider function; `group` when written into its group's file.
    static GeneratedCode riverpodCode(const Api& api, const CodeLayout& layout, const ApiGroup* group = nullptr);
    // The decoding of one streamed line `expression` into the type.
    static std::string streamedResponse(const TypeDetails& type, const CodeLayout& layout,
                                        const std::string& expression);
};

struct ApiGroupCode {
    // "apis/" + the snake-case group name + ".dart".
    static std::string path(const ApiGroup& group);
    static GeneratedCode code(const ApiGroup& group, const CodeLayout& layout);
};

}  // namespace keystone
