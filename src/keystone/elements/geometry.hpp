#pragma once
// The small geometry records of every element: size, padding, position,
// radius, safe area, alignment, offset and transform. Every number is a double
// unit and every flag a boolean unit, so each can be bound or computed.

#include "keystone/values/enum_table.hpp"
#include "keystone/core/usage.hpp"
#include "keystone/elements/units.hpp"

#include <optional>
#include <string_view>
#include <vector>

namespace keystone {

struct Element;

enum class SizingMode { fixed, fitContent, fill };
inline constexpr EnumTable<SizingMode, 3> kSizingModeNames{"SizingMode", {"fixed", "fitContent", "fill"}};

// Box limits of the preview; an absent maximum is unbounded (infinity).
struct BoxLimits {
    double minWidth = 0;
    double maxWidth = 0;
    double minHeight = 0;
    double maxHeight = 0;
    bool operator==(const BoxLimits&) const = default;
};

// Insets in the order left, top, right, bottom.
struct EdgeInsets {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    bool operator==(const EdgeInsets&) const = default;
};

// Circular corner radii.
struct BorderRadii {
    double topLeft = 0;
    double topRight = 0;
    double bottomLeft = 0;
    double bottomRight = 0;
    bool operator==(const BorderRadii&) const = default;
};

struct OffsetPair {
    double dx = 0;
    double dy = 0;
    bool operator==(const OffsetPair&) const = default;
};

// An alignment on the scale -1 (start edge), 0 (centre), +1 (end edge).
struct AlignmentPair {
    double x = 0;
    double y = 0;
    bool operator==(const AlignmentPair&) const = default;
};

struct ElementLength {
    Unit size;
    SizingMode mode = SizingMode::fitContent;

    // No number: fit the content; positive infinity: fill; else a fixed length.
    static ElementLength empty(std::optional<double> size);
    // Fixed: the size's number (none without one); fit content: none; fill: infinity.
    std::optional<double> getSize(const Layout& layout, const Scope& scope) const;
    static ElementLength fromJson(const sprig::Json& j);
    sprig::Json toJson() const;
    Ids usages(const Layout& layout) const;
    bool operator==(const ElementLength&) const = default;
};

struct ElementSize {
    ElementLength width;
    ElementLength height;
    ElementLength minWidth;
    ElementLength minHeight;
    ElementLength maxWidth;
    ElementLength maxHeight;

    static ElementSize fromSides(std::optional<double> width, std::optional<double> height);
    // A side that is given becomes ElementLength::empty of it; the limits stay.
    ElementSize updateSize(std::optional<double> width, std::optional<double> height) const;
    // None when no limit gives a number; otherwise missing minimums are 0 and
    // missing maximums infinity. The modes of the limits play no part.
    std::optional<BoxLimits> constraints(const Layout& layout, const Scope& scope) const;
    static ElementSize fromJson(const sprig::Json& j);
    sprig::Json toJson() const;
    std::vector<Usage> usages(const Layout& layout, const Element& element) const;
    bool operator==(const ElementSize&) const = default;
};

struct ElementPadding {
    Unit top;
    Unit right;
    Unit bottom;
    Unit left;

    static ElementPadding symmetric(const Unit& vertical, const Unit& horizontal);
    bool isSame() const;
    bool isSymmetric() const;
    // False only for the same literal 0 on every side.
    bool show() const;
    // None when not shown; a side without a number counts as 0.
    std::optional<EdgeInsets> toEdgeInsets(const Layout& layout, const Scope& scope) const;
    static ElementPadding fromJson(const sprig::Json& j);
    sprig::Json toJson() const;
    Ids usages(const Layout& layout) const;
    bool operator==(const ElementPadding&) const = default;
};

struct ElementPosition {
    Unit top;
    Unit left;
    Unit bottom;
    Unit right;

    static ElementPosition empty();
    // Some side is a literal that holds a value; bound sides do not count.
    bool show() const;
    static ElementPosition fromJson(const sprig::Json& j);
    sprig::Json toJson() const;
    Ids usages(const Layout& layout) const;
    bool operator==(const ElementPosition&) const = default;
};

struct ElementRadius {
    Unit topLeft;
    Unit topRight;
    Unit bottomLeft;
    Unit bottomRight;

    static ElementRadius same(const Unit& unit);
    bool isSame() const;
    BorderRadii toBorderRadius(const Layout& layout, const Scope& scope) const;
    static ElementRadius fromJson(const sprig::Json& j);
    sprig::Json toJson() const;
    Ids usages(const Layout& layout) const;
    bool operator==(const ElementRadius&) const = default;
};

struct ElementSafeArea {
    Unit top;
    Unit right;
    Unit bottom;
    Unit left;

    static ElementSafeArea same(const Unit& unit);
    bool isSame() const;
    static ElementSafeArea fromJson(const sprig::Json& j);
    sprig::Json toJson() const;
    Ids usages(const Layout& layout) const;
    bool operator==(const ElementSafeArea&) const = default;
};

struct ElementAlignment {
    Unit x;
    Unit y;

    static ElementAlignment topLeft();
    static ElementAlignment center();
    // Each percentage p becomes p / 50 - 1; no number counts as 0.
    AlignmentPair toAlignment(const Layout& layout, const Scope& scope) const;
    static ElementAlignment fromJson(const sprig::Json& j);
    sprig::Json toJson() const;
    Ids usages(const Layout& layout) const;
    bool operator==(const ElementAlignment&) const = default;
};

struct ElementOffset {
    Unit x;
    Unit y;

    OffsetPair toOffset(const Layout& layout, const Scope& scope) const;
    static ElementOffset fromJson(const sprig::Json& j);
    sprig::Json toJson() const;
    Ids usages(const Layout& layout) const;
    bool operator==(const ElementOffset&) const = default;
};

struct ElementTransform {
    Unit opacity;
    Unit rotation;
    std::optional<ElementOffset> scale;
    std::optional<ElementOffset> offset;
    std::optional<ElementAlignment> origin;

    static ElementTransform empty();
    static ElementTransform fromJson(const sprig::Json& j);
    sprig::Json toJson() const;
    std::vector<Usage> usages(const Layout& layout, const Element& element) const;
    bool operator==(const ElementTransform&) const = default;
};

}  // namespace keystone
