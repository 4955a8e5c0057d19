/*
 * Routes each operation on an element's kind-specific properties to the record of that kind. Where
 * the kind is known only at run time, as a name or an ElementType, a table of function pointers
 * indexed by kind builds the right alternative; where a value already exists, std::visit finds its
 * record. Both rest on the variant index being equal to the ElementType value.
 */
#include "keystone/elements/core_properties.hpp"

#include <array>
#include <utility>

namespace keystone {

using sprig::Json;

namespace {

using Reader = CoreElementProperties (*)(const Json&);
using Maker = CoreElementProperties (*)();

template <std::size_t I>
CoreElementProperties readKind(const Json& j) {
    using Variant = std::variant_alternative_t<I, CoreElementProperties>;
    return Variant{Variant::Record::fromJson(j)};
}

template <std::size_t I>
CoreElementProperties makeKind() {
    using Variant = std::variant_alternative_t<I, CoreElementProperties>;
    return Variant{Variant::Record::empty()};
}

// Expands the indices 0, 1, 2 and so on into the addresses of readKind<0>, readKind<1>,
// readKind<2>, so entry i builds alternative i.
template <std::size_t... I>
constexpr std::array<Reader, sizeof...(I)> readers(std::index_sequence<I...>) {
    return {&readKind<I>...};
}

template <std::size_t... I>
constexpr std::array<Maker, sizeof...(I)> makers(std::index_sequence<I...>) {
    return {&makeKind<I>...};
}

constexpr auto kKinds = std::make_index_sequence<std::variant_size_v<CoreElementProperties>>();
constexpr auto kReaders = readers(kKinds);
constexpr auto kMakers = makers(kKinds);

// Keeps the name search below within kReaders. It compares counts only, so the order has to be
// kept by hand.
static_assert(kReaders.size() == kElementTypeNames.names.size());

}  // namespace

Json toJson(const CoreElementProperties& core) {
    sprig::ObjectWriter j(2);
    j["properties"] = std::visit([](const auto& v) { return v.record().toJson(); }, core);
    // Taken from the variant index, so the name written follows the record actually held.
    j["runtimeType"] = toName(kindOf(core));
    return j;
}

CoreElementProperties coreElementPropertiesFromJson(const Json& j) {
    const std::string type = sprig::readDiscriminator(j);
    // A name matched at i = 2 calls kReaders[2], which builds the list view alternative. The
    // properties are looked up only after a match, so an unknown kind is reported first.
    for (std::size_t i = 0; i < kElementTypeNames.names.size(); ++i)
        if (kElementTypeNames.names[i] == type) return kReaders[i](sprig::readObject(j, "properties"));
    sprig::throwUnionError(type);
}

CoreElementProperties emptyCoreProperties(ElementType type) { return kMakers[static_cast<std::size_t>(type)](); }

std::vector<Usage> usages(const CoreElementProperties& core, const Layout& layout, const Element& element) {
    return std::visit([&](const auto& v) { return v.record().usages(layout, element); }, core);
}

std::vector<VarData> variables(const CoreElementProperties& core, const Layout& layout, const ElementTree& node) {
    return std::visit([&](const auto& v) { return v.record().variables(layout, node); }, core);
}

CoreElementProperties replaceElementId(const CoreElementProperties& core, std::string_view id) {
    return std::visit(
        [&](const auto& v) -> CoreElementProperties {
            // Copies the handle, then puts a new record in the copy; the record that core shares
            // stays as it was. The lambda names its return type because std::visit needs the same
            // one from every alternative.
            auto out = v;
            out.properties = v.record().replaceElementId(id);
            return out;
        },
        core);
}

CoreElementProperties addChild(const CoreElementProperties& core, const std::string& childId,
                               const std::string& elementId, const UiState& uiState) {
    return std::visit(
        [&](const auto& v) -> CoreElementProperties {
            auto out = v;
            out.properties = v.record().addChild(childId, elementId, uiState);
            return out;
        },
        core);
}

}  // namespace keystone
