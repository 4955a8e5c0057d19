/*
 * Gives a stack's layout settings their defaults, JSON form and usage report. ElementStack holds
 * an ElementGap and delegates to it for each of these. Only the gap and the safe area are looked
 * up in the layout for usages; the alignments, flags and types are stored as plain values.
 */
#include "keystone/elements/stack.hpp"

#include "keystone/elements/element_usages.hpp"

namespace keystone {

using sprig::Json;

ElementGap ElementGap::empty() { return {units::doubleValue(0.0), units::doubleValue(0.0)}; }

ElementGap ElementGap::fromJson(const Json& j) {
    sprig::requireObject(j, "ElementGap");
    return {units::readDouble(j, "main"), units::readDouble(j, "cross")};
}

Json ElementGap::toJson() const {
    sprig::ObjectWriter j(2);
    j["main"] = units::write(main);
    j["cross"] = units::write(cross);
    return j;
}

// Both distances are merged, so the stack reports them as one "Gap" entry.
Ids ElementGap::usages(const Layout& layout) const {
    Ids ids = units::usages(main, layout);
    addIds(ids, units::usages(cross, layout));
    return ids;
}

ElementStack ElementStack::empty() {
    // Filled by position, in the same order as the keys in fromJson(). The first two alignments
    // share a type and the three flags sit side by side (wrap, scrollable, vertical), so a swap
    // would compile unnoticed. The default is a vertical stack that neither wraps nor scrolls.
    return {StackType::height,
            MainAlignment::start,
            MainAlignment::start,
            CrossAlignment::start,
            ElementGap::empty(),
            false,
            false,
            true,
            ScrollType::always,
            ElementSafeArea::same(units::boolValue(false))};
}

ElementStack ElementStack::fromJson(const Json& j) {
    sprig::requireObject(j, "ElementStack");
    return {kStackTypeNames.read(j, "type"),
            kMainAlignmentNames.read(j, "wrapAlignment"),
            kMainAlignmentNames.read(j, "mainAlignment"),
            kCrossAlignmentNames.read(j, "crossAlignment"),
            ElementGap::fromJson(sprig::readObject(j, "gap")),
            sprig::readBool(j, "wrap"),
            sprig::readBool(j, "scrollable"),
            sprig::readBool(j, "vertical"),
            kScrollTypeNames.read(j, "scrollType"),
            ElementSafeArea::fromJson(sprig::readObject(j, "safeArea"))};
}

Json ElementStack::toJson() const {
    // The 10 equals the number of keys written below.
    sprig::ObjectWriter j(10);
    j["type"] = kStackTypeNames.toJson(type);
    j["wrapAlignment"] = kMainAlignmentNames.toJson(wrapAlignment);
    j["mainAlignment"] = kMainAlignmentNames.toJson(mainAlignment);
    j["crossAlignment"] = kCrossAlignmentNames.toJson(crossAlignment);
    j["gap"] = gap.toJson();
    j["wrap"] = wrap;
    j["scrollable"] = scrollable;
    j["vertical"] = vertical;
    j["scrollType"] = kScrollTypeNames.toJson(scrollType);
    j["safeArea"] = safeArea.toJson();
    return j;
}

// A new setting that can refer to other data needs its own row here, or its references go
// unreported.
std::vector<Usage> ElementStack::usages(const Layout& layout, const Element& element) const {
    return toUsages({{"Safe Area", safeArea.usages(layout)}, {"Gap", gap.usages(layout)}}, element);
}

}  // namespace keystone
