/*
 * Turns a condition to and from JSON and collects the ids it uses. A condition is a tree whose
 * leaves compare two units, and the methods here call themselves on nested conditions, so one call
 * on the root covers the whole tree. The runtimeType string written by toJson is what fromJson
 * picks the alternative by, so the two have to change together.
 */
#include "keystone/elements/conditional.hpp"

namespace keystone {

using sprig::Json;

Json Conditional::toJson() const {
    // Five is the key count of the largest form, basic; the and and or forms write three keys, the
    // not form two.
    sprig::ObjectWriter j(5);
    if (const auto* b = std::get_if<BasicConditional>(&variant())) {
        j["conditionalType"] = kConditionalTypeNames.toJson(b->conditionalType);
        j["type"] = b->type.toJson();
        // The namespace is spelled out because the member toJson hides the free function here.
        j["value1"] = keystone::toJson(b->value1);
        j["value2"] = keystone::toJson(b->value2);
        j["runtimeType"] = "basic";
    } else if (const auto* a = std::get_if<AndConditional>(&variant())) {
        j["condition1"] = a->condition1->toJson();
        j["condition2"] = a->condition2->toJson();
        j["runtimeType"] = "and";
    } else if (const auto* o = std::get_if<OrConditional>(&variant())) {
        j["condition1"] = o->condition1->toJson();
        j["condition2"] = o->condition2->toJson();
        j["runtimeType"] = "or";
    } else if (const auto* n = std::get_if<NotConditional>(&variant())) {
        j["condition"] = n->condition->toJson();
        j["runtimeType"] = "not";
    }
    return j;
}

Conditional Conditional::fromJson(const Json& json, int depth) {
    sprig::DepthGuard guard(depth);
    std::string rt = sprig::readDiscriminator(json);
    // Passes on guard.depth rather than depth, so the depth carries through conditions, type and
    // units alike.
    auto nested = [&](const char* key) { return Box<Conditional>(fromJson(sprig::readObject(json, key), guard.depth)); };
    // Braces evaluate left to right, so with several faulty fields the first in this order is the
    // one reported.
    if (rt == "basic")
        return BasicConditional{kConditionalTypeNames.read(json, "conditionalType"),
                                TypeDetails::fromJson(sprig::readObject(json, "type"), guard.depth),
                                UnitConverter::fromJson(sprig::readObject(json, "value1"), guard.depth),
                                UnitConverter::fromJson(sprig::readObject(json, "value2"), guard.depth)};
    if (rt == "and") {
        auto c1 = nested("condition1");
        return AndConditional{std::move(c1), nested("condition2")};
    }
    if (rt == "or") {
        auto c1 = nested("condition1");
        return OrConditional{std::move(c1), nested("condition2")};
    }
    if (rt == "not") return NotConditional{nested("condition")};
    // Has to throw, as no value is returned for an unknown name.
    sprig::throwUnionError(rt);
}

IdSet Conditional::usages(const Layout& layout) const {
    IdSet ids;
    if (const auto* b = std::get_if<BasicConditional>(&variant())) {
        ids = b->type.usages();
        addIds(ids, b->value1.usages(layout));
        addIds(ids, b->value2.usages(layout));
    } else if (const auto* a = std::get_if<AndConditional>(&variant())) {
        // Starts from the first side's ids and adds the second's; neither side is skipped, since
        // nothing is evaluated here.
        ids = a->condition1->usages(layout);
        addIds(ids, a->condition2->usages(layout));
    } else if (const auto* o = std::get_if<OrConditional>(&variant())) {
        ids = o->condition1->usages(layout);
        addIds(ids, o->condition2->usages(layout));
    } else if (const auto* n = std::get_if<NotConditional>(&variant())) {
        ids = n->condition->usages(layout);
    }
    return ids;
}

}  // namespace keystone
