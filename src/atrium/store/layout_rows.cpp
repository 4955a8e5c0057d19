/*
 * Pairs the layout content models with their rows through brace lists, which are filled by
 * position unless the fields are named. Model and row may order or name their fields differently,
 * and two neighbouring strings can trade places without a compile error, so a new field has to be
 * placed by the declaration of the target. toRow passes the filled record to the table's toInsert,
 * while toObject builds the model directly.
 */
#include "atrium/store/layout_rows.hpp"

namespace atrium {

namespace {
const AtriumTables& t() { return atriumTables(); }
}  // namespace

LayoutsCompanion toRow(const keystone::Layout& l) {
    return t().layouts.toInsert(
        DLayout{l.id, l.name, l.projectId, l.lastEditedById, l.properties, l.createdAt, l.updatedAt});
}

// The content is taken by value so that its lists can be moved into the layout; the row is const
// and its fields are copied. Designated initializers must keep the declared order of the model's
// fields.
keystone::Layout toObject(const DLayout& r, LayoutContent c) {
    return keystone::Layout{.id = r.id,
                            .name = r.name,
                            .projectId = r.project,
                            .lastEditedById = r.lastEditedBy,
                            .properties = r.properties,
                            .createdAt = r.createdAt,
                            .updatedAt = r.updatedAt,
                            .folders = std::move(c.folders),
                            .pages = std::move(c.pages),
                            .components = std::move(c.components),
                            .elements = std::move(c.elements),
                            .structures = std::move(c.structures),
                            .apiGroups = std::move(c.apiGroups),
                            .apis = std::move(c.apis),
                            .assets = std::move(c.assets)};
}

// The model's folderId, the parent, goes to the row's folder, ahead of the layout id.
FoldersCompanion toRow(const keystone::Folder& f) {
    return t().folders.toInsert(DFolder{f.id, f.name, f.folderId, f.layoutId, f.type});
}

keystone::Folder toObject(const DFolder& r) { return keystone::Folder{r.id, r.name, r.folder, r.layout, r.type}; }

// Here the layout id comes before the parent page's id, the reverse of the order used for folders.
PagesCompanion toRow(const keystone::Page& p) {
    return t().pages.toInsert(DPage{p.id, p.name, p.route, p.description, p.type, p.layoutId, p.pageId, p.properties});
}

keystone::Page toObject(const DPage& r) {
    return keystone::Page{r.id, r.name, r.route, r.description, r.type, r.layout, r.page, r.properties};
}

ComponentsCompanion toRow(const keystone::Component& c) {
    return t().components.toInsert(DComponent{c.id, c.name, c.description, c.folderId, c.layoutId, c.properties});
}

// The model takes the layout before the folder, whereas DComponent declares the folder first;
// copying the order of toRow would be wrong here.
keystone::Component toObject(const DComponent& r) {
    return keystone::Component{r.id, r.name, r.description, r.layout, r.folder, r.properties};
}

// The model's elementId becomes the row's parent. The list of children is stored in the same row,
// so both directions of the tree survive the round trip.
ElementsCompanion toRow(const keystone::Element& e) {
    return t().elements.toInsert(DElement{e.id, e.name, e.type, e.layoutId, e.elementId, e.usageId, e.componentId,
                                          e.children, e.properties});
}

// The fields are named because the model's order is far from the row's: the parent, usage and
// children come before the type and name.
keystone::Element toObject(const DElement& r) {
    return keystone::Element{.id = r.id,
                             .elementId = r.parent,
                             .usageId = r.usageId,
                             .children = r.children,
                             .properties = r.properties,
                             .type = r.type,
                             .name = r.name,
                             .layoutId = r.layout,
                             .componentId = r.component};
}

StructuresCompanion toRow(const keystone::Structure& s) {
    return t().structures.toInsert(
        DStructure{s.id, s.name, s.description, s.type, s.folderId, s.layoutId, s.properties});
}

keystone::Structure toObject(const DStructure& r) {
    return keystone::Structure{r.id, r.name, r.description, r.type, r.folder, r.layout, r.properties};
}

ApiGroupsCompanion toRow(const keystone::ApiGroup& g) {
    return t().apiGroups.toInsert(DApiGroup{g.id, g.name, g.description, g.layoutId, g.properties});
}

// The row knows nothing of its APIs, so the caller must gather them first; the list is then moved
// in.
keystone::ApiGroup toObject(const DApiGroup& r, std::vector<keystone::Api> apis) {
    return keystone::ApiGroup{r.id, r.name, r.description, r.layout, r.properties, std::move(apis)};
}

// The group's id comes before the layout's, and a missing group is stored as NULL.
ApisCompanion toRow(const keystone::Api& a) {
    return t().apis.toInsert(DApi{a.id, a.name, a.description, a.url, a.method, a.apiGroupId, a.layoutId, a.properties});
}

keystone::Api toObject(const DApi& r) {
    return keystone::Api{r.id, r.name, r.description, r.url, r.method, r.apiGroup, r.layout, r.properties};
}

AssetsCompanion toRow(const keystone::Asset& a) {
    return t().assets.toInsert(DAsset{a.id, a.name, a.path, a.type, a.layoutId});
}

keystone::Asset toObject(const DAsset& r) { return keystone::Asset{r.id, r.name, r.path, r.type, r.layout}; }

}  // namespace atrium
