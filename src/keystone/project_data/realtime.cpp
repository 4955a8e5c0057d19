/*
 * Converts realtime messages to JSON, back from it, and to readable text, choosing the shape by
 * the variant alternative held. Writing adds a "type" name taken from the alternative's index, and
 * reading turns that name back into the index.
 */
#include "keystone/project_data/realtime.hpp"

#include "keystone/layout/read_errors.hpp"

namespace keystone {

using sprig::Json;

Json ProjectRealtime::toJson() const {
    sprig::ObjectWriter j(5);
    if (const auto* s = selection()) {
        j["layoutId"] = s->layoutId;
        j["pageOrComponentId"] = s->pageOrComponentId;
        j["elementId"] = sprig::writeOpt(s->elementId);
    } else {
        j["transactions"] = keystone::toJson(transaction()->transactions);
    }
    j["type"] = std::string(type());
    return j;
}

ProjectRealtime ProjectRealtime::fromJson(const Json& j) {
    // Index 0 is "selection", so every other accepted kind is read as a list of steps. The name
    // table and the variant alternatives must therefore keep the same order.
    if (readUnionKind(j, "ProjectRealtime", "type", kProjectRealtimeTypeNames) == 0)
        return ProjectRealtimeSelection{sprig::readString(j, "layoutId"), sprig::readString(j, "pageOrComponentId"),
                                        sprig::readOptString(j, "elementId")};
    const Json& steps = sprig::readArray(j, "transactions");
    return ProjectRealtimeTransaction{readItems<ProjectDataAction>(
        steps, "transactions", [](const Json& item) { return ProjectDataAction::fromJson(item, 1); })};
}

std::string ProjectRealtime::toString() const {
    if (const auto* s = selection())
        return "ProjectRealtime.selection(layoutId: " + s->layoutId + ", pageOrComponentId: " + s->pageOrComponentId +
               ", elementId: " + s->elementId.value_or("null") + ", type: selection)";
    std::string steps;
    // The separator is chosen before the step is appended, so the first one gets none.
    for (const auto& a : transaction()->transactions) steps += (steps.empty() ? "" : ", ") + a.toString();
    return "ProjectRealtime.transactions(transactions: [" + steps + "], type: transactions)";
}

}  // namespace keystone
