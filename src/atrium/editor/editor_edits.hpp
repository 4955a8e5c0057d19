#pragma once
// The transactions of the editor's operations, built from the records as the
// store holds them: each changes only what the operation is about and comes
// with the steps that undo it.

#include "keystone/elements/element_tree.hpp"
#include "keystone/elements/ui_state.hpp"
#include "keystone/project_data/project_data.hpp"
#include "keystone/values/page_or_component.hpp"

#include <functional>
#include <optional>
#include <string>

namespace atrium {

// The element with this id in the layout's list, or null.
const keystone::Element* findElement(const keystone::Layout& layout, std::string_view id);

// A new element of `type` under the id `id`, owned by `usageId`: the kind's
// name in title case and its default size.
keystone::Element newElement(const std::string& id, keystone::ElementType type, const std::string& layoutId,
                             const std::string& usageId, const std::optional<std::string>& parentId);

// Saves `element` and, when given, `parent` with the new child appended (and
// placed in the slot of its kind that `uiState` shows, where that is empty).
keystone::ProjectDataTransaction insertElement(const keystone::Element& element, const keystone::Element* parent,
                                               const keystone::UiState& uiState);

// Why a new element may not go under `parent` (none: as a root): a second root
// of the open item, or a page view with no empty place that shows it (its page
// shown already holds an element, or it repeats one already). None when it may.
std::optional<std::string> insertRefusal(const keystone::Element* parent, bool hasRoot,
                                         const keystone::UiState& uiState);

// Deletes the node's element and every descendant explicitly (children before
// their parents: the server does not cascade), and saves `parent` without it.
// The undo saves them all back, parents first.
keystone::ProjectDataTransaction removeElement(const keystone::ElementTree& node, const keystone::Element* parent);

// Swaps the child `id` of `parent` with its next (`later`) or previous sibling;
// none at either end or when the parent does not list it.
std::optional<keystone::ProjectDataTransaction> moveElement(const keystone::Element& parent, std::string_view id,
                                                            bool later);

// Saves the element with `edit` applied to its properties.
keystone::ProjectDataTransaction editElement(const keystone::Element& element,
                                             const std::function<void(keystone::ElementProperties&)>& edit);

// Deletes the page, every page below it and all their elements, and takes the
// page out of its shell's child list; the undo puts everything back. Empty
// when the layout has no page with this id.
keystone::ProjectDataTransaction deletePageSteps(const keystone::Layout& layout, const std::string& pageId);

// Saves the page or component with the state variable put in place of the one
// with its id, or appended when it has none.
keystone::ProjectDataTransaction putVariable(const keystone::PageOrComponent& item,
                                             const keystone::StateVariable& variable);
// The same for a parameter.
keystone::ProjectDataTransaction putParameter(const keystone::PageOrComponent& item,
                                              const keystone::Variable& parameter);
// Saves the page or component without the parameters and state variables of this id.
keystone::ProjectDataTransaction dropVariable(const keystone::PageOrComponent& item, std::string_view id);

}  // namespace atrium
