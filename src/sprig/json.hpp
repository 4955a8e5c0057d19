#pragma once
// Strict JSON reading for records: every read checks the JSON type and names
// the key on failure; output keeps field order (ordered_json).

#include <nlohmann/json.hpp>

#include <cassert>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace sprig {

using Json = nlohmann::ordered_json;

// A document that does not have the shape a reader expects. Thrown inside
// readers, caught at the boundary that reports it.
class FormatError : public std::runtime_error {
public:
    explicit FormatError(const std::string& message) : std::runtime_error(message) {}
    // A failure at one key of one record type, such as an unknown union member.
    FormatError(const std::string& message, std::string key, std::string className)
        : std::runtime_error(message), key(std::move(key)), className(std::move(className)) {}

    std::string key;        // empty when the failure names no key
    std::string className;  // empty when it names no record type
};

// Nesting limit of recursive readers, so a hostile document cannot exhaust the stack.
inline constexpr int kMaxJsonDepth = 200;

[[noreturn]] void throwMissingKey(std::string_view key);
[[noreturn]] void throwWrongType(std::string_view key, std::string_view expected, const Json& got);
// 'Invalid union type "<value>"!', naming the key "runtimeType" and the union when given.
[[noreturn]] void throwUnionError(std::string_view value, std::string_view unionName = {});
[[noreturn]] void throwUnionErrorFor(const Json& discriminator, std::string_view unionName = {});  // non-string or null
[[noreturn]] void throwTooDeep();

// Guards one level of a recursive reader: construct with the parent's depth.
struct DepthGuard {
    int depth;
    explicit DepthGuard(int parentDepth) : depth(parentDepth + 1) {
        if (depth > kMaxJsonDepth) throwTooDeep();
    }
};

const Json& requireObject(const Json& j, std::string_view what = "value");

// Presence: a key that is absent or null counts as absent.
bool has(const Json& j, std::string_view key);
const Json& require(const Json& j, std::string_view key);

std::string readString(const Json& j, std::string_view key);
std::optional<std::string> readOptString(const Json& j, std::string_view key);
std::int64_t readInt(const Json& j, std::string_view key);
std::optional<std::int64_t> readOptInt(const Json& j, std::string_view key);
double readDouble(const Json& j, std::string_view key);  // integers accepted
std::optional<double> readOptDouble(const Json& j, std::string_view key);
bool readBool(const Json& j, std::string_view key);
std::optional<bool> readOptBool(const Json& j, std::string_view key);
const Json& readObject(const Json& j, std::string_view key);
const Json& readArray(const Json& j, std::string_view key);

// The value itself, for list items and union members.
std::string asString(const Json& v, std::string_view key);
std::int64_t asInt(const Json& v, std::string_view key);
double asDouble(const Json& v, std::string_view key);
bool asBool(const Json& v, std::string_view key);

template <typename T, typename F>
std::vector<T> readList(const Json& j, std::string_view key, F&& readItem) {
    const Json& arr = readArray(j, key);
    std::vector<T> out;
    out.reserve(arr.size());
    for (const Json& item : arr) out.push_back(readItem(item));
    return out;
}

template <typename T, typename F>
std::optional<std::vector<T>> readOptList(const Json& j, std::string_view key, F&& readItem) {
    if (!has(j, key)) return std::nullopt;
    return readList<T>(j, key, std::forward<F>(readItem));
}

template <typename T, typename F>
std::optional<T> readOpt(const Json& j, std::string_view key, F&& readValue) {
    if (!has(j, key)) return std::nullopt;
    return readValue(j.at(std::string(key)));
}

// Writes an optional as its value or null.
template <typename T, typename F>
Json writeOpt(const std::optional<T>& v, F&& write) {
    return v ? Json(write(*v)) : Json(nullptr);
}
template <typename T>
Json writeOpt(const std::optional<T>& v) {
    return v ? Json(*v) : Json(nullptr);
}

// An empty object with room for `members` members. An ordered object copies
// every member it holds whenever it grows (its keys are const, so they cannot
// move), so a writer reserves the room it fills.
Json objectWithRoom(std::size_t members);

// Builds an object member by member in room reserved up front, appending each
// key without the search that Json's operator[] makes first: a record writes
// each of its keys once.
class ObjectWriter {
public:
    explicit ObjectWriter(std::size_t room) : json_(objectWithRoom(room)) {}

    // The value of the new member `key`, null until set.
    Json& operator[](std::string_view key) {
        auto& members = json_.get_ref<Json::object_t&>();
        assert(members.find(key) == members.end());
        return members.emplace_back(std::piecewise_construct, std::forward_as_tuple(key), std::forward_as_tuple())
            .second;
    }

    operator Json() && { return std::move(json_); }  // NOLINT: returned as the Json it builds

private:
    Json json_;
};

template <typename T, typename F>
Json writeList(const std::vector<T>& items, F&& write) {
    Json arr = Json::array();
    arr.get_ref<Json::array_t&>().reserve(items.size());
    for (const auto& item : items) arr.push_back(write(item));
    return arr;
}

// The discriminator of a union ("runtimeType" unless given), failing with the
// union error when it is missing or not a string.
std::string readDiscriminator(const Json& j, std::string_view key = "runtimeType", std::string_view unionName = {});

// Nesting limit of JSON text, above the records' own limit (a record is a few
// JSON levels deep). Copying a Json recurses through it, and an ordered object
// copies its members whenever it grows, so deeper text is refused unparsed.
inline constexpr int kMaxJsonTextDepth = 1000;

// Parses text, turning every refusal of the parser (a syntax error, a number
// out of range) and arrays and objects nested deeper than kMaxJsonTextDepth
// into a FormatError. Use it for every text from outside.
Json parse(std::string_view text);
// The same without exceptions: none for malformed or too deeply nested text.
std::optional<Json> tryParse(std::string_view text);

}  // namespace sprig
