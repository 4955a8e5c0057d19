/*
 * Describes how a box is painted, bordered and clipped, as plain records that can be turned into
 * JSON and back. ContainerProperties is the root: it joins a stack with a ContainerDecoration,
 * which gathers the fill, radius, border and shadows. The fill is a variant with one alternative
 * for each kind, so a decoration has at most one fill at a time. Records compare by value, and the
 * editing operations are const and return a new record, so a caller has to store the result for an
 * edit to count.
 */
#pragma once
// The container kind: a decorated box that lays its children out with its stack.

#include "keystone/elements/animated.hpp"
#include "keystone/elements/image_data.hpp"
#include "keystone/elements/kinds/kind_support.hpp"
#include "keystone/elements/stack.hpp"

#include <variant>

namespace keystone {

enum class ContainerShape { rectangle, circle };
// The names stand in the order of the enumerators, so a new shape needs its name at the same place
// and a larger count.
inline constexpr EnumTable<ContainerShape, 2> kContainerShapeNames{"ContainerShape", {"rectangle", "circle"}};

enum class GradientType { linear, radial, sweep };
inline constexpr EnumTable<GradientType, 3> kGradientTypeNames{"GradientType", {"linear", "radial", "sweep"}};

enum class ElementBlurStyle { normal, solid, outer, inner };
inline constexpr EnumTable<ElementBlurStyle, 4> kElementBlurStyleNames{"ElementBlurStyle", {"normal", "solid", "outer", "inner"}};

// The default fill colour of a new container and of fill conversions.
inline constexpr std::uint32_t kDefaultFillColor = 0xFF979797;

struct GradientColor {
    // Takes part in equality: two entries with the same colour and stop but different ids are
    // unequal.
    std::string id;
    Unit color;
    Value stop;  // a double value, not a unit

    static GradientColor fromJson(const sprig::Json& j);
    sprig::Json toJson() const;
    bool operator==(const GradientColor&) const = default;
};

struct ContainerGradient {
    GradientType type = GradientType::linear;
    std::vector<GradientColor> colors;
    Unit angle;

    // Linear, angle 0, from `color` at 0 to transparent black at 1.
    static ContainerGradient empty(const Unit& color);
    static ContainerGradient fromJson(const sprig::Json& j);
    sprig::Json toJson() const;
    // Returns bare ids, as no element is passed in; ContainerDecoration::usages takes the element
    // and returns the Usage entries.
    Ids usages(const Layout& layout) const;
    bool operator==(const ContainerGradient&) const = default;
};

struct ContainerImage {
    ImageDataProperties imageData;
    ElementImageFit fit = ElementImageFit::cover;
    // Has no initialiser here, unlike the enums around it, so a default-constructed image gets
    // what ElementAlignment's own default gives.
    ElementAlignment alignment;
    ElementImageRepeat repeat = ElementImageRepeat::noRepeat;

    static ContainerImage empty();
    static ContainerImage fromJson(const sprig::Json& j);
    sprig::Json toJson() const;
    Ids usages(const Layout& layout) const;
    bool operator==(const ContainerImage&) const = default;
};

// Each kind of fill has its own struct, so the variant's active alternative tells the kind and no
// separate tag has to be kept in step with it.
struct ContainerColorBackground {
    Unit color;
    bool operator==(const ContainerColorBackground&) const = default;
};
struct ContainerGradientBackground {
    ContainerGradient gradient;
    bool operator==(const ContainerGradientBackground&) const = default;
};
struct ContainerImageBackground {
    ContainerImage image;
    bool operator==(const ContainerImageBackground&) const = default;
};

using ContainerBackground =
    std::variant<ContainerColorBackground, ContainerGradientBackground, ContainerImageBackground>;

// Free functions, because ContainerBackground is an alias of std::variant and cannot have members
// of its own.
sprig::Json toJson(const ContainerBackground& background);
ContainerBackground containerBackgroundFromJson(const sprig::Json& j);
Ids usages(const ContainerBackground& background, const Layout& layout);
// Conversions used when the user switches the kind of fill.
ContainerBackground toColor(const ContainerBackground& background);
// Returns a new background and leaves the argument as it was. Storing the result over the old fill
// drops whatever the conversion did not carry across.
ContainerBackground toGradient(const ContainerBackground& background);
ContainerBackground toImage(const ContainerBackground& background);

struct ElementBorder {
    // One colour serves all four sides, while each side has a unit of its own.
    Unit color;
    Unit top;
    Unit right;
    Unit bottom;
    Unit left;

    static ElementBorder empty();
    bool same() const;
    // Right, bottom and left take the top unit.
    ElementBorder makeSame() const;
    static ElementBorder fromJson(const sprig::Json& j);
    sprig::Json toJson() const;
    Ids usages(const Layout& layout) const;
    bool operator==(const ElementBorder&) const = default;
};

struct ContainerShadow {
    Unit color;
    Unit blur;
    Unit spread;
    ElementOffset offset;
    ElementBlurStyle style = ElementBlurStyle::normal;

    static ContainerShadow empty();
    static ContainerShadow fromJson(const sprig::Json& j);
    sprig::Json toJson() const;
    Ids usages(const Layout& layout) const;
    bool operator==(const ContainerShadow&) const = default;
};

struct ContainerDecoration {
    ContainerShape shape = ContainerShape::rectangle;
    // No value means no fill at all, which compares unequal to a colour fill, even a fully
    // transparent one.
    std::optional<ContainerBackground> background;
    ElementRadius radius;
    std::optional<ElementBorder> border;
    // May hold none or several. Equality goes by position, so the same shadows in another order
    // make an unequal decoration.
    std::vector<ContainerShadow> shadow;

    static ContainerDecoration empty();
    static ContainerDecoration fromJson(const sprig::Json& j);
    sprig::Json toJson() const;
    // "Fill", "Radius", "Border", "Shadow", each also when empty.
    std::vector<Usage> usages(const Layout& layout, const Element& element) const;
    bool operator==(const ContainerDecoration&) const = default;
};

struct ContainerProperties {
    ElementStack stack;
    ContainerDecoration decoration;
    Unit clip;
    std::optional<AnimatedElement> animated;  // stored and carried along; nothing sets it

    static ContainerProperties empty();
    static ContainerProperties fromJson(const sprig::Json& j);
    sprig::Json toJson() const;
    std::vector<Usage> usages(const Layout& layout, const Element& element) const;
    std::vector<VarData> variables(const Layout& layout, const ElementTree& node) const;
    ContainerProperties replaceElementId(std::string_view id) const;
    ContainerProperties addChild(const std::string& childId, const std::string& elementId,
                                 const UiState& uiState) const;
    bool operator==(const ContainerProperties&) const = default;
};

}  // namespace keystone
