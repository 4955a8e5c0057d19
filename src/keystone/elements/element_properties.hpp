#pragma once
// All properties of one element: the general ones every kind has, the kind's
// own record, and the element's position inside its parent.

#include "keystone/elements/core_properties.hpp"
#include "keystone/elements/geometry.hpp"
#include "keystone/values/shared_box.hpp"

namespace keystone {

struct GeneralElementProperties {
    ElementTransform transform;
    ElementSize size;
    ElementPadding padding;
    ElementAlignment alignment;

    // Opacity 1, no rotation, padding 0 on every side, aligned top left.
    static GeneralElementProperties empty(const ElementSize& size);
    GeneralElementProperties updateSize(std::optional<double> width, std::optional<double> height) const;
    static GeneralElementProperties fromJson(const sprig::Json& j);
    sprig::Json toJson() const;
    // The transform's and the size's, then "Padding" and "Alignment".
    std::vector<Usage> usages(const Layout& layout, const Element& element) const;
    bool operator==(const GeneralElementProperties&) const = default;
};

struct ParentElementProperties {
    ElementPosition position;

    static ParentElementProperties empty(std::optional<ElementPosition> position);
    static ParentElementProperties fromJson(const sprig::Json& j);
    sprig::Json toJson() const;
    // "Position".
    std::vector<Usage> usages(const Layout& layout, const Element& element) const;
    bool operator==(const ParentElementProperties&) const = default;
};

struct ElementProperties {
    // Each part is shared between copies until one changes it (`mut()`, and
    // the kind's record `mutableRecord()`): the parts are kilobytes, a layout
    // is copied far more often than changed, and parts held once compare
    // equal at once.
    SharedBox<GeneralElementProperties> general;
    CoreElementProperties core;
    SharedBox<ParentElementProperties> parent;

    // The properties of a new element of kind `type`.
    static ElementProperties empty(std::optional<ElementPosition> position, const ElementSize& size, ElementType type);
    ElementProperties updateSize(std::optional<double> width, std::optional<double> height) const;
    static ElementProperties fromJson(const sprig::Json& j);
    sprig::Json toJson() const;
    // General, then the kind's, then parent.
    std::vector<Usage> usages(const Layout& layout, const Element& element) const;
    std::vector<VarData> variables(const Layout& layout, const ElementTree& node) const;
    bool operator==(const ElementProperties&) const = default;
};

}  // namespace keystone
