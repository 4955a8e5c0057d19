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

namespace {

// One index per foreign-key column, in table and column order. A delete looks
// up the rows that refer to each deleted row (to cascade, set null or refuse
// it); without an index every look-up scans the child table, and clearing a
// project of 10,000 elements took minutes. The tables stay as declared.
std::vector<std::string> foreignKeyIndexes() {
    std::vector<std::string> out;
    for (const store::TableBase* table : allSchemaEntities())
        for (const store::ColumnInfo& column : table->columns())
            if (column.references)
                out.push_back("CREATE INDEX IF NOT EXISTS \"idx_" + table->name() + "_" + column.name + "\" ON \"" +
                              table->name() + "\" (\"" + column.name + "\");");
    return out;
}

}  // namespace

store::Schema atriumSchema() {
    return store::Schema{"atrium", kAtriumSchemaVersion, allSchemaEntities(), foreignKeyIndexes()};
}

}  // namespace atrium
