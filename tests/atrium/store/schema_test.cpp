// The schema as the file holds it, the opening rules and the foreign keys.
#include "atrium_fixture.hpp"

#include <SQLiteCpp/Database.h>

#include <QFile>

using namespace atriumtest;

namespace {

const std::vector<std::pair<std::string, std::string>> kTables{
    {"preferences",
     R"(CREATE TABLE "preferences" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "theme" TEXT NOT NULL, )"
     R"("projectId" TEXT NULL, "tabs" TEXT NOT NULL))"},
    {"tabs",
     R"(CREATE TABLE "tabs" ("id" TEXT NOT NULL, "tabType" TEXT NOT NULL, "tabName" TEXT NOT NULL, )"
     R"("path" TEXT NOT NULL, "selected" INTEGER NOT NULL CHECK ("selected" IN (0, 1)), PRIMARY KEY ("id")))"},
    {"users",
     R"(CREATE TABLE "users" ("id" TEXT NOT NULL, "firstName" TEXT NULL, "lastName" TEXT NULL, )"
     R"("email" TEXT NOT NULL, "emailVerified" INTEGER NOT NULL CHECK ("emailVerified" IN (0, 1)), )"
     R"("image" TEXT NULL, "createdAt" TEXT NOT NULL, "updatedAt" TEXT NOT NULL, )"
     R"("twoFactorEnabled" INTEGER NOT NULL CHECK ("twoFactorEnabled" IN (0, 1)), "role" TEXT NOT NULL, )"
     R"("banned" INTEGER NOT NULL CHECK ("banned" IN (0, 1)), "banReason" TEXT NULL, "banExpires" TEXT NULL, )"
     R"(PRIMARY KEY ("id")))"},
    {"projects",
     R"(CREATE TABLE "projects" ("id" TEXT NOT NULL, "name" TEXT NOT NULL, "createdAt" TEXT NOT NULL, )"
     R"("updatedAt" TEXT NOT NULL, "image" TEXT NULL, "lastEditedById" TEXT NULL, PRIMARY KEY ("id")))"},
    {"members",
     R"(CREATE TABLE "members" ("id" TEXT NOT NULL, "email" TEXT NOT NULL, "invitedById" TEXT NULL, )"
     R"("user" TEXT NULL REFERENCES users (id) ON DELETE CASCADE, )"
     R"("project" TEXT NOT NULL REFERENCES projects (id) ON DELETE CASCADE, "role" TEXT NOT NULL, )"
     R"("createdAt" TEXT NOT NULL, "updatedAt" TEXT NOT NULL, PRIMARY KEY ("id")))"},
    {"layouts",
     R"(CREATE TABLE "layouts" ("id" TEXT NOT NULL, "name" TEXT NOT NULL, )"
     R"("project" TEXT NOT NULL REFERENCES projects (id) ON DELETE CASCADE, )"
     R"("lastEditedBy" TEXT NULL REFERENCES members (id) ON DELETE SET NULL, "properties" TEXT NOT NULL, )"
     R"("createdAt" TEXT NOT NULL, "updatedAt" TEXT NOT NULL, PRIMARY KEY ("id")))"},
    {"folders",
     R"(CREATE TABLE "folders" ("id" TEXT NOT NULL, "name" TEXT NOT NULL, )"
     R"("folder" TEXT NULL REFERENCES folders (id), )"
     R"("layout" TEXT NOT NULL REFERENCES layouts (id) ON DELETE CASCADE, "type" TEXT NOT NULL, PRIMARY KEY ("id")))"},
    {"pages",
     R"(CREATE TABLE "pages" ("id" TEXT NOT NULL, "name" TEXT NOT NULL, "route" TEXT NOT NULL, )"
     R"("description" TEXT NULL, "type" TEXT NOT NULL, )"
     R"("layout" TEXT NOT NULL REFERENCES layouts (id) ON DELETE CASCADE, )"
     R"("page" TEXT NULL REFERENCES pages (id) ON DELETE CASCADE, "properties" TEXT NOT NULL, PRIMARY KEY ("id")))"},
    {"components",
     R"(CREATE TABLE "components" ("id" TEXT NOT NULL, "name" TEXT NOT NULL, "description" TEXT NULL, )"
     R"("folder" TEXT NULL REFERENCES folders (id), )"
     R"("layout" TEXT NOT NULL REFERENCES layouts (id) ON DELETE CASCADE, "properties" TEXT NOT NULL, )"
     R"(PRIMARY KEY ("id")))"},
    {"elements",
     R"(CREATE TABLE "elements" ("id" TEXT NOT NULL, "name" TEXT NOT NULL, "type" TEXT NOT NULL, )"
     R"("layout" TEXT NOT NULL REFERENCES layouts (id) ON DELETE CASCADE, )"
     R"("parent" TEXT NULL REFERENCES elements (id) ON DELETE CASCADE, "usageId" TEXT NOT NULL, )"
     R"("component" TEXT NULL REFERENCES components (id) ON DELETE CASCADE, "children" TEXT NOT NULL, )"
     R"("properties" TEXT NOT NULL, PRIMARY KEY ("id")))"},
    {"structures",
     R"(CREATE TABLE "structures" ("id" TEXT NOT NULL, "name" TEXT NOT NULL, "description" TEXT NULL, )"
     R"("type" TEXT NOT NULL, "folder" TEXT NULL REFERENCES folders (id), )"
     R"("layout" TEXT NOT NULL REFERENCES layouts (id) ON DELETE CASCADE, "properties" TEXT NOT NULL, )"
     R"(PRIMARY KEY ("id")))"},
    {"api_groups",
     R"(CREATE TABLE "api_groups" ("id" TEXT NOT NULL, "name" TEXT NOT NULL, "description" TEXT NULL, )"
     R"("layout" TEXT NOT NULL REFERENCES layouts (id) ON DELETE CASCADE, "properties" TEXT NOT NULL, )"
     R"(PRIMARY KEY ("id")))"},
    {"apis",
     R"(CREATE TABLE "apis" ("id" TEXT NOT NULL, "name" TEXT NOT NULL, "description" TEXT NULL, )"
     R"("url" TEXT NOT NULL, "method" TEXT NOT NULL, )"
     R"("apiGroup" TEXT NULL REFERENCES api_groups (id) ON DELETE CASCADE, )"
     R"("layout" TEXT NOT NULL REFERENCES layouts (id) ON DELETE CASCADE, "properties" TEXT NOT NULL, )"
     R"(PRIMARY KEY ("id")))"},
    {"assets",
     R"(CREATE TABLE "assets" ("id" TEXT NOT NULL, "name" TEXT NOT NULL, "path" TEXT NOT NULL, )"
     R"("type" TEXT NOT NULL, "layout" TEXT NOT NULL REFERENCES layouts (id) ON DELETE CASCADE, PRIMARY KEY ("id")))"},
};

// table, column, referenced table, on delete; in table and column order.
using ForeignKey = std::tuple<std::string, std::string, std::string, std::string>;
const std::vector<ForeignKey> kForeignKeys{
    {"members", "user", "users", "CASCADE"},          {"members", "project", "projects", "CASCADE"},
    {"layouts", "project", "projects", "CASCADE"},    {"layouts", "lastEditedBy", "members", "SET NULL"},
    {"folders", "folder", "folders", "NO ACTION"},    {"folders", "layout", "layouts", "CASCADE"},
    {"pages", "layout", "layouts", "CASCADE"},        {"pages", "page", "pages", "CASCADE"},
    {"components", "folder", "folders", "NO ACTION"}, {"components", "layout", "layouts", "CASCADE"},
    {"elements", "layout", "layouts", "CASCADE"},     {"elements", "parent", "elements", "CASCADE"},
    {"elements", "component", "components", "CASCADE"},
    {"structures", "folder", "folders", "NO ACTION"}, {"structures", "layout", "layouts", "CASCADE"},
    {"api_groups", "layout", "layouts", "CASCADE"},   {"apis", "apiGroup", "api_groups", "CASCADE"},
    {"apis", "layout", "layouts", "CASCADE"},         {"assets", "layout", "layouts", "CASCADE"},
};

// Each foreign-key column has an index, so that a delete finds the rows that
// refer to the deleted one without scanning their table.
std::vector<std::pair<std::string, std::string>> expectedIndexes() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [table, column, referenced, onDelete] : kForeignKeys) {
        const std::string name = "idx_" + table + "_" + column;
        out.emplace_back(name, "CREATE INDEX \"" + name + "\" ON \"" + table + "\" (\"" + column + "\")");
    }
    return out;
}

