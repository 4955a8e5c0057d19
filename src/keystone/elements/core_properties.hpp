#pragma once
// The kind-specific properties of an element: one variant per element kind,
// in the order of ElementType, each holding the kind's own record. Every
// operation the element model asks of a kind is dispatched here, in one place.

#include "keystone/elements/element_type.hpp"
#include "keystone/elements/kinds/animation.hpp"
#include "keystone/elements/kinds/breakpoint.hpp"
#include "keystone/elements/kinds/checkbox.hpp"
#include "keystone/elements/kinds/component.hpp"
#include "keystone/elements/kinds/condition.hpp"
#include "keystone/elements/kinds/container.hpp"
#include "keystone/elements/kinds/divider.hpp"
#include "keystone/elements/kinds/form.hpp"
#include "keystone/elements/kinds/grid.hpp"
#include "keystone/elements/kinds/icon.hpp"
#include "keystone/elements/kinds/image.hpp"
#include "keystone/elements/kinds/list_view.hpp"
#include "keystone/elements/kinds/loading.hpp"
#include "keystone/elements/kinds/page_view.hpp"
#include "keystone/elements/kinds/radio.hpp"
#include "keystone/elements/kinds/slider.hpp"
#include "keystone/elements/kinds/text.hpp"
#include "keystone/elements/kinds/text_field.hpp"
#include "keystone/elements/kinds/toggle.hpp"
#include "keystone/values/shared_box.hpp"

#include <variant>

namespace keystone {

// One variant of the union: the kind's record, held apart in a block of its
// own kind's size and shared between copies until one changes it. The union
// itself is a handle and the kind, so an element's record holds which kind it
// is, and a text's record is not sized by a container's. Code reads the record
// through `record()` and changes it through `mutableRecord()`.
template <typename Properties, ElementType Kind>
struct KindElementProperties {
    using Record = Properties;
    static constexpr ElementType kind = Kind;
    SharedBox<Properties> properties;

    const Properties& record() const { return *properties; }
    Properties& mutableRecord() { return properties.mut(); }
    bool operator==(const KindElementProperties&) const = default;
};

using ContainerElementProperties = KindElementProperties<ContainerProperties, ElementType::container>;
using BreakpointElementProperties = KindElementProperties<BreakpointProperties, ElementType::breakpoint>;
using ListViewElementProperties = KindElementProperties<ListViewProperties, ElementType::listView>;
using GridElementProperties = KindElementProperties<GridProperties, ElementType::grid>;
using PageViewElementProperties = KindElementProperties<PageViewProperties, ElementType::pageView>;
using ConditionElementProperties = KindElementProperties<ConditionProperties, ElementType::condition>;
using TextElementProperties = KindElementProperties<TextProperties, ElementType::text>;
using DividerElementProperties = KindElementProperties<DividerProperties, ElementType::divider>;
using LoadingElementProperties = KindElementProperties<LoadingProperties, ElementType::loading>;
using IconElementProperties = KindElementProperties<IconProperties, ElementType::icon>;
using ImageElementProperties = KindElementProperties<ImageProperties, ElementType::image>;
using ComponentElementElementProperties = KindElementProperties<ComponentElementProperties, ElementType::component>;
using FormElementProperties = KindElementProperties<FormProperties, ElementType::form>;
using CheckboxElementProperties = KindElementProperties<CheckboxProperties, ElementType::checkbox>;
using SwitchElementProperties = KindElementProperties<SwitchProperties, ElementType::toggle>;
using TextFieldElementProperties = KindElementProperties<TextFieldProperties, ElementType::textField>;
using SliderElementProperties = KindElementProperties<SliderProperties, ElementType::slider>;
using RadioElementProperties = KindElementProperties<RadioProperties, ElementType::radio>;
using AnimationElementProperties = KindElementProperties<AnimationProperties, ElementType::animation>;

// The variant index is the ElementType value.
using CoreElementProperties =
    std::variant<ContainerElementProperties, BreakpointElementProperties, ListViewElementProperties,
                 GridElementProperties, PageViewElementProperties, ConditionElementProperties, TextElementProperties,
                 DividerElementProperties, LoadingElementProperties, IconElementProperties, ImageElementProperties,
                 ComponentElementElementProperties, FormElementProperties, CheckboxElementProperties,
                 SwitchElementProperties, TextFieldElementProperties, SliderElementProperties,
                 RadioElementProperties, AnimationElementProperties>;

inline ElementType kindOf(const CoreElementProperties& core) { return static_cast<ElementType>(core.index()); }

// Where the kind's record lies, for walks that ask for it ahead.
inline const void* recordAddress(const CoreElementProperties& core) {
    return std::visit([](const auto& k) -> const void* { return &k.record(); }, core);
}

// Whether `variables` can give entries for the kind: the repeaters give their
// items and the animation its actions; every other kind adds none.
constexpr bool addsVariables(ElementType kind) {
    return kind == ElementType::listView || kind == ElementType::grid || kind == ElementType::pageView ||
           kind == ElementType::animation;
}

// {"properties": <kind record>, "runtimeType": <kind name>}
sprig::Json toJson(const CoreElementProperties& core);
CoreElementProperties coreElementPropertiesFromJson(const sprig::Json& j);

// The record of a new element of the kind.
CoreElementProperties emptyCoreProperties(ElementType type);

std::vector<Usage> usages(const CoreElementProperties& core, const Layout& layout, const Element& element);
// The scope entries the element adds for its children.
std::vector<VarData> variables(const CoreElementProperties& core, const Layout& layout, const ElementTree& node);
// Empties every child slot that holds `id`; the kinds without slots are unchanged.
CoreElementProperties replaceElementId(const CoreElementProperties& core, std::string_view id);
// Adapts the record to a child newly inserted under the element `elementId`.
CoreElementProperties addChild(const CoreElementProperties& core, const std::string& childId,
                               const std::string& elementId, const UiState& uiState);

}  // namespace keystone
