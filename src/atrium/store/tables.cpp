#include "atrium/store/tables.hpp"

namespace atrium {

sprig::Json JsonObjectCodec::fromSql(const store::SqlValue& v) {
    const auto* text = std::get_if<std::string>(&v);
    if (!text) throw store::DecodeError("expected JSON text, found " + store::sqlValueText(v));
    sprig::Json json = sprig::Json::parse(*text, nullptr, false);
    if (!json.is_object()) throw store::DecodeError("expected a JSON object");
    return json;
}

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
