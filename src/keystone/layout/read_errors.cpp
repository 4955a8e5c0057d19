/*
 * Builds the messages of the read errors and keeps their parts available separately.
 */
#include "keystone/layout/read_errors.hpp"

namespace keystone {

namespace {

// Strings appear without their JSON quotes and other values as JSON text, so the string "7" and
// the number 7 give the same message.
std::string unionMessage(const sprig::Json* value) {
    std::string text;
    if (!value || value->is_null()) text = "null";
    else if (value->is_string()) text = value->get<std::string>();
    else text = value->dump();
    return "Invalid union type \"" + text + "\"!";
}

}  // namespace

UnionReadError::UnionReadError(std::string_view record, std::string_view key, const sprig::Json* value)
    : sprig::FormatError(unionMessage(value)), record_(record), key_(key) {}

// Nested lists chain their prefixes, outermost first.
ListItemError::ListItemError(std::string_view key, std::size_t index, const std::exception& cause)
    : sprig::FormatError(std::string(key) + "[" + std::to_string(index) + "]: " + cause.what()),
      key_(key),
      index_(index),
      cause_(cause.what()) {}

}  // namespace keystone