std::string text(const store::SqlValue& v) { return std::get<std::string>(v); }

}  // namespace

// The indexes besides the primary keys' own, as the file holds them.
class AtriumSchemaTest : public AtriumStoreTest {
protected:
    std::vector<std::pair<std::string, std::string>> indexes() {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& row : sql("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL "
                                   "ORDER BY rowid;"))
            out.emplace_back(text(row[0]), text(row[1]));
        return out;
    }
};

TEST_F(AtriumSchemaTest, ANewFileHoldsTheFourteenTablesAndAnIndexPerForeignKeyWithForeignKeysOnAndVersionOne) {
    const auto rows = sql("SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name <> 'sqlite_sequence' "
                          "ORDER BY rowid;");
    ASSERT_EQ(rows.size(), kTables.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(text(rows[i][0]), kTables[i].first);
        EXPECT_EQ(text(rows[i][1]), kTables[i].second);
    }
    EXPECT_EQ(indexes(), expectedIndexes());
    EXPECT_EQ(sql("PRAGMA foreign_keys;").at(0).at(0), store::SqlValue{std::int64_t{1}});
    EXPECT_EQ(sql("PRAGMA user_version;").at(0).at(0), store::SqlValue{std::int64_t{1}});
    EXPECT_EQ(file().filename(), "atrium.sqlite");
    EXPECT_TRUE(std::filesystem::exists(file()));
}

