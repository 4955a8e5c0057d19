#pragma once
// Read errors of the content envelopes: a union whose discriminator names no
// kind, and a list whose item failed. Both are format errors, so callers that
// catch those see them unchanged.

#include "sprig/json.hpp"

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace keystone {

// Message: Invalid union type "<value>"! (a missing or null value prints as null).
class UnionReadError : public sprig::FormatError {
public:
    // `value` is the discriminator as found, null when it is missing.
    UnionReadError(std::string_view record, std::string_view key, const sprig::Json* value);

    const std::string& record() const { return record_; }
    const std::string& key() const { return key_; }

private:
    std::string record_;
    std::string key_;
};

// The discriminator under `key` when it is one of `names`, else UnionReadError.
template <typename Names>
std::size_t readUnionKind(const sprig::Json& j, std::string_view record, std::string_view key, const Names& names) {
    sprig::requireObject(j, record);
    const auto it = j.find(key);
    if (it != j.end() && it->is_string()) {
        const auto& text = it->template get_ref<const std::string&>();
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == text) return i;
    }
    throw UnionReadError(record, key, it == j.end() ? nullptr : &*it);
}

// An item of a list that could not be read: "<key>[<index>]: <the item's
// error>", the key left out for a list that is the whole document.
class ListItemError : public sprig::FormatError {
public:
    ListItemError(std::string_view key, std::size_t index, const std::exception& cause);

    const std::string& key() const { return key_; }
    std::size_t index() const { return index_; }
    // The item's own error message.
    const std::string& cause() const { return cause_; }

private:
    std::string key_;
    std::size_t index_;
    std::string cause_;
};

// Reads every item of an array with `read(item)`; the first item that fails
// fails the whole list with its position. `key` names the list in messages.
template <typename T, typename F>
std::vector<T> readItems(const sprig::Json& array, std::string_view key, F&& read) {
    if (!array.is_array()) sprig::throwWrongType(key.empty() ? std::string_view("list") : key, "array", array);
    std::vector<T> out;
    out.reserve(array.size());
    std::size_t index = 0;
    for (const sprig::Json& item : array) {
        try {
            out.push_back(read(item));
        } catch (const sprig::FormatError& e) {
            throw ListItemError(key, index, e);
        }
        ++index;
    }
    return out;
}

// The array under the required `key`, read item by item as above.
template <typename T, typename F>
std::vector<T> readItemsAt(const sprig::Json& j, std::string_view key, F&& read) {
    return readItems<T>(sprig::readArray(j, key), key, std::forward<F>(read));
}

}  // namespace keystone
