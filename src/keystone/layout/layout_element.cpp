/*
 * Reads and writes a content record together with its kind name. The variant's index selects the
 * name when writing; when reading, the position of the name selects the record's reader.
 */
#include "keystone/layout/layout_element.hpp"

#include "keystone/layout/read_errors.hpp"

namespace keystone {

using sprig::Json;

const std::string& LayoutElement::id() const {
    // The explicit return type keeps this a reference into the record; a deduced one would return
    // a copy that is gone before the caller sees it.
    return std::visit([](const auto& record) -> const std::string& { return record.id; }, variant());
}

Json LayoutElement::toJson() const {
    sprig::ObjectWriter j(2);
    j["data"] = std::visit([](const auto& record) { return record.toJson(); }, variant());
    j["type"] = std::string(type());
    return j;
}

LayoutElement LayoutElement::fromJson(const Json& j, int depth) {
    const sprig::DepthGuard guard(depth);
    const std::size_t kind = readUnionKind(j, "LayoutElement", "type", kLayoutElementTypeNames);
    const Json& data = sprig::readObject(j, "data");
    const int d = guard.depth;
    // Case numbers are positions in kLayoutElementTypeNames, so reordering the kinds means
    // changing them too. The default is 7, "api", since readUnionKind throws for unknown names.
    switch (kind) {
        case 0: return Layout::fromJson(data, d);
        case 1: return Folder::fromJson(data);
        case 2: return Page::fromJson(data);
        case 3: return Component::fromJson(data);
        case 4: return Element::fromJson(data);
        case 5: return Structure::fromJson(data, d);
        case 6: return ApiGroup::fromJson(data, d);
        default: return Api::fromJson(data, d);
    }
}

std::string LayoutElement::toString() const {
    return "LayoutElement." + std::string(type()) + "(id: " + id() + ")";
}

}  // namespace keystone
