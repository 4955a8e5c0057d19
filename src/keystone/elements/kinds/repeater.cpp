#include "keystone/elements/kinds/repeater.hpp"

#include "keystone/elements/element.hpp"

namespace keystone {

std::optional<std::vector<Unit>> repeaterItems(const Unit& list, const Layout& layout, const Scope& scope) {
    // A binding that gives a value of another kind shows no list: the tree of
    // the whole page is built through here and must not fail on one element.
    try {
        return list.getList(layout, scope);
    } catch (const TypeMismatchError&) {
        return std::nullopt;
    }
}

Scope itemVariables(const Element& element, const std::string& varName, const TypeDetails& type, std::int64_t index,
                    std::optional<Value> value) {
    Scope out;
    out.reserve(2);
    out.push_back(VarData::element(Variable{"index_" + element.id, varName + " Index",
                                            "The index of the item in the list of " + element.name,
                                            TypeDetails::empty(ValueType::integer), Value{IntegerValue{index}}}));
    out.push_back(VarData::element(Variable{"value_" + element.id, varName,
                                            "The value of the item in the list of " + element.name, type,
                                            std::move(value)}));
    return out;
}

Scope repeaterVariables(const Element& element, const std::string& varName, const TypeDetails& type, const Unit& list,
                        const Layout& layout, const Scope& scope) {
    const auto items = repeaterItems(list, layout, scope);
    if (!items) return {};
    std::optional<Value> first;
    if (!items->empty()) first = items->front().getValue(layout, scope);
    return itemVariables(element, varName, type, 0, std::move(first));
}

}  // namespace keystone
