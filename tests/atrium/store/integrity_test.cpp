// Insert records: absent, present and present-NULL columns, the integrity
// check and the failure that stops a write before any SQL runs.
#include "atrium_fixture.hpp"

using namespace atriumtest;
using store::IntegrityIssue;

namespace {
// Held as std::string so that they can fill an IntegrityIssue and be compared with its reason.
const std::string kRequired(store::kRequiredReason);
const std::string kNotNull(store::kNotNullableReason);
// Keeps the order of the issues and drops no duplicates, so a comparison with its result also
// fixes the order in which columns are reported.
std::vector<std::string> columns(const std::vector<IntegrityIssue>& issues) {
    std::vector<std::string> out;
    for (const auto& i : issues) out.push_back(i.column);
    return out;
}
}  // namespace

// An empty companion has no column present, so with the insert flag set the check lists what the
// caller has to supply. Columns that may be NULL, and enumeration or JSON columns such as tabType
// and children, are missing from the lists although an insert may still need them; SQLite then
// decides.
TEST(AtriumIntegrity, AnEmptyRecordReportsTheColumnsAnInsertNeedsLeavingEnumerationsAndJsonToSqlite) {
    const AtriumTables& t = atriumTables();
    using V = std::vector<std::string>;
    // The got list is computed while the cases are being built, so the loop below just compares it
    // with missing and prints the table name on a mismatch.
    struct Case {
        std::string table;
        std::vector<std::string> missing;
        std::vector<std::string> got;
    };
    // The preferences entry expects nothing: its key comes from the store. For tabs the list has
    // id, tabName, path and selected but not tabType, an enumeration.
    const std::vector<Case> cases{
        {"preferences", {}, columns(validateIntegrity(t.tPreferences, TPreferencesCompanion{}, true))},
        {"tabs", V{"id", "tabName", "path", "selected"}, columns(validateIntegrity(t.tTab, TTabCompanion{}, true))},
        {"users", V{"id", "email", "emailVerified", "createdAt", "updatedAt", "twoFactorEnabled", "banned"},
         columns(validateIntegrity(t.users, UsersCompanion{}, true))},
        {"projects", V{"id", "name", "createdAt", "updatedAt"},
         columns(validateIntegrity(t.projects, ProjectsCompanion{}, true))},
        {"members", V{"id", "email", "project", "createdAt", "updatedAt"},
         columns(validateIntegrity(t.members, MembersCompanion{}, true))},
        {"layouts", V{"id", "name", "project", "createdAt", "updatedAt"},
         columns(validateIntegrity(t.layouts, LayoutsCompanion{}, true))},
        {"folders", V{"id", "name", "layout"}, columns(validateIntegrity(t.folders, FoldersCompanion{}, true))},
        {"pages", V{"id", "name", "route", "layout"}, columns(validateIntegrity(t.pages, PagesCompanion{}, true))},
        {"components", V{"id", "name", "layout"},
         columns(validateIntegrity(t.components, ComponentsCompanion{}, true))},
        {"elements", V{"id", "name", "layout", "usageId"},
         columns(validateIntegrity(t.elements, ElementsCompanion{}, true))},
        {"structures", V{"id", "name", "layout"},
         columns(validateIntegrity(t.structures, StructuresCompanion{}, true))},
        {"api_groups", V{"id", "name", "layout"}, columns(validateIntegrity(t.apiGroups, ApiGroupsCompanion{}, true))},
        {"apis", V{"id", "name", "url", "layout"}, columns(validateIntegrity(t.apis, ApisCompanion{}, true))},
        {"assets", V{"id", "name", "path", "layout"}, columns(validateIntegrity(t.assets, AssetsCompanion{}, true))},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.missing) << c.table;

    // The reason has to be the one for an absent value. A column that is present with NULL is
    // reported with the other reason, as the next test shows.
    const auto tab = validateIntegrity(t.tTab, TTabCompanion{}, true);
    for (const auto& issue : tab) EXPECT_EQ(issue.reason, kRequired);
    // Without the insert flag an empty record is a valid update.
    EXPECT_TRUE(validateIntegrity(t.tTab, TTabCompanion{}).empty());
    EXPECT_TRUE(validateIntegrity(t.elements, ElementsCompanion{}).empty());
}

TEST(AtriumIntegrity, APresentNullInANotNullColumnFailsWithOrWithoutTheInsertFlag) {
    const AtriumTables& t = atriumTables();
    TTabCompanion record;
    // The id is now present and holds NULL, while the other columns stay absent.
    record.setNull(t.tTab.id);
    // Without the insert flag the absent columns are acceptable and the NULL id still fails. With
    // it the absent required columns fail too, but id comes first in column order, so front() is
    // the same issue in both passes.
    for (bool inserting : {false, true}) {
        const auto issues = validateIntegrity(t.tTab, record, inserting);
        ASSERT_FALSE(issues.empty());
        EXPECT_EQ(issues.front(), (IntegrityIssue{"id", kNotNull}));
    }
    // A nullable column present with NULL passes; a row record leaves its nulls out.
    ElementsCompanion element = toRow(content().elements.front());
    // toRow turns an element without a parent into a column that is present with NULL, not an
    // absent one. That difference is what lets an upsert clear the stored parent.
    EXPECT_TRUE(element.isPresent(t.elements.parent));
    EXPECT_EQ(element.valueOf(t.elements.parent), store::SqlValue{nullptr});
    EXPECT_TRUE(validateIntegrity(t.elements, element, true).empty());
    // The values are given by position in the order of the table's columns, and decode builds a
    // row from them. The row itself is then checked as a record, with its two nulls treated as
    // absent, so they raise no issue.
    EXPECT_TRUE(validateIntegrity(t.elements, t.elements.decode(std::vector<store::SqlValue>{
                                                  std::string("e"), std::string("n"), std::string("text"),
                                                  std::string("l"), nullptr, std::string("u"), nullptr,
                                                  std::string("[]"), content().elements.front().properties.toJson().dump()}),
                                  true)
                    .empty());
}

