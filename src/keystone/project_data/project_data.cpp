/*
 * Builds the save and delete steps that change a project's content, converts them to and from
 * JSON, and assembles the transaction that deletes a page. A record is wrapped as a LayoutElement,
 * then in a ProjectDataLayout, then in a save or delete action. Page deletion first gathers the
 * pages and elements concerned, then lists a delete step and an undoing save step for each of
 * them. Readers of nested values pass on the depth held by their guard.
 */
#include "keystone/project_data/project_data.hpp"

#include "keystone/layout/read_errors.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace keystone {

using sprig::Json;

// ---- Project-data element -----------------------------------------------------------

const LayoutElement* ProjectDataElement::layoutElement() const {
    // Null stands for the none variant. Otherwise the pointer leads into this element, so it must
    // not outlive it or be kept across an assignment to it.
    const auto* layout = std::get_if<ProjectDataLayout>(&variant());
    return layout ? &layout->data : nullptr;
}

Json ProjectDataElement::toJson() const {
    sprig::ObjectWriter j(2);
    // The none variant writes its type and no "data" key.
    if (const LayoutElement* element = layoutElement()) j["data"] = element->toJson();
    j["type"] = std::string(type());
    return j;
}

ProjectDataElement ProjectDataElement::fromJson(const Json& j, int depth) {
    const sprig::DepthGuard guard(depth);
    // Kind 0 returns before "data" is read, so a none record does not need that key.
    if (readUnionKind(j, "ProjectDataElement", "type", kProjectDataElementTypeNames) == 0)
        return ProjectDataElementNone{};
    return ProjectDataLayout{LayoutElement::fromJson(sprig::readObject(j, "data"), guard.depth)};
}

std::string ProjectDataElement::toString() const {
    if (const LayoutElement* element = layoutElement())
        return "ProjectDataElement.layout(data: " + element->toString() + ", type: layout)";
    return "ProjectDataElement.none(type: none)";
}

// ---- Steps --------------------------------------------------------------------------

ProjectDataAction ProjectDataAction::save(LayoutElement element) {
    return ProjectDataSaveAction{ProjectDataLayout{std::move(element)}};
}

// The trailing underscore is there because delete is a C++ keyword.
ProjectDataAction ProjectDataAction::delete_(LayoutElement element) {
    return ProjectDataDeleteAction{ProjectDataLayout{std::move(element)}};
}

// The lambda's return type has to be spelled out: a deduced one would return a copy, and the
// reference handed to the caller would dangle.
const ProjectDataElement& ProjectDataAction::data() const {
    return std::visit([](const auto& step) -> const ProjectDataElement& { return step.data; }, variant());
}

Json ProjectDataAction::toJson() const {
    sprig::ObjectWriter j(2);
    j["data"] = data().toJson();
    j["action"] = std::string(action());
    return j;
}

ProjectDataAction ProjectDataAction::fromJson(const Json& j, int depth) {
    const sprig::DepthGuard guard(depth);
    const std::size_t kind = readUnionKind(j, "ProjectDataAction", "action", kProjectDataActionNames);
    ProjectDataElement element = ProjectDataElement::fromJson(sprig::readObject(j, "data"), guard.depth);
    // Kind 0 means save and the remaining one delete, so the order of names in
    // kProjectDataActionNames matters here.
    if (kind == 0) return ProjectDataSaveAction{std::move(element)};
    return ProjectDataDeleteAction{std::move(element)};
}

std::string ProjectDataAction::toString() const {
    return "ProjectDataAction." + std::string(action()) + "(data: " + data().toString() +
           ", action: " + std::string(action()) + ")";
}

Json toJson(const std::vector<ProjectDataAction>& actions) {
    return sprig::writeList(actions, [](const ProjectDataAction& a) { return a.toJson(); });
}

std::vector<ProjectDataAction> projectDataActionsFromJson(const Json& array, int depth) {
    const sprig::DepthGuard guard(depth);
    // Every item starts from the array's own depth, so a long list does not count as deep nesting.
    return readItems<ProjectDataAction>(array, "", [&](const Json& item) {
        return ProjectDataAction::fromJson(item, guard.depth);
    });
}

// ---- Project data -------------------------------------------------------------------

Json ProjectData::toJson() const {
    sprig::ObjectWriter j(1);
    j["layouts"] = sprig::writeList(layouts, [](const Layout& l) { return l.toJson(); });
    return j;
}

ProjectData ProjectData::fromJson(const Json& j) {
    sprig::requireObject(j, "ProjectData");
    return {readItemsAt<Layout>(j, "layouts", [](const Json& v) { return Layout::fromJson(v); })};
}

// ---- Steps of each kind of content ---------------------------------------------------

