#pragma once
// The application's local store "atrium": the signed-in user's projects, their
// members and users, every layout's content, the workspace preferences and
// tabs. It caches the server: a file of another schema version is made anew.
// A handle: copies share the one database, its worker thread and connection.

#include "atrium/store/table_manager.hpp"

#include "sprig/result.hpp"
#include "store/store.hpp"

#include <qcoro/qcorotask.h>

#include <memory>

namespace atrium {

class AtriumDatabase {
public:
    static constexpr int schemaVersion = kAtriumSchemaVersion;

    // "atrium.sqlite" in the documents directory (FRAMEWRIGHT_DATA_DIR in
    // tests); the file opens with the first statement.
    static AtriumDatabase open();
    explicit AtriumDatabase(std::shared_ptr<store::Database> db) : db_(std::move(db)) {}

    const TPreferencesTable& tPreferences() const { return atriumTables().tPreferences; }
    const TTabTable& tTab() const { return atriumTables().tTab; }
    const UsersTable& users() const { return atriumTables().users; }
    const ProjectsTable& projects() const { return atriumTables().projects; }
    const MembersTable& members() const { return atriumTables().members; }
    const LayoutsTable& layouts() const { return atriumTables().layouts; }
    const FoldersTable& folders() const { return atriumTables().folders; }
    const PagesTable& pages() const { return atriumTables().pages; }
    const ComponentsTable& components() const { return atriumTables().components; }
    const ElementsTable& elements() const { return atriumTables().elements; }
    const StructuresTable& structures() const { return atriumTables().structures; }
    const ApiGroupsTable& apiGroups() const { return atriumTables().apiGroups; }
    const ApisTable& apis() const { return atriumTables().apis; }
    const AssetsTable& assets() const { return atriumTables().assets; }

    AtriumDatabaseManager managers() const { return AtriumDatabaseManager(db_); }

    // Empties users and projects; the cascades take the members, the layouts and
    // all their content. Preferences and tabs stay.
    QCoro::Task<sprig::Result<void>> deleteData() const;

    // One transaction, all or nothing. Foreign keys are checked at commit, so
    // records that refer to each other (sub-pages, sub-folders, child elements)
    // may come in whatever order the server lists them.
    QCoro::Task<sprig::Result<void>> batch(store::Batch batch) const;

    store::Database& database() const { return *db_; }
    const std::shared_ptr<store::Database>& shared() const { return db_; }

private:
    std::shared_ptr<store::Database> db_;
};

}  // namespace atrium
