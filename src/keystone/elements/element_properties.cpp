#include "keystone/elements/element_properties.hpp"

#include "keystone/elements/element_usages.hpp"

namespace keystone {

using sprig::Json;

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
    return {GeneralElementProperties::empty(size), emptyCoreProperties(type),
            sharedParent(ParentElementProperties::empty(position))};
}

ElementProperties ElementProperties::updateSize(std::optional<double> width, std::optional<double> height) const {
    ElementProperties out = *this;
    out.general = general->updateSize(width, height);
    return out;
}

ElementProperties ElementProperties::fromJson(const Json& j) {
    sprig::requireObject(j, "properties");
    return {GeneralElementProperties::fromJson(sprig::readObject(j, "general")),
            coreElementPropertiesFromJson(sprig::readObject(j, "core")),
            sharedParent(ParentElementProperties::fromJson(sprig::readObject(j, "parent")))};
}

Json ElementProperties::toJson() const {
    sprig::ObjectWriter j(3);
    j["general"] = general->toJson();
    j["core"] = keystone::toJson(*core);
    j["parent"] = parent->toJson();
    return j;
}

std::vector<Usage> ElementProperties::usages(const Layout& layout, const Element& element) const {
    std::vector<Usage> out = general->usages(layout, element);
    appendUsages(out, keystone::usages(*core, layout, element));
    appendUsages(out, parent->usages(layout, element));
    return out;
}

std::vector<VarData> ElementProperties::variables(const Layout& layout, const ElementTree& node) const {
    return keystone::variables(*core, layout, node);
}

}  // namespace keystone
