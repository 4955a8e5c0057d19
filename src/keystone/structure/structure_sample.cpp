/*
 * Turns a JSON sample into record types. structuresFromSample checks the name, size and nesting
 * before it parses, then a SampleWalk goes through the object recursively, adding a type to one
 * shared list for each nested object and filling in its fields. sampleValueType picks each field's
 * type from the sample value, and readsAsDate separates dates from other strings. Expected
 * failures travel back as messages, and exceptions from the walk are turned into messages too.
 * sampleTypesEdit then makes project-data steps from the finished list.
 */
#include "keystone/structure/structure_sample.hpp"

#include "keystone/core/id.hpp"
#include "keystone/structure/structure_names.hpp"
#include "sprig/datetime.hpp"
#include "sprig/text/recase.hpp"

#include <cstdint>
#include <exception>
#include <limits>
#include <unordered_set>

namespace keystone {

namespace {

using sprig::Json;

// Checked on the text, so a hostile sample is refused before it is parsed.
bool nestsDeeperThan(std::string_view text, int limit) {
    // Brackets inside strings do not count, and a backslash skips the next character so that \"
    // does not end the string. With a limit of 32, the 33rd open bracket gives true. Brackets need
    // not match here; the parser checks that later.
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The first item of a list that is not null.
const Json* firstPresent(const Json& list) {
    for (const Json& item : list)
        if (!item.is_null()) return &item;
    return nullptr;
}

// The object a member leads to: itself, or through lists their first present item.
const Json* nestedObject(const Json& value) {
    // Only the first present item of each list is followed: [null, [{"a": 1}]] leads to the
    // object, but [[], {"a": 1}] leads to null because the empty list comes first.
    const Json* at = &value;
    while (at && at->is_array()) at = firstPresent(*at);
    return at && at->is_object() ? at : nullptr;
}

// Integers that fit 64 bits; larger ones parse as floats or as unsigned above the range.
bool isInteger(const Json& value) {
    // Must come first, because is_number_integer is also true for unsigned numbers.
    // 9223372036854775807 passes, and one more does not.
    if (value.is_number_unsigned())
        return value.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<std::int64_t>::max());
    return value.is_number_integer();
}

// Tries the base, then base1, base2 and so on, until neither set holds the name.
std::string numbered(const std::string& base, const std::unordered_set<std::string>& a,
                     const std::unordered_set<std::string>* b = nullptr) {
    auto taken = [&](const std::string& n) { return a.contains(n) || (b && b->contains(n)); };
    if (!taken(base)) return base;
    for (std::size_t n = 1;; ++n)
        if (std::string name = base + std::to_string(n); !taken(name)) return name;
}

class SampleWalk {
public:
    // Keeps a reference to `existing`, which must outlive the walk.
    explicit SampleWalk(const std::vector<Structure>& existing) : existing_(existing) {
        for (const auto& s : existing) layoutNames_.insert(s.name);
    }

    std::expected<std::vector<Structure>, std::string> run(Structure type, const Json& object) {
        runNames_.insert(type.name);
        out_.push_back(std::move(type));
        if (auto failure = fill(0, object)) return std::unexpected(std::move(*failure));
        // Moves the list out, so a walk can run only once.
        return std::move(out_);
    }

private:
    // Gives out_[index] the fields of `object`, appending the nested types after it.
    std::optional<std::string> fill(std::size_t index, const Json& object) {
        // Collected locally and stored at the end. out_ may reallocate while children are added,
        // so types are reached by index, not through a kept reference.
        std::vector<TypeField> fields;
        std::unordered_set<std::string> fieldNames;
        for (const auto& [key, value] : object.items()) {
            const std::string base = sprig::StringRecase::camelCase(key);
            if (base.empty()) return "The key \"" + key + "\" gives no field name";

            std::optional<std::string> structureId;
            if (const Json* nested = nestedObject(value)) {
                Structure child = Structure::empty(StructureType::type, out_[index].layoutId);
                // Built on the parent's final name, so a number given to the parent carries into
                // its children's names.
                child.name = numbered(sprig::StringRecase::pascalCase(out_[index].name + " " + key), layoutNames_, &runNames_);
                runNames_.insert(child.name);
                structureId = child.id;
                // Taken before the push, so it is the child's own position.
                const std::size_t childIndex = out_.size();
                out_.push_back(std::move(child));
                if (auto failure = fill(childIndex, *nested)) return failure;
            }

            TypeField field;
            field.id = generateId("field");
            field.name = numbered(base, fieldNames);
            fieldNames.insert(field.name);
            // With "user_name" before "userName", the first becomes userName and the second
            // userName1; both differ from their keys, so both keep a jsonKey.
            if (field.name != key) field.jsonKey = key;
            field.type = sampleValueType(value, structureId);
            // Only a plain string, number or boolean is passed on as the value; lists, objects and
            // nulls pass none.
            const bool scalar = !structureId && !value.is_null() && !value.is_array();
            fields.push_back(field.changeValue(existing_, scalar ? &value : nullptr));
        }
        out_[index].type = StructureType::type;
        out_[index].properties = TypeProperties{std::move(fields)};
        return std::nullopt;
    }

