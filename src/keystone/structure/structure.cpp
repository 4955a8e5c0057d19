/*
 * Builds, copies, checks and converts the data types of a layout. JSON conversion runs top down: a
 * structure hands its body to the properties, which hand each item to a field or an enum value,
 * and reading retraces that path with a depth count. Which body a structure has is held by the
 * variant inside its properties, and the methods here that need the fields or values ask that
 * variant instead of the `type` member. New items get their ids here, while items read from JSON
 * keep the ids they came with.
 */
#include "keystone/structure/structure.hpp"

#include "keystone/core/id.hpp"

namespace keystone {

EnumValue EnumValue::empty() { return EnumValue{.id = generateId("enum-val"), .name = "", .description = std::nullopt}; }

sprig::Json EnumValue::toJson() const {
    sprig::ObjectWriter j(3);
    j["id"] = id;
    j["name"] = name;
    j["description"] = sprig::writeOpt(description);
    return j;
}

EnumValue EnumValue::fromJson(const sprig::Json& j) {
    sprig::requireObject(j, "EnumValue");
    return EnumValue{
        .id = sprig::readString(j, "id"),
        .name = sprig::readString(j, "name"),
        .description = sprig::readOptString(j, "description"),
    };
}

TypeField TypeField::empty() {
    return TypeField{
        .id = generateId("field"),
        .name = "",
        .jsonKey = std::nullopt,
        .description = std::nullopt,
        .type = TypeDetails::empty(ValueType::string),
        .hasDefaultValue = false,
        .value = toValue(""),
    };
}

// Works on a copy, so this field stays as it was. Only the value changes: hasDefaultValue is kept,
// and a caller that wants the value to count as a default has to set it separately.
TypeField TypeField::changeValue(const std::vector<Structure>& structures, const sprig::Json* raw) const {
    TypeField copy = *this;
    copy.value = type.value(structures, raw);
    return copy;
}

sprig::Json TypeField::toJson() const {
    sprig::ObjectWriter j(7);
    j["id"] = id;
    j["name"] = name;
    j["jsonKey"] = sprig::writeOpt(jsonKey);
    j["description"] = sprig::writeOpt(description);
    j["type"] = type.toJson();
    j["hasDefaultValue"] = hasDefaultValue;
    j["value"] = keystone::toJson(value);
    return j;
}

TypeField TypeField::fromJson(const sprig::Json& j, int depth) {
    // The nested type and value are read with guard.depth, not with a fresh 0, so the count
    // carries on through the whole record. Restarting it would lose track of how deep the outer
    // levels already are.
    const sprig::DepthGuard guard(depth);
    sprig::requireObject(j, "TypeField");
    return TypeField{
        .id = sprig::readString(j, "id"),
        .name = sprig::readString(j, "name"),
        .jsonKey = sprig::readOptString(j, "jsonKey"),
        .description = sprig::readOptString(j, "description"),
        .type = TypeDetails::fromJson(sprig::readObject(j, "type"), guard.depth),
        .hasDefaultValue = sprig::readBool(j, "hasDefaultValue"),
        .value = sprig::has(j, "value") ? std::optional<Value>(valueFromJson(j.at("value"), guard.depth))
                                        : std::nullopt,
    };
}

// A record body passes at once, its fields unchecked. For enums each pair is compared once, as k
// starts after i: with names A, B, A the match is found at i = 0, k = 2. Names are compared
// exactly, so "a" and "A" differ, while two empty names count as duplicates.
std::optional<std::string> StructureProperties::validValuesOrFields() const {
    const EnumProperties* e = enums();
    if (!e) return std::nullopt;
    if (e->values.empty()) return "Enter at least one value";
    for (std::size_t i = 0; i < e->values.size(); ++i)
        for (std::size_t k = i + 1; k < e->values.size(); ++k)
            if (e->values[i].name == e->values[k].name) return "Values must be unique";
    return std::nullopt;
}

sprig::Json StructureProperties::toJson() const {
    sprig::ObjectWriter j(2);
    // The variant has just two alternatives, so enums() is not null in the else branch. A third
    // alternative would need its own branch here and in fromJson.
    if (const TypeProperties* t = type()) {
        j["fields"] = sprig::writeList(t->fields, [](const TypeField& f) { return f.toJson(); });
        j["runtimeType"] = "type";
    } else {
        j["values"] = sprig::writeList(enums()->values, [](const EnumValue& v) { return v.toJson(); });
        j["runtimeType"] = "enums";
    }
    return j;
}

StructureProperties StructureProperties::fromJson(const sprig::Json& j, int depth) {
    const sprig::DepthGuard guard(depth);
    // The kind picks the list to read: "type" needs "fields" and "enums" needs "values", the same
    // pairs that toJson writes.
    const std::string kind = sprig::readDiscriminator(j);
    if (kind == "type") {
        return TypeProperties{sprig::readList<TypeField>(
            j, "fields", [&](const sprig::Json& f) { return TypeField::fromJson(f, guard.depth); })};
    }
    if (kind == "enums") {
        return EnumProperties{
            sprig::readList<EnumValue>(j, "values", [](const sprig::Json& v) { return EnumValue::fromJson(v); })};
    }
    // Has to throw, since no value is returned after it.
    sprig::throwUnionError(kind);
}

// The body is chosen from `type`, so the two agree from the start. Code that changes one later
// must change the other as well.
Structure Structure::empty(StructureType type, std::string layoutId) {
    return Structure{
        .id = generateId("struct"),
        .name = "",
        .description = std::nullopt,
        .type = type,
        .folderId = std::nullopt,
        .layoutId = std::move(layoutId),
        .properties = type == StructureType::type ? StructureProperties(TypeProperties{})
                                                  : StructureProperties(EnumProperties{}),
    };
}

Structure Structure::duplicate() const {
    Structure copy = *this;
    copy.id = generateId("struct");
    return copy;
}

// Enums refer to no other type and give an empty list. A field "customer" in "Order" that refers
// to some type yields one entry titled "Order customer", with this structure's id as fileId and
// all the referred ids in idsList.
std::vector<Usage> Structure::usages() const {
    std::vector<Usage> out;
    const TypeProperties* t = properties.type();
    if (!t) return out;
    for (const TypeField& field : t->fields) {
        std::vector<std::string> ids = field.usages();
        if (ids.empty()) continue;
        out.push_back(Usage{.title = name + " " + field.name, .place = InfoPlace::structure, .fileId = id,
                            .idsList = std::move(ids)});
    }
    return out;
}

sprig::Json Structure::toJson() const {
    sprig::ObjectWriter j(7);
    j["id"] = id;
    j["name"] = name;
    j["description"] = sprig::writeOpt(description);
    j["type"] = kStructureTypeNames.toJson(type);
    j["folderId"] = sprig::writeOpt(folderId);
    j["layoutId"] = layoutId;
    j["properties"] = properties.toJson();
    return j;
}

Structure Structure::fromJson(const sprig::Json& j, int depth) {
    const sprig::DepthGuard guard(depth);
    sprig::requireObject(j, "Structure");
    return Structure{
        .id = sprig::readString(j, "id"),
        .name = sprig::readString(j, "name"),
        .description = sprig::readOptString(j, "description"),
        .type = kStructureTypeNames.read(j, "type"),
        .folderId = sprig::readOptString(j, "folderId"),
        .layoutId = sprig::readString(j, "layoutId"),
        .properties = StructureProperties::fromJson(sprig::readObject(j, "properties"), guard.depth),
    };
}

}  // namespace keystone
