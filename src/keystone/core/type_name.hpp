#pragma once
// The display name of a C++ type for text forms: a type may name itself with
// `static constexpr std::string_view kTypeName`; otherwise its unqualified
// demangled name is used.

#include <string>
#include <string_view>
#include <typeinfo>

namespace keystone {

std::string demangledTypeName(const std::type_info& type);

template <typename T>
std::string typeNameOf() {
    if constexpr (requires { T::kTypeName; }) {
        return std::string(T::kTypeName);
    } else {
        return demangledTypeName(typeid(T));
    }
}

}  // namespace keystone
