/*
 * Creates, inspects and serializes the request definitions. Writing and reading follow the same
 * nesting: a group holds its properties and APIs, an API its properties, and those the body, the
 * entries and the variables. Readers hand the depth of their own guard down to the next level, so
 * one count covers the whole document. The member names are spelled separately in toJson and
 * fromJson, so a change to one side needs the same change on the other. The usages methods gather
 * ids from types and variable references and wrap them in Usage records that say which API or
 * group holds them.
 */
#include "keystone/api/api.hpp"

#include "keystone/core/id.hpp"
#include "keystone/structure/structure.hpp"

namespace keystone {
namespace {

using sprig::Json;

// The caller passes the depth of its own guard, which goes to each entry as it is; leaving it out
// would restart the count at the default of 0 for every entry.
std::vector<ApiValue> readApiValues(const Json& j, std::string_view key, int depth) {
    return sprig::readList<ApiValue>(j, key, [&](const Json& v) { return ApiValue::fromJson(v, depth); });
}

std::vector<Variable> readVariables(const Json& j, std::string_view key, int depth) {
    return sprig::readList<Variable>(j, key, [&](const Json& v) { return Variable::fromJson(v, depth); });
}

Json writeApiValues(const std::vector<ApiValue>& values) {
    return sprig::writeList(values, [](const ApiValue& v) { return v.toJson(); });
}

Json writeVariables(const std::vector<Variable>& variables) {
    return sprig::writeList(variables, [](const Variable& v) { return v.toJson(); });
}

// Concatenated in order; an id may occur more than once.
void append(std::vector<std::string>& ids, const std::vector<std::string>& more) {
    ids.insert(ids.end(), more.begin(), more.end());
}

// Ids follow the order of the entries: a specific entry gives those of its type, a variable entry
// the id of its variable.
std::vector<std::string> valueIds(const std::vector<ApiValue>& values) {
    std::vector<std::string> ids;
    for (const ApiValue& v : values) append(ids, v.usages());
    return ids;
}

// Looks at the types of the variables alone; the variables' own ids are not added.
std::vector<std::string> variableIds(const std::vector<Variable>& variables) {
    std::vector<std::string> ids;
    for (const Variable& v : variables) append(ids, v.type.usages());
    return ids;
}

// Takes the title and the ids by value and moves them into the record, while the file id is copied
// because callers use the same one for several records.
void addUsage(std::vector<Usage>& out, std::string title, InfoPlace place, const std::string& fileId,
              std::vector<std::string> ids) {
    // A part without references leaves no record, so callers can pass every part without checking
    // it first.
    if (ids.empty()) return;
    out.push_back(Usage{.title = std::move(title), .place = place, .fileId = fileId, .idsList = std::move(ids)});
}

}  // namespace

// ---------------------------------------------------------------- entries

const std::string& ApiValue::id() const {
    // The return type of the lambda must be spelled out: a deduced one would drop the reference,
    // and the method would then return a reference to a temporary copy.
    return std::visit([](const auto& v) -> const std::string& { return v.id; }, variant());
}

const std::string& ApiValue::key() const {
    // Like id(), this refers into the entry itself, so the result must not be kept after the entry
    // is changed or destroyed.
    return std::visit([](const auto& v) -> const std::string& { return v.key; }, variant());
}

ApiValue ApiValue::empty() {
    // normal() returns a pointer, so the type is copied out within the same expression, while the
    // temporary TypeDetails still lives.
    return SpecificApiValue{
        .id = generateId("api-val"),
        .type = *TypeDetails::empty(ValueType::string).normal(),
        .key = "",
        .value = toValue(""),
        .description = std::nullopt,
    };
}

ApiValue ApiValue::changeValue(const std::vector<Structure>& structures) const {
    const SpecificApiValue* s = specific();
    // A variable entry stores no value of its own, so there is nothing to reset.
    if (!s) return *this;
    SpecificApiValue copy = *s;
    // The entry stores a NormalTypeDetails, and the default comes from TypeDetails, hence the
    // temporary wrapper. Id, key, type and description stay as they were.
    copy.value = TypeDetails(copy.type).value(structures);
    return copy;
}

std::string ApiValue::getDisplayValue(const std::vector<Structure>& structures,
                                      const std::vector<Variable>& variables) const {
    // The namespace is needed: inside this method the plain name finds the member, which hides the
    // free function.
    if (const SpecificApiValue* s = specific()) return keystone::getDisplayValue(s->value, TypeDetails(s->type), structures);
    // The first variable with the id decides. If the caller's list lacks it, the loop runs out and
    // the result is "null", so the list should hold the group's variables as well as those of the
    // API.
    for (const Variable& v : variables)
        if (v.id == variable()->variableId) return v.getDisplayValue(structures);
    return "null";
}

std::vector<std::string> ApiValue::usages() const {
    // The ids come from the type alone; the stored value is not searched.
    if (const SpecificApiValue* s = specific()) return TypeDetails(s->type).usages();
    return {variable()->variableId};
}

Json ApiValue::toJson() const {
    sprig::ObjectWriter j(6);
    if (const SpecificApiValue* s = specific()) {
        j["id"] = s->id;
        j["type"] = TypeDetails(s->type).toJson();
        j["key"] = s->key;
        j["value"] = keystone::toJson(s->value);
        j["description"] = sprig::writeOpt(s->description);
        // This string is what fromJson compares to choose the alternative, so changing it makes
        // entries saved earlier unreadable.
        j["runtimeType"] = "specific";
    } else {
        // Neither a type nor a value is written here; both belong to the variable that variableId
        // names.
        const VariableApiValue& v = *variable();
        j["id"] = v.id;
        j["key"] = v.key;
        j["variableId"] = v.variableId;
        j["description"] = sprig::writeOpt(v.description);
        j["runtimeType"] = "variable";
    }
    return j;
}

ApiValue ApiValue::fromJson(const Json& j, int depth) {
    const sprig::DepthGuard guard(depth);
    // The kind is read before any other member because it decides which members are expected.
    const std::string kind = sprig::readDiscriminator(j);
    if (kind == "specific") {
        // The type is read as a normal one, the only sort this field can hold, so a list or
        // function type has no place in an entry.
        return SpecificApiValue{
            .id = sprig::readString(j, "id"),
            .type = normalTypeDetailsFromJson(sprig::readObject(j, "type"), guard.depth),
            .key = sprig::readString(j, "key"),
            .value = valueFromJson(sprig::readObject(j, "value"), guard.depth),
            .description = sprig::readOptString(j, "description"),
        };
    }
    if (kind == "variable") {
        return VariableApiValue{
            .id = sprig::readString(j, "id"),
            .key = sprig::readString(j, "key"),
            .variableId = sprig::readString(j, "variableId"),
            .description = sprig::readOptString(j, "description"),
        };
    }
    // Any kind other than the two above ends here instead of turning into a default entry. The
    // call has to throw, since no return follows it.
    sprig::throwUnionError(kind);
}

// ---------------------------------------------------------------- bodies

ApiBody ApiBody::changeValue(const std::vector<Structure>& structures) const {
    const JsonApiBody* body = std::get_if<JsonApiBody>(&variant());
    // Bodies without a JSON type have no default to take, and a JSON body of a function type is
    // passed over in the same way.
    if (!body || body->type.function()) return *this;
    return JsonApiBody{.value = body->type.value(structures), .type = body->type};
}

std::vector<std::string> ApiBody::usages() const {
    if (const auto* json = std::get_if<JsonApiBody>(&variant())) return json->type.usages();
    if (const auto* form = std::get_if<FormApiBody>(&variant())) return valueIds(form->values);
    if (const auto* multipart = std::get_if<MultipartApiBody>(&variant())) return valueIds(multipart->values);
    // Reached for an empty body and for text, which refer to no ids; Api::usages then records no "
    // Body" usage.
    return {};
}

Json ApiBody::toJson() const {
    sprig::ObjectWriter j(3);
    // The last branch takes whatever the earlier ones leave, which today is JSON. A new kind of
    // body needs its own branch here and its own line in fromJson and usages.
    std::visit(
        [&](const auto& body) {
            using B = std::decay_t<decltype(body)>;
            if constexpr (std::is_same_v<B, NoApiBody>) {
                j["runtimeType"] = "none";
            } else if constexpr (std::is_same_v<B, TextApiBody>) {
                j["text"] = body.text;
                j["runtimeType"] = "text";
            } else if constexpr (std::is_same_v<B, FormApiBody>) {
                j["values"] = writeApiValues(body.values);
                j["runtimeType"] = "form";
            } else if constexpr (std::is_same_v<B, MultipartApiBody>) {
                // Form and multipart bodies have the same members, so runtimeType is all that
                // tells them apart when read back.
                j["values"] = writeApiValues(body.values);
                j["runtimeType"] = "multipart";
            } else {
                j["value"] = keystone::toJson(body.value);
                j["type"] = body.type.toJson();
                j["runtimeType"] = "json";
            }
        },
        variant());
    return j;
}

ApiBody ApiBody::fromJson(const Json& j, int depth) {
    const sprig::DepthGuard guard(depth);
    const std::string kind = sprig::readDiscriminator(j);
    if (kind == "none") return NoApiBody{};
    if (kind == "text") return TextApiBody{sprig::readString(j, "text")};
    if (kind == "form") return FormApiBody{readApiValues(j, "values", guard.depth)};
    if (kind == "multipart") return MultipartApiBody{readApiValues(j, "values", guard.depth)};
    if (kind == "json") {
        // Initializers in braces run from top to bottom, so when both members are malformed it is
        // the value that gets reported.
        return JsonApiBody{
            .value = valueFromJson(sprig::readObject(j, "value"), guard.depth),
            .type = TypeDetails::fromJson(sprig::readObject(j, "type"), guard.depth),
        };
    }
    sprig::throwUnionError(kind);
}

// ---------------------------------------------------------------- APIs

Json ApiProperties::toJson() const {
    sprig::ObjectWriter j(7);
    j["response"] = response.toJson();
    j["body"] = body.toJson();
    j["headers"] = writeApiValues(headers);
    j["queries"] = writeApiValues(queries);
    j["variables"] = writeVariables(variables);
    j["pathVariables"] = writeVariables(pathVariables);
    j["isStreamingApi"] = isStreamingApi;
    return j;
}

ApiProperties ApiProperties::fromJson(const Json& j, int depth) {
    const sprig::DepthGuard guard(depth);
    // Comes before the member reads, which count on having an object.
    sprig::requireObject(j, "ApiProperties");
    return ApiProperties{
        .response = Variable::fromJson(sprig::readObject(j, "response"), guard.depth),
        .body = ApiBody::fromJson(sprig::readObject(j, "body"), guard.depth),
        .headers = readApiValues(j, "headers", guard.depth),
        .queries = readApiValues(j, "queries", guard.depth),
        .variables = readVariables(j, "variables", guard.depth),
        .pathVariables = readVariables(j, "pathVariables", guard.depth),
        .isStreamingApi = sprig::readBool(j, "isStreamingApi"),
    };
}

Api Api::empty(std::string layoutId) {
    // A new API is a GET without a body, outside any group. Its empty name is not accepted by the
    // code generator, so it has to be named before export.
    return Api{
        .id = generateId("api"),
        .name = "",
        .description = std::nullopt,
        .url = "",
        .method = ApiMethod::get,
        .apiGroupId = std::nullopt,
        .layoutId = std::move(layoutId),
        .properties = ApiProperties{.response = Variable::empty("Response"),
                                    .body = NoApiBody{},
                                    .headers = {},
                                    .queries = {},
                                    .variables = {},
                                    .pathVariables = {},
                                    .isStreamingApi = false},
    };
}

Api Api::duplicate() const {
    Api copy = *this;
    // Because nested ids stay the same, each variableId in the copy still finds the copy's own
    // variable; renewing those ids would mean rewriting the references too. Name and group are
    // also kept, and ApiGroupCode::code rejects two APIs of one name in a group, so the copy needs
    // a new name there.
    copy.id = generateId("api");
    return copy;
}

std::vector<Usage> Api::usages() const {
    std::vector<Usage> out;
    // Titles join the API's name and the part: an API "getUser" whose headers use a variable gives
    // "getUser Headers". Parts without ids are dropped by addUsage.
    const auto add = [&](std::string_view suffix, std::vector<std::string> ids) {
        addUsage(out, name + std::string(suffix), InfoPlace::api, id, std::move(ids));
    };
    add(" Response", properties.response.type.usages());
    add(" Body", properties.body.usages());
    add(" Headers", valueIds(properties.headers));
    add(" Queries", valueIds(properties.queries));
    add(" Variables", variableIds(properties.variables));
    add(" Path Variables", variableIds(properties.pathVariables));
    return out;
}

Json Api::toJson() const {
    sprig::ObjectWriter j(8);
    j["id"] = id;
    j["name"] = name;
    j["description"] = sprig::writeOpt(description);
    j["url"] = url;
    // The method is stored by its name in the table, so delete_ is written as "delete".
    j["method"] = kApiMethodNames.toJson(method);
    j["apiGroupId"] = sprig::writeOpt(apiGroupId);
    j["layoutId"] = layoutId;
    j["properties"] = properties.toJson();
    return j;
}

Api Api::fromJson(const Json& j, int depth) {
    const sprig::DepthGuard guard(depth);
    sprig::requireObject(j, "Api");
    // Only description and apiGroupId are read as optional here; an API without a group id stands
    // alone.
    return Api{
        .id = sprig::readString(j, "id"),
        .name = sprig::readString(j, "name"),
        .description = sprig::readOptString(j, "description"),
        .url = sprig::readString(j, "url"),
        .method = kApiMethodNames.read(j, "method"),
        .apiGroupId = sprig::readOptString(j, "apiGroupId"),
        .layoutId = sprig::readString(j, "layoutId"),
        .properties = ApiProperties::fromJson(sprig::readObject(j, "properties"), guard.depth),
    };
}

// ---------------------------------------------------------------- groups

Json ApiGroupProperties::toJson() const {
    sprig::ObjectWriter j(2);
    j["headers"] = writeApiValues(headers);
    j["variables"] = writeVariables(variables);
    return j;
}

ApiGroupProperties ApiGroupProperties::fromJson(const Json& j, int depth) {
    const sprig::DepthGuard guard(depth);
    sprig::requireObject(j, "ApiGroupProperties");
    return ApiGroupProperties{
        .headers = readApiValues(j, "headers", guard.depth),
        .variables = readVariables(j, "variables", guard.depth),
    };
}

ApiGroup ApiGroup::empty(std::string layoutId) {
    // The properties and the list of APIs start empty; APIs added later carry the new id in their
    // apiGroupId, which is how the code generator finds their group.
    return ApiGroup{.id = generateId("api-grp"), .name = "", .description = std::nullopt,
                    .layoutId = std::move(layoutId), .properties = {}, .apis = {}};
}

std::vector<Usage> ApiGroup::usages() const {
    std::vector<Usage> out;
    addUsage(out, name + " Headers", InfoPlace::apiGroup, id, valueIds(properties.headers));
    addUsage(out, name + " Variables", InfoPlace::apiGroup, id, variableIds(properties.variables));
    // The records of an API keep InfoPlace::api and the API's own id, so they lead to the API and
    // not to the group.
    for (const Api& api : apis) {
        auto more = api.usages();
        out.insert(out.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    }
    return out;
}

Json ApiGroup::toJson() const {
    sprig::ObjectWriter j(6);
    j["id"] = id;
    j["name"] = name;
    j["description"] = sprig::writeOpt(description);
    j["layoutId"] = layoutId;
    j["properties"] = properties.toJson();
    // Each API is written in full inside its group, including its own apiGroupId.
    j["apis"] = sprig::writeList(apis, [](const Api& a) { return a.toJson(); });
    return j;
}

ApiGroup ApiGroup::fromJson(const Json& j, int depth) {
    const sprig::DepthGuard guard(depth);
    sprig::requireObject(j, "ApiGroup");
    // A group whose "apis" list is absent reads as a group without APIs, while the header and
    // variable lists are read as required ones.
    return ApiGroup{
        .id = sprig::readString(j, "id"),
        .name = sprig::readString(j, "name"),
        .description = sprig::readOptString(j, "description"),
        .layoutId = sprig::readString(j, "layoutId"),
        .properties = ApiGroupProperties::fromJson(sprig::readObject(j, "properties"), guard.depth),
        .apis = sprig::readOptList<Api>(j, "apis", [&](const Json& a) { return Api::fromJson(a, guard.depth); })
                    .value_or(std::vector<Api>{}),
    };
}

}  // namespace keystone