TEST_F(AtriumStoreTest, ForeignKeysNameTheirTablesAndDeleteActions) {
    std::vector<ForeignKey> keys;
    for (const auto& [table, ddl] : kTables) {
        // Listed last column first by SQLite; gather then sort by declared order below.
        for (const auto& row : sql("SELECT \"from\", \"table\", \"to\", on_delete, on_update FROM "
                                   "pragma_foreign_key_list('" + table + "') ORDER BY id DESC;")) {
            EXPECT_EQ(text(row[2]), "id");
            EXPECT_EQ(text(row[4]), "NO ACTION");
            keys.emplace_back(table, text(row[0]), text(row[1]), text(row[3]));
        }
    }
    EXPECT_EQ(keys, kForeignKeys);
}

TEST_F(AtriumSchemaTest, TheLookUpOfReferringRowsADeleteMakesUsesAnIndexForEveryForeignKey) {
    // A delete of a parent row finds its children with this look-up (to
    // cascade, set null or refuse); a scan here made clearing the store
    // quadratic in the number of elements.
    for (const auto& [table, column, referenced, onDelete] : kForeignKeys) {
        const auto plan = sql("EXPLAIN QUERY PLAN SELECT 1 FROM \"" + table + "\" WHERE \"" + column + "\" = 'x';");
        ASSERT_EQ(plan.size(), 1u) << table << "." << column;
        EXPECT_EQ(text(plan[0][3]),
                  "SEARCH " + table + " USING COVERING INDEX idx_" + table + "_" + column + " (" + column + "=?)");
    }
}

TEST_F(AtriumSchemaTest, AFileMadeWithoutTheIndexesGetsThemWhenOpenedAndKeepsItsRows) {
    seedProject();
    db.reset();
    {
        SQLite::Database raw(file().string(), SQLite::OPEN_READWRITE);
        for (const auto& [name, ddl] : expectedIndexes()) raw.exec("DROP INDEX \"" + name + "\";");
    }
    db.emplace(AtriumDatabase::open());
    EXPECT_EQ(indexes(), expectedIndexes());
    EXPECT_EQ(ids(db->managers().layouts()), std::vector<std::string>{"l1"});
    EXPECT_EQ(sql("PRAGMA user_version;").at(0).at(0), store::SqlValue{std::int64_t{1}});
    // Opened again with the indexes in place, nothing changes.
    db.reset();
    db.emplace(AtriumDatabase::open());
    EXPECT_EQ(indexes(), expectedIndexes());
}

