/*
 * Reads and writes pages, and keeps a page's stored parameters in step with the {name} segments of
 * its route. The route text is the source of truth: pathParameterNames() parses it afresh on each
 * call, and both pathParameters() and updateParameters() match stored parameters to those names.
 * Changing the route therefore leaves the stored list as it was until updateParameters() is called
 * and its result kept.
 */
#include "keystone/elements/page.hpp"

#include "keystone/core/usage.hpp"

#include <algorithm>

namespace keystone {

using sprig::Json;

PageProperties PageProperties::fromJson(const Json& j) {
    sprig::requireObject(j, "PageProperties");
    PageProperties p;
    p.fill = units::readColor(j, "fill");
    // Absent lists stay empty, while toJson() writes both keys regardless, so a record read
    // without them gains them when saved.
    if (sprig::has(j, "parameters"))
        p.parameters = sprig::readList<Variable>(j, "parameters", [](const Json& v) { return Variable::fromJson(v); });
    if (sprig::has(j, "variables"))
        p.variables =
            sprig::readList<StateVariable>(j, "variables", [](const Json& v) { return StateVariable::fromJson(v); });
    p.pages = sprig::readOptList<std::string>(j, "pages", [](const Json& v) { return sprig::asString(v, "pages"); });
    return p;
}

Json PageProperties::toJson() const {
    sprig::ObjectWriter j(4);
    j["fill"] = units::write(fill);
    j["parameters"] = sprig::writeList(parameters, [](const Variable& v) { return v.toJson(); });
    j["variables"] = sprig::writeList(variables, [](const StateVariable& v) { return v.toJson(); });
    // Null and an empty array stay distinct: no list of child pages is not the same as a list with
    // none in it.
    j["pages"] = pages ? Json(*pages) : Json(nullptr);
    return j;
}

Page Page::fromJson(const Json& j) {
    sprig::requireObject(j, "Page");
    // The values are matched to the fields by position. Several neighbors are strings, so swapping
    // two of them would still compile.
    return {sprig::readString(j, "id"),
            sprig::readString(j, "name"),
            sprig::readString(j, "route"),
            sprig::readOptString(j, "description"),
            kPageTypeNames.read(j, "type"),
            sprig::readString(j, "layoutId"),
            sprig::readOptString(j, "pageId"),
            PageProperties::fromJson(sprig::readObject(j, "properties"))};
}

Json Page::toJson() const {
    sprig::ObjectWriter j(8);
    j["id"] = id;
    j["name"] = name;
    j["route"] = route;
    j["description"] = sprig::writeOpt(description);
    j["type"] = kPageTypeNames.toJson(type);
    j["layoutId"] = layoutId;
    j["pageId"] = sprig::writeOpt(pageId);
    j["properties"] = properties.toJson();
    return j;
}

std::vector<std::string> Page::pathParameterNames() const {
    std::vector<std::string> names;
    std::size_t start = 0;
    // With <=, the empty segment after a trailing slash is visited too, and the loop ends once
    // start passes the size. For "/users/{id}", 11 characters long, start goes 0, 1, 7, 12 and the
    // result is "id".
    while (start <= route.size()) {
        std::size_t end = route.find('/', start);
        if (end == std::string::npos) end = route.size();
        std::string_view segment(route.data() + start, end - start);
        // The size test comes first because front() and back() need a non-empty segment. "{}"
        // passes and gives an empty name.
        if (segment.size() >= 2 && segment.front() == '{' && segment.back() == '}') {
            std::string name;
            for (char c : segment)
                if (c != '{' && c != '}') name.push_back(c);
            names.push_back(std::move(name));
        }
        start = end + 1;
    }
    return names;
}

std::vector<Variable> Page::pathParameters() const {
    std::vector<Variable> out;
    for (const std::string& name : pathParameterNames()) {
        auto it = std::ranges::find_if(properties.parameters, [&](const Variable& v) { return v.name == name; });
        if (it != properties.parameters.end()) out.push_back(*it);
    }
    return out;
}

std::vector<VarData> Page::variables() const {
    std::vector<VarData> out;
    out.reserve(properties.variables.size());
    for (const StateVariable& v : properties.variables) out.push_back(VariableData{v});
    return out;
}

// With the route "/{a}/{b}" and stored parameters x, b, the result is a new a, then b, then x. A
// name repeated in the route is repeated in the result.
Page Page::updateParameters() const {
    const std::vector<std::string> names = pathParameterNames();
    std::vector<Variable> params;
    for (const std::string& name : names) {
        auto it = std::ranges::find_if(properties.parameters, [&](const Variable& v) { return v.name == name; });
        if (it != properties.parameters.end()) {
            params.push_back(*it);
        } else {
            params.push_back(Variable::empty(name));  // a fresh "var" id, a string type and ""
        }
    }
    // Compares by name, so a second stored parameter that shares a path parameter's name is
    // dropped, not appended.
    for (const Variable& v : properties.parameters)
        if (std::ranges::find(names, v.name) == names.end()) params.push_back(v);
    Page out = *this;
    out.properties.parameters = std::move(params);
    return out;
}

std::vector<Usage> Page::usages(const Layout& layout) const {
    std::vector<Usage> out;
    // Titles start with the page's name, as in "Home Fill", and the page's id marks where the
    // usage lies.
    auto add = [&](std::string title, Ids ids) {
        if (!ids.empty()) out.push_back(Usage{std::move(title), InfoPlace::page, id, std::move(ids)});
    };
    add(name + " Fill", units::usages(properties.fill, layout));
    for (const Variable& p : properties.parameters) add(name + " " + p.name, p.usages());
    for (const StateVariable& v : properties.variables) add(name + " " + v.name, v.usages());
    return out;
}

}  // namespace keystone
