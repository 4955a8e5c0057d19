/*
 * Plain value types for the arrangement, each enum paired with a table of the names it goes by in
 * JSON. ElementStack holds an ElementGap by value, and both offer an empty value, JSON in both
 * directions, a usages query against a Layout, and equality. Only the stack's usages take the
 * Element too, since they return whole Usage entries where the gap returns bare ids.
 */
#pragma once
// A container's layout settings: how its children are arranged, with the gap
// between them and the safe-area flags. The preview lays them out.

#include "keystone/elements/geometry.hpp"

namespace keystone {

// The table below lists its names in enumerator order, so a new enumerator needs its name at the
// same position and the table's size raised.
enum class StackType { none, vertical, horizontal, height };
inline constexpr EnumTable<StackType, 4> kStackTypeNames{"StackType", {"none", "vertical", "horizontal", "height"}};

enum class MainAlignment { start, center, end, spaceBetween, spaceAround, spaceEvenly };
inline constexpr EnumTable<MainAlignment, 6> kMainAlignmentNames{"MainAlignment", {"start",        "center",      "end",
                                                                     "spaceBetween", "spaceAround", "spaceEvenly"}};

enum class CrossAlignment { start, center, end };
inline constexpr EnumTable<CrossAlignment, 3> kCrossAlignmentNames{"CrossAlignment", {"start", "center", "end"}};

enum class ScrollType { never, always, bounce, clamp };
inline constexpr EnumTable<ScrollType, 4> kScrollTypeNames{"ScrollType", {"never", "always", "bounce", "clamp"}};

struct ElementGap {
    Unit main;
    Unit cross;

    static ElementGap empty();
    static ElementGap fromJson(const sprig::Json& j);
    sprig::Json toJson() const;
    Ids usages(const Layout& layout) const;
    bool operator==(const ElementGap&) const = default;
};

struct ElementStack {
    StackType type = StackType::height;
    MainAlignment wrapAlignment = MainAlignment::start;
    MainAlignment mainAlignment = MainAlignment::start;
    CrossAlignment crossAlignment = CrossAlignment::start;
    ElementGap gap;
    bool wrap = false;
    bool scrollable = false;
    // Held apart from the type: a default stack has type height and this flag true.
    bool vertical = true;
    ScrollType scrollType = ScrollType::always;
    ElementSafeArea safeArea;

    static ElementStack empty();
    static ElementStack fromJson(const sprig::Json& j);
    sprig::Json toJson() const;
    // "Safe Area", then "Gap".
    std::vector<Usage> usages(const Layout& layout, const Element& element) const;
    bool operator==(const ElementStack&) const = default;
};

}  // namespace keystone
