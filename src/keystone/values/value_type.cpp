/*
 * Turns a value type into the glyph and the label that stand for it, from the enumerator alone.
 */
#include "keystone/values/value_type.hpp"

namespace keystone {

char32_t valueTypeIcon(ValueType type) {
    switch (type) {
        case ValueType::string: return 0xE85C;
        case ValueType::integer: return 0xE84B;
        case ValueType::double_: return 0xE84B;
        case ValueType::boolean: return 0xE862;
        case ValueType::dateTime: return 0xE861;
        case ValueType::duration: return 0xE861;
        case ValueType::color: return 0xE839;
        case ValueType::type: return 0xE870;
        case ValueType::enums: return 0xE842;
        case ValueType::file: return 0xE84D;
    }
    return 0xE85C;
}

std::string valueTypeLabel(ValueType type) {
    std::string name(kValueTypeNames.name(type));
    // The shift needs a lower-case ASCII first letter, which every entry of kValueTypeNames has:
    // 'd' becomes 'D', so "dateTime" gives "DateTime".
    name[0] = static_cast<char>(name[0] - 'a' + 'A');
    return name;
}

}  // namespace keystone
