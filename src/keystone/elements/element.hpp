#pragma once
// One stored element of a layout: a node of a page's or component's design,
// kept in the layout's flat element list and linked to its parent by id.

#include "keystone/elements/element_properties.hpp"
#include "keystone/values/shared_text.hpp"

#include <optional>
#include <string>
#include <vector>

namespace keystone {

struct ProjectDataSaveAction;
struct ProjectDataDeleteAction;

struct Element {
    // What building a tree and rendering read comes first, so it shares as few
    // cache lines as it can: those walks touch every element of a page. The
    // texts that many elements repeat are shared ones, a word each.
    std::string id;
    OptionalText elementId;  // the parent element; none for a root
    SharedText usageId;      // the page or component that owns the element
    std::vector<std::string> children;
    ElementProperties properties;
    ElementType type = ElementType::container;
    std::string name;
    SharedText layoutId;
    OptionalText componentId;

    static Element fromJson(const sprig::Json& j);
    sprig::Json toJson() const;

    // The project-data steps that save and delete this record; both carry all of it.
    ProjectDataSaveAction save() const;
    ProjectDataDeleteAction delete_() const;

    // A copy that no longer holds the child `id`: out of `children` and out of
    // every child slot of the kind's record.
    Element replaceElementId(std::string_view id) const;
    // A copy that knows the newly inserted child `childId`: appended to
    // `children`, and the kind's record adapted.
    Element addChild(const std::string& childId, const UiState& uiState) const;

    // "Component" when the element shows one, then those of its properties.
    std::vector<Usage> usages(const Layout& layout) const;
    // The scope entries the element adds for its children.
    std::vector<VarData> variables(const Layout& layout, const ElementTree& node) const;

    bool operator==(const Element&) const = default;
};

}  // namespace keystone
