#include "atrium/store/tables.hpp"

namespace atrium {

const AtriumTables& atriumTables() {
    static const AtriumTables tables;
    return tables;
}

std::vector<const store::TableBase*> allSchemaEntities() {
    const AtriumTables& t = atriumTables();
    return {&t.tPreferences, &t.tTab,       &t.users,      &t.projects,  &t.members,
            &t.layouts,      &t.folders,    &t.pages,      &t.components, &t.elements,
            &t.structures,   &t.apiGroups,  &t.apis,       &t.assets};
}

store::Schema atriumSchema() { return store::Schema{"atrium", kAtriumSchemaVersion, allSchemaEntities()}; }

}  // namespace atrium