namespace {

// The save methods below share this helper, which keeps the order of wrapping in one place.
template <typename Record>
ProjectDataSaveAction saveStep(const Record& record) {
    return ProjectDataSaveAction{ProjectDataLayout{LayoutElement{record}}};
}

template <typename Record>
ProjectDataDeleteAction deleteStep(const Record& record) {
    return ProjectDataDeleteAction{ProjectDataLayout{LayoutElement{record}}};
}

}  // namespace

// Layout and Component get a save step here but no delete step.
ProjectDataSaveAction Layout::save() const { return saveStep(*this); }
ProjectDataSaveAction Folder::save() const { return saveStep(*this); }
ProjectDataDeleteAction Folder::delete_() const { return deleteStep(*this); }
ProjectDataSaveAction Page::save() const { return saveStep(*this); }
ProjectDataDeleteAction Page::delete_() const { return deleteStep(*this); }
ProjectDataSaveAction Component::save() const { return saveStep(*this); }
ProjectDataSaveAction Element::save() const { return saveStep(*this); }
ProjectDataDeleteAction Element::delete_() const { return deleteStep(*this); }
ProjectDataSaveAction Structure::save() const { return saveStep(*this); }
ProjectDataDeleteAction Structure::delete_() const { return deleteStep(*this); }
ProjectDataSaveAction ApiGroup::save() const { return saveStep(*this); }
ProjectDataDeleteAction ApiGroup::delete_() const { return deleteStep(*this); }
ProjectDataSaveAction Api::save() const { return saveStep(*this); }
ProjectDataDeleteAction Api::delete_() const { return deleteStep(*this); }

// ---- Transactions ---------------------------------------------------------------------

ProjectDataTransaction deletePage(const Layout& layout, const std::string& pageId) {
    const Page* page = layout.findPage(pageId);
    // An unknown id gives an empty transaction, with nothing to do and nothing to undo.
    if (!page) return {};

    // The page and every page below it, parents before their children. A
    // page is taken once, so a loop of parent ids ends.
    std::vector<const Page*> pages{page};
    // The sets and the map hold views of ids stored in the layout, and the vectors hold pointers
    // into it, so the layout must stay unchanged until the steps are built.
    std::unordered_set<std::string_view> taken{page->id};
    for (std::size_t next = 0; next < pages.size(); ++next) {
        std::vector<const Page*> children;
        for (const Page& p : layout.pages)
            if (p.pageId == pages[next]->id && taken.insert(p.id).second) children.push_back(&p);
        // Children go right behind their parent, ahead of pages still waiting, which gives
        // depth-first order. With B and C below A, and D below B, the list grows from A to A, B, C
        // and then to A, B, D, C.
        pages.insert(pages.begin() + static_cast<std::ptrdiff_t>(next) + 1, children.begin(), children.end());
    }

    // Their elements, each after its parent: roots first (no parent among
    // them), then children in stored order. Elements caught in a loop of
    // parent ids are still taken, after the rest.
    std::vector<const Element*> owned;
    std::unordered_map<std::string_view, std::vector<const Element*>> byParent;
    std::unordered_set<std::string_view> ownedIds;
    for (const Element& e : layout.elements)
        if (taken.contains(e.usageId)) {
            owned.push_back(&e);
            ownedIds.insert(e.id);
        }
    std::vector<const Element*> elements;
    // Elements are told apart by address, not by id, so two that share an id are both kept.
    std::unordered_set<const Element*> placed;
    for (const Element* e : owned) {
        // An element whose parent lies outside the deleted pages counts as a root here.
        if (e->elementId && ownedIds.contains(*e->elementId)) byParent[*e->elementId].push_back(e);
        else if (placed.insert(e).second) elements.push_back(e);
    }
    // The list grows while it is walked, hence the index: push_back may move the storage and would
    // invalidate an iterator. If X (below R), R and Y (below X) are stored in that order, the
    // result is R, X, Y.
    for (std::size_t next = 0; next < elements.size(); ++next) {
        auto it = byParent.find(elements[next]->id);
        if (it == byParent.end()) continue;
        for (const Element* child : it->second)
            if (placed.insert(child).second) elements.push_back(child);
    }
    // Two elements that name each other as parent are not reached from a root, so they are added
    // here in stored order.
    for (const Element* e : owned)
        if (placed.insert(e).second) elements.push_back(e);

    ProjectDataTransaction t;
    // Undo saves pages before elements and, loops aside, parents before children, so a record
    // comes back after the one it refers to. The delete steps run exactly the other way: pages A,
    // B and elements R, X give undo A, B, R, X and actions X, R, B, A.
    for (const Page* p : pages) t.undo.push_back(p->save());
    for (const Element* e : elements) t.undo.push_back(e->save());
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) t.actions.push_back((*it)->delete_());
    for (auto it = pages.rbegin(); it != pages.rend(); ++it) t.actions.push_back((*it)->delete_());
    return t;
}

}  // namespace keystone
