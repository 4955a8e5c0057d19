#pragma once
// Between the layout content models and their stored rows: plain field-by-field
// copies. `toRow` gives the insert record with every column present, NULLs
// included, so an upsert of it replaces the stored row whole; `toObject` reads
// the model back. What a record holds beyond its own row (an API group's APIs)
// is stored as rows of its own.

#include "atrium/store/tables.hpp"

#include <vector>

namespace atrium {

// The layout's own row: its content lists have no column.
LayoutsCompanion toRow(const keystone::Layout& layout);

// What a layout holds beyond its row, gathered from the content tables.
struct LayoutContent {
    std::vector<keystone::ApiGroup> apiGroups;
    std::vector<keystone::Api> apis;  // of no group
    std::vector<keystone::Asset> assets;
    std::vector<keystone::Component> components;
    std::vector<keystone::Element> elements;
    std::vector<keystone::Folder> folders;
    std::vector<keystone::Page> pages;
    std::vector<keystone::Structure> structures;
};
// The layout with the lists as given: not filtered by layout, not reordered.
keystone::Layout toObject(const DLayout& row, LayoutContent content);

FoldersCompanion toRow(const keystone::Folder& folder);
keystone::Folder toObject(const DFolder& row);

PagesCompanion toRow(const keystone::Page& page);
keystone::Page toObject(const DPage& row);

ComponentsCompanion toRow(const keystone::Component& component);
keystone::Component toObject(const DComponent& row);

ElementsCompanion toRow(const keystone::Element& element);
keystone::Element toObject(const DElement& row);

StructuresCompanion toRow(const keystone::Structure& structure);
keystone::Structure toObject(const DStructure& row);

// The group's row alone; its APIs are rows of their own.
ApiGroupsCompanion toRow(const keystone::ApiGroup& group);
// The group with `apis` as given, in that order.
keystone::ApiGroup toObject(const DApiGroup& row, std::vector<keystone::Api> apis);

ApisCompanion toRow(const keystone::Api& api);
keystone::Api toObject(const DApi& row);

AssetsCompanion toRow(const keystone::Asset& asset);
keystone::Asset toObject(const DAsset& row);

}  // namespace atrium