    const std::vector<Structure>& existing_;
    std::unordered_set<std::string> layoutNames_;
    std::unordered_set<std::string> runNames_;
    std::vector<Structure> out_;
};

}  // namespace

bool readsAsDate(std::string_view text) {
    // Most texts fail at the first character; only likely dates pay for the parse.
    if (text.size() < 8 || !(text[0] == '+' || text[0] == '-' || (text[0] >= '0' && text[0] <= '9'))) return false;
    // A FormatError simply means "not a date"; other exceptions pass through to the caller.
    try {
        sprig::DateTime::parseIso8601(text);
        return true;
    } catch (const sprig::FormatError&) {
        return false;
    }
}

TypeDetails sampleValueType(const Json& value, const std::optional<std::string>& structureId,
                            std::optional<bool> isRequired) {
    // The first present item sets the item type, and a null anywhere makes the items optional:
    // [null, 1] gives optional integers. An empty list gives required strings.
    if (value.is_array()) {
        bool hasNull = false;
        for (const Json& item : value)
            if (item.is_null()) {
                hasNull = true;
                break;
            }
        const Json* first = firstPresent(value);
        static const Json null;
        return TypeDetails::listOf(sampleValueType(first ? *first : null, structureId, !hasNull), true);
    }
    // String is also the fallback for null, which leaves nothing to judge by.
    ValueType type = ValueType::string;
    if (structureId || value.is_object()) type = ValueType::type;
    else if (value.is_string()) type = readsAsDate(value.get_ref<const std::string&>()) ? ValueType::dateTime : ValueType::string;
    else if (value.is_number()) type = isInteger(value) ? ValueType::integer : ValueType::double_;
    else if (value.is_boolean()) type = ValueType::boolean;
    return NormalTypeDetails{.type = type, .isRequired = isRequired.value_or(!value.is_null()), .structureId = structureId};
}

std::expected<std::vector<Structure>, std::string> structuresFromSample(const Structure& type, std::string_view sample,
                                                                        const std::vector<Structure>& existing) {
    if (auto failure = StructureName(type.name).failure()) return std::unexpected(*failure);
    // The type itself may be in `existing`, so its own id is skipped.
    for (const auto& s : existing)
        if (s.id != type.id && s.name == type.name) return std::unexpected("Structure with this name already exists");

    // Trimmed before measuring, so outer blanks do not count towards the size and error positions
    // refer to the trimmed text.
    sample = trimmed(sample);
    if (sample.size() > kMaxSampleBytes)
        return std::unexpected("Sample data is larger than " + std::to_string(kMaxSampleBytes >> 20) + " MiB");
    // Has to precede the parse, and it also bounds the recursion of the walk.
    if (nestsDeeperThan(sample, kMaxSampleDepth))
        return std::unexpected("Sample data is nested deeper than " + std::to_string(kMaxSampleDepth) + " levels");

    Json parsed;
    // parse_error derives from the library's general exception, so it must be caught first to keep
    // its position.
    try {
        parsed = Json::parse(sample);
    } catch (const nlohmann::json::parse_error& e) {
        return std::unexpected("Sample data is not valid JSON (at character " + std::to_string(e.byte) + ")");
    } catch (const nlohmann::json::exception&) {
        // A number beyond what a double holds, such as 1e999.
        return std::unexpected(std::string("Sample data holds a number out of range"));
    }
    if (!parsed.is_object()) return std::unexpected(std::string("Sample data must be a JSON object"));

    try {
        return SampleWalk(existing).run(type, parsed);
    } catch (const std::exception& e) {
        return std::unexpected(std::string("Sample data cannot be turned into a type: ") + e.what());
    }
}

// Adds one save and one delete step per type, both lists in the order built.
SampleTypesEdit sampleTypesEdit(const std::vector<Structure>& built) {
    SampleTypesEdit edit;
    for (const auto& s : built) {
        edit.actions.emplace_back(s.save());
        edit.undo.emplace_back(s.delete_());
    }
    return edit;
}

}  // namespace keystone
