/*
 * Turns each editing operation into two lists of steps, one to do it and one to undo it, and saves
 * nothing itself. Most builders copy the record, change the copy, and put the save of the copy
 * among the actions and the save of the untouched record in the undo. The undo therefore restores
 * the record as it was passed in, so a caller has to pass the current one. insertRefusal has to be
 * asked before insertElement, which places the child without checking.
 */
#include "atrium/editor/editor_edits.hpp"

#include "keystone/layout/layout.hpp"
#include "keystone/layout/layout_element.hpp"
#include "sprig/text/recase.hpp"

#include <algorithm>

namespace atrium {

using keystone::Element;
using keystone::PageOrComponent;
using keystone::ProjectDataAction;
using keystone::ProjectDataTransaction;

namespace {

ProjectDataAction saveOf(const PageOrComponent& item) {
    if (const auto* page = item.page()) return page->save();
    return item.component()->save();
}

// The item with its properties changed by `change` (given the parameters and the state variables).
template <typename Change>
ProjectDataTransaction changeItem(const PageOrComponent& item, Change change) {
    // The change goes to a copy, so `item` still holds the old values for the undo step. The visit
    // lets one generic `change` serve pages and components.
    PageOrComponent next = item;
    std::visit([&](auto& owner) { change(owner.properties.parameters, owner.properties.variables); },
               static_cast<std::variant<keystone::Page, keystone::Component>&>(next));
    return ProjectDataTransaction{{saveOf(next)}, {saveOf(item)}};
}

template <typename T>
void put(std::vector<T>& list, const T& entry) {
    // An entry with the same id is overwritten where it stands, which keeps the list's order: a
    // new b put into [a, b, c] stays second, while d is appended.
    bool found = false;
    for (auto& e : list)
        if (e.id == entry.id) e = entry, found = true;
    if (!found) list.push_back(entry);
}

}  // namespace

const Element* findElement(const keystone::Layout& layout, std::string_view id) {
    auto it = std::ranges::find_if(layout.elements, [&](const Element& e) { return e.id == id; });
    return it == layout.elements.end() ? nullptr : &*it;
}

// Only the child's side of the link is set here, through `elementId`; the parent's list of
// children gets the id in insertElement.
Element newElement(const std::string& id, keystone::ElementType type, const std::string& layoutId,
                   const std::string& usageId, const std::optional<std::string>& parentId) {
    const auto size = keystone::ElementSize::fromSides(keystone::defaultWidth(type), keystone::defaultHeight(type));
    return Element{
        .id = id,
        .elementId = parentId,
        .usageId = usageId,
        .children = {},
        .properties = keystone::ElementProperties::empty(std::nullopt, size, type),
        .type = type,
        .name = sprig::StringRecase::titleCase(keystone::toName(type)),
        .layoutId = layoutId,
        .componentId = std::nullopt,
    };
}

ProjectDataTransaction insertElement(const Element& element, const Element* parent, const keystone::UiState& uiState) {
    ProjectDataTransaction t{{element.save()}, {element.delete_()}};
    if (parent) {
        t.actions.push_back(parent->addChild(element.id, uiState).save());
        t.undo.push_back(parent->save());
    }
    return t;
}

std::optional<std::string> insertRefusal(const Element* parent, bool hasRoot, const keystone::UiState& uiState) {
    if (!parent) {
        if (!hasRoot) return std::nullopt;
        return "A page has one root element: drop new elements inside an element that takes children.";
    }
    const auto* pageView = std::get_if<keystone::PageViewElementProperties>(&parent->properties.core);
    if (!pageView) return std::nullopt;
    // A new child the page view gives no place would be in no page. No id
    // holds a line break.
    const std::string probe = "\n";
    // Instead of repeating the placement rule, this runs addChild with the probe id and looks
    // whether the probe turned up in either kind of slot. The result is a separate element that is
    // never saved.
    const Element placed = parent->addChild(probe, uiState);
    const auto& p = std::get<keystone::PageViewElementProperties>(placed.properties.core).record();
    if (p.childId == probe || std::ranges::count(p.pageChild, std::optional(probe)) > 0) return std::nullopt;
    if (pageView->record().type) return "The page view repeats one element, and it has one already.";
    if (pageView->record().pageChild.empty()) return "The page view has no page: add a page first.";
    // The index counts from zero, so a shown index of 0 is reported as page 1.
    const std::size_t shown = keystone::shownPage(uiState, parent->id, pageView->record().pageChild.size());
    return "Page " + std::to_string(shown + 1) + " of the page view already holds an element: add a page for the new one.";
}

ProjectDataTransaction removeElement(const keystone::ElementTree& node, const Element* parent) {
    const std::vector<Element> subtree = node.elements();  // pre-order: parents first
    ProjectDataTransaction t;
    // For an element A with child B and grandchild C the list is A, B, C: the deletes run C, B, A
    // and the undo saves A, B, C.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) t.actions.push_back(it->delete_());
    for (const auto& e : subtree) t.undo.push_back(e.save());
    if (parent) {
        t.actions.push_back(parent->replaceElementId(node.element->id).save());
        t.undo.push_back(parent->save());
    }
    return t;
}

std::optional<ProjectDataTransaction> moveElement(const Element& parent, std::string_view id, bool later) {
    auto it = std::ranges::find(parent.children, id);
    if (it == parent.children.end()) return std::nullopt;
    const auto i = static_cast<std::size_t>(it - parent.children.begin());
    // In [a, b, c], c has i = 2 and cannot go later because 2 + 1 reaches the size; a has i = 0
    // and cannot go earlier. Without this check i - 1 would wrap round, since i is unsigned.
    if (later ? i + 1 >= parent.children.size() : i == 0) return std::nullopt;
    Element moved = parent;
    std::swap(moved.children[i], moved.children[later ? i + 1 : i - 1]);
    return ProjectDataTransaction{{moved.save()}, {parent.save()}};
}

ProjectDataTransaction editElement(const Element& element,
                                   const std::function<void(keystone::ElementProperties&)>& edit) {
    Element next = element;
    // `edit` runs on the copy before this function returns, so it may refer to the caller's
    // locals.
    edit(next.properties);
    return ProjectDataTransaction{{next.save()}, {element.save()}};
}

ProjectDataTransaction deletePageSteps(const keystone::Layout& layout, const std::string& pageId) {
    ProjectDataTransaction t = keystone::deletePage(layout, pageId);
    const keystone::Page* page = layout.findPage(pageId);
    const keystone::Page* parent = page && page->pageId ? layout.findPage(*page->pageId) : nullptr;
    // The parent is saved only when its own list names the page. An unknown page id leaves `page`
    // and so `parent` null, and adds no step here.
    if (parent && parent->properties.pages && std::ranges::count(*parent->properties.pages, pageId) > 0) {
        keystone::Page shell = *parent;
        std::erase(*shell.properties.pages, pageId);
        t.actions.push_back(shell.save());
        t.undo.push_back(parent->save());
    }
    return t;
}

ProjectDataTransaction putVariable(const PageOrComponent& item, const keystone::StateVariable& variable) {
    return changeItem(item, [&](auto&, auto& variables) { put(variables, variable); });
}

ProjectDataTransaction putParameter(const PageOrComponent& item, const keystone::Variable& parameter) {
    return changeItem(item, [&](auto& parameters, auto&) { put(parameters, parameter); });
}

ProjectDataTransaction dropVariable(const PageOrComponent& item, std::string_view id) {
    // The id does not tell which list it belongs to, so both are swept. With no match the
    // transaction still saves the item, unchanged.
    return changeItem(item, [&](auto& parameters, auto& variables) {
        std::erase_if(parameters, [&](const auto& p) { return p.id == id; });
        std::erase_if(variables, [&](const auto& v) { return v.id == id; });
    });
}

}  // namespace atrium