TEST_F(AtriumStoreTest, ARefusedRecordStopsTheWriteWithEveryFailedColumn) {
    seedProject();
    const auto& t = db->folders();
    FoldersCompanion lacking;
    // Of the columns left absent, name and layout are required and folder may be NULL.
    lacking.set(t.id, "fol_1").set(t.type, keystone::FolderType::colors);
    auto refused = await(db->managers().folders().insert(lacking));
    ASSERT_FALSE(refused);
    // The text prints the whole record, with absent columns marked and the enumeration shown by
    // its stored name, and then gives one line for each failed column. The absent folder appears
    // in the record but not among the failures.
    EXPECT_EQ(refused.error().message,
              "Sorry, FoldersCompanion(id: 'fol_1', name: absent, folder: absent, layout: absent, type: 'colors', "
              "rowid: absent) cannot be used for that because: \n"
              "\u2022 name: This value was required, but isn't present\n"
              "\u2022 layout: This value was required, but isn't present\n");

    // In a batch the refusal comes before any SQL: the good rows before it are not stored.
    store::Batch batch;
    // This row would be accepted on its own. It stands before the refused one to show that the
    // batch is checked as a whole before its first statement.
    batch.upsert(t, toRow(keystone::Folder{"fol_2", "Good", std::nullopt, "l1", keystone::FolderType::colors}));
    batch.upsert(t, lacking);
    auto whole = await(db->batch(std::move(batch)));
    ASSERT_FALSE(whole);
    // The batch reports the same text as the single insert, without a position or the name of the
    // batch.
    EXPECT_EQ(whole.error().message, refused.error().message);
    EXPECT_TRUE(ids(db->managers().folders()).empty());

    // An enumeration left absent passes the check and is refused by SQLite's NOT NULL.
    FoldersCompanion noType;
    noType.set(t.id, "fol_3").set(t.name, "X").set(t.layout, "l1");
    // The type is missing, yet the check raises no issue, so the statement does reach SQLite and
    // the error below carries the engine's own wording with table and column.
    EXPECT_TRUE(validateIntegrity(t, noType, true).empty());
    auto sqlite = await(db->managers().folders().insert(noType));
    ASSERT_FALSE(sqlite);
    EXPECT_NE(sqlite.error().message.find("NOT NULL constraint failed: folders.type"), std::string::npos);
}

TEST_F(AtriumStoreTest, PresentNullClearsAColumnAndAbsentLeavesItAsStored) {
    seedProject();
    const auto& t = db->users();
    DUser withImage = userRow("u1");
    withImage.image = "https://img/1.png";
    ASSERT_TRUE(await(db->managers().users().upsert(t.toInsert(withImage))));

    // toInsert makes image present with NULL, because the row has none. unset turns it back to
    // absent, which keeps the column out of the update; without that call the stored picture would
    // be cleared, as the later upsert shows.
    UsersCompanion keep = t.toInsert(userRow("u1"));
    keep.unset(t.image);
    ASSERT_TRUE(await(db->managers().users().upsert(keep)));
    auto read = await(db->managers().users().getSingleOrNull());
    // The result has two layers: the outer one tells whether the read succeeded, the inner one
    // whether a row was found.
    ASSERT_TRUE(read && *read);
    EXPECT_EQ((*read)->image, "https://img/1.png");

    ASSERT_TRUE(await(db->managers().users().upsert(t.toInsert(userRow("u1")))));  // image present with NULL
    read = await(db->managers().users().getSingleOrNull());
    EXPECT_EQ((*read)->image, std::nullopt);
    // The member of the user survived both upserts: the row was updated in place.
    EXPECT_EQ(ids(db->managers().members()), std::vector<std::string>{"m1"});
}

TEST_F(AtriumStoreTest, PreferencesTakeTheirKeyFromTheStoreAndAPartialUpdateChangesOnlyItsColumns) {
    const auto& t = db->tPreferences();
    const auto prefs = db->managers().tPreferences();
    auto none = await(prefs.getSingleOrNull());
    // An empty table is a successful read that holds no row, so the result is true and its content
    // is nullopt.
    ASSERT_TRUE(none);
    EXPECT_EQ(*none, std::nullopt);

    TPreferencesCompanion first;
    // The id is left unset, so the store assigns it, and the insert returns the new key, 1 for the
    // first row.
    first.set(t.theme, keystone::ThemeMode::light).set(t.tabs, {"tab_1"}).set(t.projectId, "p1");
    auto id = await(prefs.insert(first));
    ASSERT_TRUE(id) << id.error().message;
    EXPECT_EQ(*id, 1);

    TPreferencesCompanion row;
    // The first record is what would be inserted, the second what is changed when the key already
    // exists. Row 1 is there, so system and the empty tab list are never stored: theme becomes
    // dark, while tabs keeps tab_1 and projectId keeps p1 because onlyTheme leaves them absent.
    row.set(t.id, 1).set(t.theme, keystone::ThemeMode::system).set(t.tabs, {});
    TPreferencesCompanion onlyTheme;
    onlyTheme.set(t.theme, keystone::ThemeMode::dark);
    ASSERT_TRUE(await(prefs.upsert(row, onlyTheme)));
    auto stored = await(prefs.getSingleOrNull());
    ASSERT_TRUE(stored && *stored);
    EXPECT_EQ(**stored, (DPreferences{1, keystone::ThemeMode::dark, "p1", {"tab_1"}}));
}
