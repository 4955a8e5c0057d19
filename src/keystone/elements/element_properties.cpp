#include "keystone/elements/element_properties.hpp"

#include "keystone/elements/element_usages.hpp"
#include "sprig/json_same.hpp"

#include <array>

namespace keystone {

using sprig::Json;

// The kind union is a handle and the kind: each kind's record lies apart, at its own size.
static_assert(sizeof(CoreElementProperties) <= 16);

namespace {

// The parent part almost every element holds: no position. Held once and
// shared by every element that reads or makes it. Equal parts write the same
// JSON here, as their sides hold no value.
const SharedBox<ParentElementProperties>& unpositioned() {
    static const SharedBox<ParentElementProperties> box = ParentElementProperties{ElementPosition::empty()};
    return box;
}

SharedBox<ParentElementProperties> sharedParent(ParentElementProperties parent) {
    if (parent == *unpositioned()) return unpositioned();
    return parent;
}

// The general part and the kind's record of a new element of each kind, held
// once with their JSON: most elements of a page keep most of their parts as
// they were made, and every element that reads exactly that JSON (or is made
// new with them) shares them. Compared as text, so a shared part writes the
// bytes it was read from.
struct KindParts {
    SharedBox<GeneralElementProperties> general;
    Json generalJson;
    CoreElementProperties core;
    Json coreJson;
    bool sharesCore = false;
};

const KindParts& kindParts(ElementType type) {
    static const auto parts = [] {
        std::array<KindParts, kElementTypeNames.names.size()> out;
        for (std::size_t i = 0; i < out.size(); ++i) {
            const auto kind = static_cast<ElementType>(i);
            GeneralElementProperties general =
                GeneralElementProperties::empty(ElementSize::fromSides(defaultWidth(kind), defaultHeight(kind)));
            out[i].generalJson = general.toJson();
            out[i].general = std::move(general);
            // A kind whose new record draws ids (an animation's first action)
            // makes each anew and shares none.
            CoreElementProperties core = emptyCoreProperties(kind);
            Json coreJson = keystone::toJson(core);
            if (!sprig::sameJson(coreJson, keystone::toJson(emptyCoreProperties(kind)))) continue;
            out[i].coreJson = std::move(coreJson);
            out[i].core = std::move(core);
            out[i].sharesCore = true;
        }
        return out;
    }();
    return parts[static_cast<std::size_t>(type)];
}

// The kind a properties document names, without failing: the readers report
// a wrong document in their own order.
std::optional<ElementType> namedKind(const Json& properties) {
    const auto core = properties.find("core");
    if (core == properties.end() || !core->is_object()) return std::nullopt;
    const auto name = core->find("runtimeType");
    if (name == core->end() || !name->is_string()) return std::nullopt;
    return kElementTypeNames.parse(name->get_ref<const std::string&>());
}

}  // namespace

GeneralElementProperties GeneralElementProperties::empty(const ElementSize& size) {
    const Unit zero = units::doubleValue(0.0);
    return {ElementTransform::empty(), size, ElementPadding::symmetric(zero, zero), ElementAlignment::topLeft()};
}

GeneralElementProperties GeneralElementProperties::updateSize(std::optional<double> width,
                                                              std::optional<double> height) const {
    GeneralElementProperties out = *this;
    out.size = size.updateSize(width, height);
    return out;
}

GeneralElementProperties GeneralElementProperties::fromJson(const Json& j) {
    sprig::requireObject(j, "general");
    return {ElementTransform::fromJson(sprig::readObject(j, "transform")),
            ElementSize::fromJson(sprig::readObject(j, "size")),
            ElementPadding::fromJson(sprig::readObject(j, "padding")),
            ElementAlignment::fromJson(sprig::readObject(j, "alignment"))};
}

Json GeneralElementProperties::toJson() const {
    sprig::ObjectWriter j(4);
    j["transform"] = transform.toJson();
    j["size"] = size.toJson();
    j["padding"] = padding.toJson();
    j["alignment"] = alignment.toJson();
    return j;
}

std::vector<Usage> GeneralElementProperties::usages(const Layout& layout, const Element& element) const {
    std::vector<Usage> out = transform.usages(layout, element);
    appendUsages(out, size.usages(layout, element));
    appendUsages(out, toUsages({{"Padding", padding.usages(layout)}, {"Alignment", alignment.usages(layout)}},
                               element));
    return out;
}

ParentElementProperties ParentElementProperties::empty(std::optional<ElementPosition> position) {
    return {position ? *position : ElementPosition::empty()};
}

ParentElementProperties ParentElementProperties::fromJson(const Json& j) {
    sprig::requireObject(j, "parent");
    return {ElementPosition::fromJson(sprig::readObject(j, "position"))};
}

Json ParentElementProperties::toJson() const {
    sprig::ObjectWriter j(1);
    j["position"] = position.toJson();
    return j;
}

std::vector<Usage> ParentElementProperties::usages(const Layout& layout, const Element& element) const {
    return toUsages({{"Position", position.usages(layout)}}, element);
}

ElementProperties ElementProperties::empty(std::optional<ElementPosition> position, const ElementSize& size,
                                           ElementType type) {
    const KindParts& parts = kindParts(type);
    GeneralElementProperties general = GeneralElementProperties::empty(size);
    SharedBox<GeneralElementProperties> sharedGeneral = parts.general;
    if (!sprig::sameJson(general.toJson(), parts.generalJson)) sharedGeneral = std::move(general);
    CoreElementProperties core = parts.sharesCore ? parts.core : emptyCoreProperties(type);
    return {std::move(sharedGeneral), std::move(core), sharedParent(ParentElementProperties::empty(position))};
}

ElementProperties ElementProperties::updateSize(std::optional<double> width, std::optional<double> height) const {
    ElementProperties out = *this;
    out.general = general->updateSize(width, height);
    return out;
}

ElementProperties ElementProperties::fromJson(const Json& j) {
    sprig::requireObject(j, "properties");
    const std::optional<ElementType> kind = namedKind(j);
    const KindParts* parts = kind ? &kindParts(*kind) : nullptr;
    ElementProperties out;
    const Json& general = sprig::readObject(j, "general");
    if (parts && sprig::sameJson(general, parts->generalJson))
        out.general = parts->general;
    else
        out.general = GeneralElementProperties::fromJson(general);
    const Json& core = sprig::readObject(j, "core");
    if (parts && parts->sharesCore && sprig::sameJson(core, parts->coreJson))
        out.core = parts->core;
    else
        out.core = coreElementPropertiesFromJson(core);
    out.parent = sharedParent(ParentElementProperties::fromJson(sprig::readObject(j, "parent")));
    return out;
}

Json ElementProperties::toJson() const {
    sprig::ObjectWriter j(3);
    j["general"] = general->toJson();
    j["core"] = keystone::toJson(core);
    j["parent"] = parent->toJson();
    return j;
}

std::vector<Usage> ElementProperties::usages(const Layout& layout, const Element& element) const {
    std::vector<Usage> out = general->usages(layout, element);
    appendUsages(out, keystone::usages(core, layout, element));
    appendUsages(out, parent->usages(layout, element));
    return out;
}

std::vector<VarData> ElementProperties::variables(const Layout& layout, const ElementTree& node) const {
    return keystone::variables(core, layout, node);
}

}  // namespace keystone
