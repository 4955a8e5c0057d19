#pragma once
// Identifiers of records the program creates: "<prefix>_<random id>", where the
// random id is 24 characters, a lowercase letter then 23 lowercase letters or
// digits, drawn from the operating system's secure random source.

#include <string>
#include <string_view>

namespace keystone {

inline constexpr std::size_t kRandomIdLength = 24;

// A fresh random id without prefix (toast messages use it bare).
std::string randomId();

// prefix + "_" + randomId().
std::string generateId(std::string_view prefix);

}  // namespace keystone
