/*
 * Builds, reads, writes and resolves the geometry records of an element. The records hold units,
 * and a layout and scope are needed only when a unit is turned into a number; checks such as
 * isSame compare the units themselves. A missing number becomes 0 in padding, radius, alignment
 * and offset, whereas a length keeps "none" apart from 0. Size and transform report a list of
 * titled usages, the other records one merged id set. Records are filled by position, so each
 * initialiser must follow its struct's field order, which differs from record to record.
 */
#include "keystone/elements/geometry.hpp"

#include "keystone/elements/element_usages.hpp"

#include <cmath>
#include <limits>

namespace keystone {

using sprig::Json;

namespace {

// Merges the ids of several units into one set. The parts are pointers to the caller's fields, so
// no unit is copied; each is dereferenced and must not be null.
Ids unionOf(const Layout& layout, std::initializer_list<const Unit*> parts) {
    Ids ids;
    for (const Unit* u : parts) addIds(ids, units::usages(*u, layout));
    return ids;
}

template <typename T>
std::optional<T> readOptRecord(const Json& j, std::string_view key) {
    // An absent key is a valid state here and gives none before T::fromJson can run; a present one
    // must be readable as an object.
    if (!sprig::has(j, key)) return std::nullopt;
    return T::fromJson(sprig::readObject(j, key));
}

// After this call a unit without a number can no longer be told from one that gives 0, so use it
// only where both mean the same.
double orZero(const Unit& unit, const Layout& layout, const Scope& scope) {
    return unit.getDouble(layout, scope).value_or(0.0);
}

}  // namespace

// ElementLength

ElementLength ElementLength::empty(std::optional<double> size) {
    if (!size) return {units::doubleValue(std::nullopt), SizingMode::fitContent};
    // Infinity is not stored as a number: the mode alone carries it, and getSize turns fill back
    // into infinity. A size of 120 becomes the number 120 with mode fixed.
    if (std::isinf(*size) && *size > 0) return {units::doubleValue(std::nullopt), SizingMode::fill};
    return {units::doubleValue(*size), SizingMode::fixed};
}

ElementLength ElementLength::fromJson(const Json& j) {
    sprig::requireObject(j, "ElementLength");
    return {units::readDouble(j, "size"), kSizingModeNames.read(j, "mode")};
}

Json ElementLength::toJson() const {
    sprig::ObjectWriter j(2);
    j["size"] = units::write(size);
    j["mode"] = kSizingModeNames.toJson(mode);
    return j;
}

// The mode decides first, and the size unit is read only for fixed. A number left in the unit
// under another mode has no effect here.
std::optional<double> ElementLength::getSize(const Layout& layout, const Scope& scope) const {
    switch (mode) {
        case SizingMode::fixed: return size.getDouble(layout, scope);
        case SizingMode::fitContent: return std::nullopt;
        case SizingMode::fill: return std::numeric_limits<double>::infinity();
    }
    // Reached only if mode holds a value outside the three enumerators, since the switch has no
    // default.
    return std::nullopt;
}

Ids ElementLength::usages(const Layout& layout) const { return units::usages(size, layout); }

// ElementSize

ElementSize ElementSize::fromSides(std::optional<double> width, std::optional<double> height) {
    // The four limits start without a number, so constraints gives none until one of them is set.
    const ElementLength none = ElementLength::empty(std::nullopt);
    return {ElementLength::empty(width), ElementLength::empty(height), none, none, none, none};
}

// Works on a copy and leaves this object unchanged. None means "keep this side", so it cannot
// reset a side to fit its content; infinity does set it to fill. With 200 and none, a 100 by 50
// size becomes 200 by 50.
ElementSize ElementSize::updateSize(std::optional<double> w, std::optional<double> h) const {
    ElementSize out = *this;
    if (w) out.width = ElementLength::empty(*w);
    if (h) out.height = ElementLength::empty(*h);
    return out;
}

std::optional<BoxLimits> ElementSize::constraints(const Layout& layout, const Scope& scope) const {
    // The units are read directly, not through getSize, because getSize would drop the number of a
    // limit whose mode is not fixed.
    const auto minW = minWidth.size.getDouble(layout, scope);
    const auto maxW = maxWidth.size.getDouble(layout, scope);
    const auto minH = minHeight.size.getDouble(layout, scope);
    const auto maxH = maxHeight.size.getDouble(layout, scope);
    // This tests whether a number is present, not its value, so a single limit of 0 still produces
    // box limits.
    if (!minW && !maxW && !minH && !maxH) return std::nullopt;
    const double inf = std::numeric_limits<double>::infinity();
    // BoxLimits goes minimum then maximum for each axis, unlike the fields of ElementSize. With
    // only a minimum width of 40 the result is 40, infinity, 0, infinity.
    return BoxLimits{minW.value_or(0.0), maxW.value_or(inf), minH.value_or(0.0), maxH.value_or(inf)};
}

ElementSize ElementSize::fromJson(const Json& j) {
    sprig::requireObject(j, "ElementSize");
    // The order is that of the fields: both sides, both minimums, both maximums. The six values
    // share one type, so a swap would still compile.
    return {ElementLength::fromJson(sprig::readObject(j, "width")),
            ElementLength::fromJson(sprig::readObject(j, "height")),
            ElementLength::fromJson(sprig::readObject(j, "minWidth")),
            ElementLength::fromJson(sprig::readObject(j, "minHeight")),
            ElementLength::fromJson(sprig::readObject(j, "maxWidth")),
            ElementLength::fromJson(sprig::readObject(j, "maxHeight"))};
}

Json ElementSize::toJson() const {
    sprig::ObjectWriter j(6);
    j["width"] = width.toJson();
    j["height"] = height.toJson();
    j["minWidth"] = minWidth.toJson();
    j["minHeight"] = minHeight.toJson();
    j["maxWidth"] = maxWidth.toJson();
    j["maxHeight"] = maxHeight.toJson();
    return j;
}

std::vector<Usage> ElementSize::usages(const Layout& layout, const Element& element) const {
    // Here the limits are grouped by axis, which sets the order of the reported usages. The result
    // has six entries even when no side uses an id.
    return toUsages({{"Width", width.usages(layout)},
                     {"Height", height.usages(layout)},
                     {"Min Width", minWidth.usages(layout)},
                     {"Max Width", maxWidth.usages(layout)},
                     {"Min Height", minHeight.usages(layout)},
                     {"Max Height", maxHeight.usages(layout)}},
                    element);
}

// ElementPadding

ElementPadding ElementPadding::symmetric(const Unit& vertical, const Unit& horizontal) {
    // The fields run clockwise from the top, so vertical fills top and bottom, and horizontal
    // fills right and left.
    return {vertical, horizontal, vertical, horizontal};
}

// Compares units, not resolved numbers: two sides with different bindings count as different even
// if both would give 8.
bool ElementPadding::isSame() const { return top == bottom && bottom == right && right == left; }
bool ElementPadding::isSymmetric() const { return top == bottom && right == left; }
// Checking the top alone is enough once isSame holds. A bound padding that resolves to 0 is still
// shown and yields zero insets.
bool ElementPadding::show() const { return !(isSame() && units::holdsDouble(top, 0.0)); }

std::optional<EdgeInsets> ElementPadding::toEdgeInsets(const Layout& layout, const Scope& scope) const {
    if (!show()) return std::nullopt;
    // EdgeInsets starts at the left while the padding fields start at the top: top 1, right 2,
    // bottom 3, left 4 become 4, 1, 2, 3.
    return EdgeInsets{orZero(left, layout, scope), orZero(top, layout, scope), orZero(right, layout, scope),
                      orZero(bottom, layout, scope)};
}

ElementPadding ElementPadding::fromJson(const Json& j) {
    sprig::requireObject(j, "ElementPadding");
    return {units::readDouble(j, "top"), units::readDouble(j, "right"), units::readDouble(j, "bottom"),
            units::readDouble(j, "left")};
}

Json ElementPadding::toJson() const {
    sprig::ObjectWriter j(4);
    j["top"] = units::write(top);
    j["right"] = units::write(right);
    j["bottom"] = units::write(bottom);
    j["left"] = units::write(left);
    return j;
}

Ids ElementPadding::usages(const Layout& layout) const { return unionOf(layout, {&top, &right, &bottom, &left}); }

// ElementPosition

ElementPosition ElementPosition::empty() {
    const Unit none = units::doubleValue(std::nullopt);
    return {none, none, none, none};
}

// Takes no layout or scope, so the answer rests on what the units hold and not on what they would
// resolve to.
bool ElementPosition::show() const {
    return units::holdsValue(top) || units::holdsValue(left) || units::holdsValue(bottom) ||
           units::holdsValue(right);
}

ElementPosition ElementPosition::fromJson(const Json& j) {
    sprig::requireObject(j, "ElementPosition");
    // Left comes second and right last, unlike in ElementPadding, so an initialiser copied from
    // there would swap two sides.
    return {units::readDouble(j, "top"), units::readDouble(j, "left"), units::readDouble(j, "bottom"),
            units::readDouble(j, "right")};
}

Json ElementPosition::toJson() const {
    sprig::ObjectWriter j(4);
    j["top"] = units::write(top);
    j["left"] = units::write(left);
    j["bottom"] = units::write(bottom);
    j["right"] = units::write(right);
    return j;
}

Ids ElementPosition::usages(const Layout& layout) const { return unionOf(layout, {&top, &right, &bottom, &left}); }

// ElementRadius

ElementRadius ElementRadius::same(const Unit& unit) { return {unit, unit, unit, unit}; }

bool ElementRadius::isSame() const {
    // Three comparisons in a chain cover the four corners, because equality carries over from one
    // to the next.
    return topLeft == topRight && topRight == bottomRight && bottomRight == bottomLeft;
}

BorderRadii ElementRadius::toBorderRadius(const Layout& layout, const Scope& scope) const {
    // Four equal literal zeros need no lookup; the default radii are already 0, the same result
    // the full path would give.
    if (isSame() && units::holdsDouble(topLeft, 0.0)) return {};
    // The bottom left corner precedes the bottom right one, in both the source fields and
    // BorderRadii, so this is not clockwise order.
    return {orZero(topLeft, layout, scope), orZero(topRight, layout, scope), orZero(bottomLeft, layout, scope),
            orZero(bottomRight, layout, scope)};
}

ElementRadius ElementRadius::fromJson(const Json& j) {
    sprig::requireObject(j, "ElementRadius");
    return {units::readDouble(j, "topLeft"), units::readDouble(j, "topRight"), units::readDouble(j, "bottomLeft"),
            units::readDouble(j, "bottomRight")};
}

Json ElementRadius::toJson() const {
    sprig::ObjectWriter j(4);
    j["topLeft"] = units::write(topLeft);
    j["topRight"] = units::write(topRight);
    j["bottomLeft"] = units::write(bottomLeft);
    j["bottomRight"] = units::write(bottomRight);
    return j;
}

Ids ElementRadius::usages(const Layout& layout) const {
    return unionOf(layout, {&topLeft, &topRight, &bottomRight, &bottomLeft});
}

// ElementSafeArea

ElementSafeArea ElementSafeArea::same(const Unit& unit) { return {unit, unit, unit, unit}; }

bool ElementSafeArea::isSame() const { return top == right && right == bottom && bottom == left; }

ElementSafeArea ElementSafeArea::fromJson(const Json& j) {
    sprig::requireObject(j, "ElementSafeArea");
    // These sides are flags, so they are read as boolean units, though they have the same Unit
    // type as the padding sides.
    return {units::readBool(j, "top"), units::readBool(j, "right"), units::readBool(j, "bottom"),
            units::readBool(j, "left")};
}

Json ElementSafeArea::toJson() const {
    sprig::ObjectWriter j(4);
    j["top"] = units::write(top);
    j["right"] = units::write(right);
    j["bottom"] = units::write(bottom);
    j["left"] = units::write(left);
    return j;
}

Ids ElementSafeArea::usages(const Layout& layout) const { return unionOf(layout, {&top, &right, &bottom, &left}); }

// ElementAlignment and ElementOffset

ElementAlignment ElementAlignment::topLeft() { return {units::doubleValue(0.0), units::doubleValue(0.0)}; }
// Coordinates are percentages of the way across: 50 gives 50 / 50 - 1 = 0, the centre.
ElementAlignment ElementAlignment::center() { return {units::doubleValue(50.0), units::doubleValue(50.0)}; }

// Maps 0 to -1, 75 to 0.5 and 100 to 1. Nothing is clamped, so 150 gives 2. An axis without a
// number lands on -1, the start edge, not on the centre.
AlignmentPair ElementAlignment::toAlignment(const Layout& layout, const Scope& scope) const {
    return {orZero(x, layout, scope) / 50.0 - 1.0, orZero(y, layout, scope) / 50.0 - 1.0};
}

ElementAlignment ElementAlignment::fromJson(const Json& j) {
    sprig::requireObject(j, "ElementAlignment");
    return {units::readDouble(j, "x"), units::readDouble(j, "y")};
}

Json ElementAlignment::toJson() const {
    sprig::ObjectWriter j(2);
    j["x"] = units::write(x);
    j["y"] = units::write(y);
    return j;
}

Ids ElementAlignment::usages(const Layout& layout) const { return unionOf(layout, {&x, &y}); }

// Unlike an alignment, the numbers pass through unscaled; an axis without one means no shift.
OffsetPair ElementOffset::toOffset(const Layout& layout, const Scope& scope) const {
    return {orZero(x, layout, scope), orZero(y, layout, scope)};
}

ElementOffset ElementOffset::fromJson(const Json& j) {
    sprig::requireObject(j, "ElementOffset");
    return {units::readDouble(j, "x"), units::readDouble(j, "y")};
}

Json ElementOffset::toJson() const {
    sprig::ObjectWriter j(2);
    j["x"] = units::write(x);
    j["y"] = units::write(y);
    return j;
}

Ids ElementOffset::usages(const Layout& layout) const { return unionOf(layout, {&x, &y}); }

// ElementTransform

ElementTransform ElementTransform::empty() {
    // Opacity starts at a literal 1 while rotation has no number, and the three optional records
    // are absent rather than filled with zeros.
    return {units::doubleValue(1.0), units::doubleValue(std::nullopt), std::nullopt, std::nullopt, std::nullopt};
}

ElementTransform ElementTransform::fromJson(const Json& j) {
    sprig::requireObject(j, "ElementTransform");
    // Scale and offset share the type ElementOffset, so only their position here keeps them apart.
    return {units::readDouble(j, "opacity"), units::readDouble(j, "rotation"),
            readOptRecord<ElementOffset>(j, "scale"), readOptRecord<ElementOffset>(j, "offset"),
            readOptRecord<ElementAlignment>(j, "origin")};
}

Json ElementTransform::toJson() const {
    sprig::ObjectWriter j(5);
    j["opacity"] = units::write(opacity);
    j["rotation"] = units::write(rotation);
    // The keys of the optional records are assigned even when the record is absent; writeOpt
    // decides the value for that case.
    j["scale"] = sprig::writeOpt(scale, [](const ElementOffset& o) { return o.toJson(); });
    j["offset"] = sprig::writeOpt(offset, [](const ElementOffset& o) { return o.toJson(); });
    j["origin"] = sprig::writeOpt(origin, [](const ElementAlignment& a) { return a.toJson(); });
    return j;
}

std::vector<Usage> ElementTransform::usages(const Layout& layout, const Element& element) const {
    // An absent record contributes an empty id set instead of being skipped, so the result has
    // five entries in a fixed order.
    return toUsages({{"Opacity", units::usages(opacity, layout)},
                     {"Rotation", units::usages(rotation, layout)},
                     {"Scale", scale ? scale->usages(layout) : Ids{}},
                     {"Offset", offset ? offset->usages(layout) : Ids{}},
                     {"Origin", origin ? origin->usages(layout) : Ids{}}},
                    element);
}

}  // namespace keystone
