/*
 * Turns the runtime type information of a type into a short readable name by demangling it and
 * cutting the leading qualifiers.
 */
#include "keystone/core/type_name.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace keystone {

std::string demangledTypeName(const std::type_info& type) {
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string full = status == 0 && name ? std::string(name.get()) : std::string(type.name());
    // Drop namespace qualifiers outside template arguments.
    std::string out;
    int depth = 0;
    std::size_t segmentStart = 0;
    for (std::size_t i = 0; i < full.size(); ++i) {
        const char c = full[i];
        if (c == '<') ++depth;
        if (c == '>') --depth;
        // For "a::b::Box<a::Item>" the start moves to 3, then 6; the "::" at depth 1 is passed
        // over, leaving "Box<a::Item>".
        if (depth == 0 && c == ':' && i + 1 < full.size() && full[i + 1] == ':') {
            segmentStart = i + 2;
            ++i;
        }
    }
    out = full.substr(segmentStart);
    return out;
}

}  // namespace keystone