TEST_F(AtriumStoreTest, DeletesAnnounceEveryTableTheirCascadesReach) {
    const store::Schema schema = atriumSchema();
    using store::Change;
    auto reached = [&](const char* table, Change kind) { return schema.tableNames(schema.expand({{table, kind}})); };
    using Names = std::set<std::string>;
    EXPECT_EQ(reached("users", Change::Delete), (Names{"users", "members", "layouts"}));
    EXPECT_EQ(reached("projects", Change::Delete),
              (Names{"projects", "members", "layouts", "folders", "pages", "components", "elements", "structures",
                     "api_groups", "apis", "assets"}));
    EXPECT_EQ(schema.expand({{"members", Change::Delete}}),
              (std::set<store::TableChange>{{"members", Change::Delete}, {"layouts", Change::Update}}));
    EXPECT_EQ(reached("components", Change::Delete), (Names{"components", "elements"}));
    EXPECT_EQ(reached("api_groups", Change::Delete), (Names{"api_groups", "apis"}));
    for (const char* quiet : {"folders", "tabs", "preferences", "assets"})
        EXPECT_EQ(reached(quiet, Change::Delete), Names{quiet}) << quiet;
    EXPECT_EQ(reached("members", Change::Update), Names{"members"});
    EXPECT_EQ(reached("projects", Change::Insert), Names{"projects"});
}

TEST_F(AtriumStoreTest, ReopeningAFileOfVersionOneKeepsItsRows) {
    seedProject();
    db.reset();
    db.emplace(AtriumDatabase::open());
    EXPECT_EQ(ids(db->managers().layouts()), std::vector<std::string>{"l1"});
    EXPECT_EQ(sql("PRAGMA foreign_keys;").at(0).at(0), store::SqlValue{std::int64_t{1}});
}

TEST_F(AtriumStoreTest, AFileOfAnotherSchemaVersionIsMadeAnewWithoutOrphans) {
    seedProject();
    ASSERT_TRUE(await(db->managers().elements().upsert(toRow(content().elements.front()).set(
        db->elements().layout, std::string("l1")))));
    db.reset();
    for (int version : {2, 0x7fff}) {
        {
            SQLite::Database raw(file().string(), SQLite::OPEN_READWRITE);
            raw.exec("PRAGMA user_version = " + std::to_string(version) + ";");
        }
        db.emplace(AtriumDatabase::open());
        // Every table is empty, none half-cleared, and the file is at version 1 again.
        for (const auto& [table, ddl] : kTables)
            EXPECT_EQ(sql("SELECT COUNT(*) FROM \"" + table + "\";").at(0).at(0), store::SqlValue{std::int64_t{0}})
                << table << " at version " << version;
        EXPECT_EQ(sql("PRAGMA user_version;").at(0).at(0), store::SqlValue{std::int64_t{1}});
        seedProject();
        db.reset();
    }
}

TEST_F(AtriumStoreTest, AStoreThatCannotOpenItsFileTriesAgainAtTheNextStatement) {
    db.reset();
    // A file stands where the data folder should be: nothing can be created in it.
    const QString blocker = dir.path() + "/blocked";
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    qputenv("FRAMEWRIGHT_DATA_DIR", (blocker + "/data").toUtf8());
    db.emplace(AtriumDatabase::open());
    auto first = await(db->managers().projects().get());
    ASSERT_FALSE(first);
    ASSERT_TRUE(QFile::remove(blocker));
    auto second = await(db->managers().projects().get());
    ASSERT_TRUE(second) << second.error().message;
    EXPECT_TRUE(second->empty());
    EXPECT_TRUE(std::filesystem::exists(blocker.toStdString() + "/data/atrium.sqlite"));
}
