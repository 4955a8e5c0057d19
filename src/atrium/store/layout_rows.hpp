#pragma once
// Between the layout content models and their stored rows: plain field-by-field
// copies. `toRow` gives the insert record with every column present, NULLs
// included, so an upsert of it replaces the stored row whole; `toObject` reads
// the model back. What a record holds beyond its own row (an API group's APIs)
// is stored as rows of its own.

#include "atrium/store/tables.hpp"

#include <vector>

namespace atrium {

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
