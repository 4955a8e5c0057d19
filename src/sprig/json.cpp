#include "sprig/json.hpp"

#include <algorithm>
#include <cmath>
#include <expected>
#include <limits>
#include <string>
#include <vector>

namespace sprig {

namespace {

const char* typeName(const Json& v) {
    return v.type_name();
}

// The member under `key`, or null when it is absent or JSON null: one search.
const Json* present(const Json& j, std::string_view key) {
    const auto it = j.find(key);
    return it == j.end() || it->is_null() ? nullptr : &*it;
}

}  // namespace

void throwMissingKey(std::string_view key) {
    throw FormatError("Missing key \"" + std::string(key) + "\"");
}

void throwWrongType(std::string_view key, std::string_view expected, const Json& got) {
    throw FormatError("Key \"" + std::string(key) + "\": expected " + std::string(expected) + ", got " +
                      typeName(got));
}

void throwUnionError(std::string_view value, std::string_view unionName) {
    throw FormatError("Invalid union type \"" + std::string(value) + "\"!", "runtimeType", std::string(unionName));
}

void throwUnionErrorFor(const Json& discriminator, std::string_view unionName) {
    if (discriminator.is_string())
        throwUnionError(std::string_view(discriminator.get_ref<const std::string&>()), unionName);
    throwUnionError(std::string_view(discriminator.is_null() ? std::string("null") : discriminator.dump()), unionName);
}

void throwTooDeep() {
    throw FormatError("Document nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
}

const Json& requireObject(const Json& j, std::string_view what) {
    if (!j.is_object()) throwWrongType(what, "object", j);
    return j;
}

bool has(const Json& j, std::string_view key) { return j.is_object() && present(j, key); }

const Json& require(const Json& j, std::string_view key) {
    requireObject(j);
    const Json* v = present(j, key);
    if (!v) throwMissingKey(key);
    return *v;
}

std::string asString(const Json& v, std::string_view key) {
    if (!v.is_string()) throwWrongType(key, "string", v);
    return v.get<std::string>();
}

std::int64_t asInt(const Json& v, std::string_view key) {
    if (v.is_number_integer()) {
        if (v.is_number_unsigned() && v.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            throw FormatError("Key \"" + std::string(key) + "\": integer out of range");
        return v.get<std::int64_t>();
    }
    if (v.is_number_float()) {
        // An integer too large for 64 bits parses as a float; refuse it rather than wrap.
        // -2^63 itself always parses as an integer, so as a float it stands for
        // a text beyond the range that rounded onto it.
        double d = v.get<double>();
        if (std::isfinite(d) && d == std::trunc(d) && d > -9223372036854775808.0 && d < 9223372036854775808.0)
            return static_cast<std::int64_t>(d);
        throw FormatError("Key \"" + std::string(key) + "\": expected integer, got " +
                          (std::isfinite(d) && d == std::trunc(d) ? std::string("integer out of range")
                                                                  : std::string("number")));
    }
    throwWrongType(key, "integer", v);
}

double asDouble(const Json& v, std::string_view key) {
    if (!v.is_number()) throwWrongType(key, "number", v);
    return v.get<double>();
}

bool asBool(const Json& v, std::string_view key) {
    if (!v.is_boolean()) throwWrongType(key, "boolean", v);
    return v.get<bool>();
}

std::string readString(const Json& j, std::string_view key) { return asString(require(j, key), key); }
std::int64_t readInt(const Json& j, std::string_view key) { return asInt(require(j, key), key); }
double readDouble(const Json& j, std::string_view key) { return asDouble(require(j, key), key); }
bool readBool(const Json& j, std::string_view key) { return asBool(require(j, key), key); }

std::optional<std::string> readOptString(const Json& j, std::string_view key) {
    requireObject(j);
    const Json* v = present(j, key);
    if (!v) return std::nullopt;
    return asString(*v, key);
}
std::optional<std::int64_t> readOptInt(const Json& j, std::string_view key) {
    requireObject(j);
    const Json* v = present(j, key);
    if (!v) return std::nullopt;
    return asInt(*v, key);
}
std::optional<double> readOptDouble(const Json& j, std::string_view key) {
    requireObject(j);
    const Json* v = present(j, key);
    if (!v) return std::nullopt;
    return asDouble(*v, key);
}
std::optional<bool> readOptBool(const Json& j, std::string_view key) {
    requireObject(j);
    const Json* v = present(j, key);
    if (!v) return std::nullopt;
    return asBool(*v, key);
}

const Json& readObject(const Json& j, std::string_view key) {
    const Json& v = require(j, key);
    if (!v.is_object()) throwWrongType(key, "object", v);
    return v;
}

const Json& readArray(const Json& j, std::string_view key) {
    const Json& v = require(j, key);
    if (!v.is_array()) throwWrongType(key, "array", v);
    return v;
}

Json objectWithRoom(std::size_t members) {
    Json j(Json::value_t::object);
    j.get_ref<Json::object_t&>().reserve(members);
    return j;
}

std::string readDiscriminator(const Json& j, std::string_view key, std::string_view unionName) {
    if (!j.is_object()) throwWrongType("value", "object", j);
    auto it = j.find(key);
    if (it == j.end()) throwUnionError(std::string_view("null"), unionName);
    if (!it->is_string()) throwUnionErrorFor(*it, unionName);
    return it->get<std::string>();
}

namespace {

// Refuses text whose arrays and objects nest deeper than the limit; brackets
// inside strings do not count. Malformed text is left to the parser.
bool nestsTooDeep(std::string_view text) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonTextDepth) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

// Builds the document from the parser's events. The library's own builder
// adds an object's members one at a time, and an ordered object copies (it
// cannot move its const keys' pairs) every member read so far each time it
// grows, so each value was copied again for every object it sits in. Here an
// object's members are gathered first and the object is made at its final
// size. A repeated key keeps its first place and takes its last value, as
// the library's builder does.
class DocumentBuilder {
public:
    bool null() { return put(Json(nullptr)); }
    bool boolean(bool value) { return put(Json(value)); }
    bool number_integer(Json::number_integer_t value) { return put(Json(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return put(Json(value)); }
    bool number_float(Json::number_float_t value, const std::string&) { return put(Json(value)); }
    bool string(Json::string_t& value) { return put(Json(std::move(value))); }
    bool binary(Json::binary_t& value) { return put(Json::binary(std::move(value))); }
    bool start_object(std::size_t) {
        open_.push_back({});
        return true;
    }
    bool key(Json::string_t& key) {
        open_.back().keys.push_back(std::move(key));
        return true;
    }
    bool end_object() {
        Open members = std::move(open_.back());
        open_.pop_back();
        Json object(Json::value_t::object);
        auto& map = object.get_ref<Json::object_t&>();
        map.reserve(members.values.size());
        for (std::size_t i = 0; i < members.values.size(); ++i) {
            auto same = std::ranges::find(map, members.keys[i], [](const auto& member) { return member.first; });
            if (same != map.end()) same->second = std::move(members.values[i]);
            else map.emplace_back(std::move(members.keys[i]), std::move(members.values[i]));
        }
        return put(std::move(object));
    }
    bool start_array(std::size_t) {
        open_.push_back({});
        return true;
    }
    bool end_array() {
        Json array(std::move(open_.back().values));
        open_.pop_back();
        return put(std::move(array));
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception& e) {
        error_ = e.what();
        return false;
    }

    Json take() { return std::move(document_); }
    const std::optional<std::string>& error() const { return error_; }

private:
    struct Open {
        std::vector<Json::string_t> keys;
        std::vector<Json> values;
    };
    bool put(Json value) {
        if (open_.empty()) document_ = std::move(value);
        else open_.back().values.push_back(std::move(value));
        return true;
    }

    std::vector<Open> open_;
    Json document_;
    std::optional<std::string> error_;
};

// The document, or the parser's message when it refuses the text (syntax
// errors, and numbers out of range such as "1e999").
std::expected<Json, std::string> read(std::string_view text) {
    DocumentBuilder builder;
    const bool done = Json::sax_parse(text, &builder);
    if (!done || builder.error()) return std::unexpected(builder.error().value_or("Invalid JSON"));
    return builder.take();
}

}  // namespace

Json parse(std::string_view text) {
    if (nestsTooDeep(text))
        throw FormatError("JSON text nested deeper than " + std::to_string(kMaxJsonTextDepth) + " levels");
    auto document = read(text);
    if (!document) throw FormatError("Invalid JSON: " + document.error());
    return std::move(*document);
}

std::optional<Json> tryParse(std::string_view text) {
    if (nestsTooDeep(text)) return std::nullopt;
    auto document = read(text);
    if (!document) return std::nullopt;
    return std::move(*document);
}

}  // namespace sprig
