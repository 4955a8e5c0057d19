// Deletes and what they reach: cascades, SET NULL, refused folder deletes, the
// watches those writes wake, clearing the store, and whole batches.
#include "atrium_fixture.hpp"

using namespace atriumtest;

namespace {

// What a watch emitted, in order.
template <typename T>
struct Seen {
    // Values and errors are kept apart, so the order between a value and an error is not recorded.
    std::vector<T> values;
    std::vector<std::string> errors;
    // Declared last and so destroyed first, while both vectors still exist.
    sprig::Subscription subscription;
    // The callbacks hold this, so a Seen must stay where it is once follow() has been called: no
    // copy, no move, and no vector that may reallocate.
    void follow(sprig::Stream<T> stream) {
        subscription = stream.subscribe([this](const T& v) { values.push_back(v); },
                                        [this](const sprig::Failure& f) { errors.push_back(f.message); });
    }
};

// Reads a list already delivered, where ids() would query again. An earlier emission can so be
// checked after later writes.
template <typename Row>
std::vector<std::string> idsOf(const std::vector<Row>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.id);
    return out;
}

}  // namespace

// One delete of "p1" has to reach rows several references away: the project takes its layout, and
// the layout takes pages, components, elements and the asset.
TEST_F(AtriumStoreTest, DeletingAProjectEmptiesItsContentAndWakesTheWatchesOfEveryTableUnderIt) {
    seedProject();
    const AtriumTables& t = atriumTables();
    store::Batch b;
    addContent(b, "l1");
    // The shared content has no assets. Without this row the table would be empty before the
    // delete as well, and its checks would prove nothing.
    b.upsert(t.assets, toRow(keystone::Asset{"a1", "logo", "p", keystone::AssetType::image, "l1"}));
    write(std::move(b));

    std::vector<std::set<std::string>> announced;
    // Subscribed after the seeding writes, so that the list holds what the delete announces and
    // nothing before it.
    auto sub = db->database().updates().subscribe([&](const std::set<std::string>& s) { announced.push_back(s); });
    Seen<std::vector<DElement>> elements;
    elements.follow(db->managers().elements().filter([](const auto& e) { return e.layout().id().equals("l1"); }).watch());
    Seen<std::vector<DAsset>> assets;
    assets.follow(db->managers().assets().watch());
    // Both first runs must be in before the delete. Otherwise a first run could already see the
    // emptied tables, and the wait for a second value would have no clear meaning.
    ASSERT_TRUE(fwtest::waitUntil([&] { return elements.values.size() == 1 && assets.values.size() == 1; }));
    EXPECT_EQ(elements.values[0].size(), content().elements.size());

    auto removed = await(db->managers().projects().filter([](const auto& p) { return p.id().equals("p1"); }).remove());
    ASSERT_TRUE(removed) << removed.error().message;
    // The result counts the rows of the projects table alone: 1, however many rows the cascade
    // took along.
    EXPECT_EQ(*removed, 1);
    ASSERT_TRUE(fwtest::waitUntil([&] { return elements.values.size() == 2 && assets.values.size() == 2; }));
    EXPECT_TRUE(elements.values[1].empty());
    EXPECT_TRUE(assets.values[1].empty());
    // The whole cascade is a single announcement. It names the tables a project delete can reach,
    // not those that lost rows: structures, api_groups and apis were empty here and are still
    // listed. users is missing because a member refers to its user, not the other way round.
    EXPECT_EQ(announced, (std::vector<std::set<std::string>>{{"projects", "members", "layouts", "folders", "pages",
                                                              "components", "elements", "structures", "api_groups",
                                                              "apis", "assets"}}));
    // Counted in raw SQL, so the result does not depend on how the managers filter or read rows.
    for (const char* table : {"members", "layouts", "folders", "pages", "components", "elements", "assets"})
        EXPECT_EQ(sql(std::string("SELECT COUNT(*) FROM ") + table + ";").at(0).at(0), store::SqlValue{std::int64_t{0}})
            << table;
    EXPECT_TRUE(elements.errors.empty());
}

// The test follows two counters. The layouts watch goes from 1 to 2 values, then to one error,
// then to 3 values; the preferences watch goes from 1 to 3.
TEST_F(AtriumStoreTest, AWatchDeliversEveryRunAfterAWriteToItsTablesAlsoAnEqualOne) {
    seedProject();
    const AtriumTables& t = atriumTables();
    Seen<std::vector<DLayout>> ofP1;
    ofP1.follow(db->managers().layouts().filter([](const auto& l) { return l.project().id().equals("p1"); }).watch());
    Seen<std::optional<DPreferences>> prefs;
    prefs.follow(db->managers().tPreferences().watchSingleOrNull());
    ASSERT_TRUE(fwtest::waitUntil([&] { return ofP1.values.size() == 1 && prefs.values.size() == 1; }));
    EXPECT_EQ(idsOf(ofP1.values[0]), std::vector<std::string>{"l1"});
    // An empty table is itself a value, nullopt, so the watch emits before any preferences exist.
    EXPECT_EQ(prefs.values[0], std::nullopt);

    // A layout of another project changes no row of this watch: it still runs and delivers the same list.
    store::Batch other;
    other.upsert(t.projects, t.projects.toInsert(project("p2")));
    other.upsert(t.layouts, t.layouts.toInsert(layout("l2", "p2")));
    write(std::move(other));
    ASSERT_TRUE(fwtest::waitUntil([&] { return ofP1.values.size() == 2; }));
    EXPECT_EQ(ofP1.values[1], ofP1.values[0]);
    // Writing the same preferences row twice delivers it twice.
    const DPreferences row{1, keystone::ThemeMode::dark, std::nullopt, {}};
    // Each upsert is awaited as a write of its own, so the stream has delivered nullopt, row, row:
    // three values, though the last two are equal.
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(await(db->managers().tPreferences().upsert(t.tPreferences.toInsert(row))));
    ASSERT_TRUE(fwtest::waitUntil([&] { return prefs.values.size() == 3; }));
    EXPECT_EQ(prefs.values[1], row);
    EXPECT_EQ(prefs.values[2], row);
    // Writes elsewhere do not wake it.
    ASSERT_TRUE(await(db->managers().tTab().upsert(t.tTab.toInsert(DTab{"tab_1", TabType::code, "Code", "/c", false}))));
    // That nothing happens can only be shown by letting the wait run out, hence the explicit bound
    // of 200. The counts have to stay at 2 and 3.
    EXPECT_FALSE(fwtest::waitUntil([&] { return ofP1.values.size() > 2 || prefs.values.size() > 3; }, 200));

    // A run that cannot read a row is an error on the stream; the next write runs it again.
    ASSERT_TRUE(await(db->database().run([](store::Connection& c) {
        // Raw SQL gets a row in that the typed makers would not produce: its properties are an
        // empty string. It belongs to "p1" because the filter of the watch would otherwise leave
        // it out and the read would not fail.
        c.execute("INSERT INTO layouts VALUES ('bad', 'B', 'p1', NULL, '', '2024-01-01T00:00:00.000Z', "
                  "'2024-01-01T00:00:00.000Z');");
        // Reports the raw insert as a change to layouts, the table that the watch depends on.
        c.touched("layouts", store::Change::Insert);
    })));
    ASSERT_TRUE(fwtest::waitUntil([&] { return ofP1.errors.size() == 1; }));
    EXPECT_EQ(ofP1.errors[0], "Cannot read layouts.properties: expected a JSON object");
    // Deletes by condition and so has no need to read the broken row into a DLayout.
    ASSERT_TRUE(await(db->database().remove(t.layouts, t.layouts.id.equals("bad"))));
    // Three and not four: the failed run added to errors and delivered no value.
    ASSERT_TRUE(fwtest::waitUntil([&] { return ofP1.values.size() == 3; }));
    EXPECT_EQ(idsOf(ofP1.values[2]), std::vector<std::string>{"l1"});
}

// The member is not deleted directly. Removing the users takes "m1" along, and that in turn sets
// lastEditedBy of "l1" to null: two steps from one statement, the second an update and not a
// delete.
TEST_F(AtriumStoreTest, DeletingAMemberClearsTheLastEditorOfItsLayoutsAndWakesTheirWatch) {
    seedProject();
    Seen<std::vector<DLayout>> layouts;
    layouts.follow(db->managers().layouts().watch());
    ASSERT_TRUE(fwtest::waitUntil([&] { return layouts.values.size() == 1; }));
    EXPECT_EQ(layouts.values[0].at(0).lastEditedBy, "m1");

    // Updating the member reaches no other table.
    std::vector<std::set<std::string>> announced;
    auto sub = db->database().updates().subscribe([&](const std::set<std::string>& s) { announced.push_back(s); });
    DMember renamed = member("m1", "p1", "u1");
    renamed.email = "new@example.com";
    // The upsert has to change "m1" in place. Replacing the row by a delete and an insert would
    // run the foreign key action and clear the editor of the layout.
    ASSERT_TRUE(await(db->managers().members().upsert(db->members().toInsert(renamed))));
    // No filter, so all users go; here that is only "u1".
    ASSERT_TRUE(await(db->managers().users().remove()));
    // Two values, the first run and the one after the user delete. Had the member update woken
    // this watch, there would be a third.
    ASSERT_TRUE(fwtest::waitUntil([&] { return layouts.values.size() == 2; }));
    EXPECT_EQ(layouts.values[1].at(0).id, "l1");
    EXPECT_EQ(layouts.values[1].at(0).lastEditedBy, std::nullopt);
    // The outer order is that of the writes; inside a set the order carries no meaning.
    EXPECT_EQ(announced, (std::vector<std::set<std::string>>{{"members"}, {"users", "members", "layouts"}}));
}

// Each delete names one node, and whatever hangs below it must go at any depth while parents and
// siblings stay. The four deletes run one after the other on the same data, so later lists build
// on earlier results.
TEST_F(AtriumStoreTest, DeletesFollowTheTreesOfPagesElementsComponentsAndApiGroups) {
    seedProject();
    const AtriumTables& t = atriumTables();
    // Works on a copy, since content() is shared between tests. The parent is overwritten even
    // when it is nullopt, so no link from the file remains.
    const auto page = [](std::string id, std::optional<std::string> parent) {
        keystone::Page p = content().pages.front();
        p.id = std::move(id);
        p.layoutId = "l1";
        p.pageId = std::move(parent);
        return toRow(p);
    };
    // As with page, both references are always overwritten. An element can so hang from a parent
    // and show a component independently of each other.
    const auto element = [](std::string id, std::optional<std::string> parent,
                             std::optional<std::string> component = std::nullopt) {
        keystone::Element e = content().elements.front();
        e.id = std::move(id);
        e.layoutId = "l1";
        e.elementId = std::move(parent);
        e.componentId = std::move(component);
        return toRow(e);
    };
    keystone::ApiGroup group = keystone::ApiGroup::empty("l1");
    keystone::Api grouped = keystone::Api::empty("l1");
    // Only this one joins the group. The other keeps no group and is what must survive at the end.
    grouped.apiGroupId = group.id;
    const keystone::Api loose = keystone::Api::empty("l1");
    keystone::Component card = content().components.front();
    card.layoutId = "l1";
    // The file has the component in a folder, and no folder is written in this test, so the
    // reference would fail the batch.
    card.folderId = std::nullopt;

    store::Batch b;
    b.upsert(t.pages, page("shell", std::nullopt));
    b.upsert(t.pages, page("child", "shell"));
    b.upsert(t.pages, page("grandchild", "child"));
    b.upsert(t.pages, page("other", std::nullopt));
    b.upsert(t.components, toRow(card));
    // The tree is root with children a and b; a holds a1, b holds shows, and shows holds under.
    // Only shows refers to the component.
    b.upsert(t.elements, element("root", std::nullopt));
    b.upsert(t.elements, element("a", "root"));
    b.upsert(t.elements, element("a1", "a"));
    b.upsert(t.elements, element("b", "root"));
    b.upsert(t.elements, element("shows", "b", card.id));
    b.upsert(t.elements, element("under", "shows"));
    b.upsert(t.apiGroups, toRow(group));
    b.upsert(t.apis, toRow(grouped));
    b.upsert(t.apis, toRow(loose));
    write(std::move(b));

    const auto m = db->managers();
    ASSERT_TRUE(await(m.pages().filter([](const auto& p) { return p.name().equals("Home"); }).get()));
    // Takes shell, child and grandchild, which proves that the cascade goes on below the direct
    // children.
    ASSERT_TRUE(await(db->database().remove(t.pages, t.pages.id.equals("shell"))));
    EXPECT_EQ(ids(m.pages()), std::vector<std::string>{"other"});
    ASSERT_TRUE(await(db->database().remove(t.elements, t.elements.id.equals("a"))));
    // Six elements less a and a1. The comparison is sensitive to order, and the expected ids stand
    // in the order they were inserted.
    EXPECT_EQ(ids(m.elements()), (std::vector<std::string>{"root", "b", "shows", "under"}));
    ASSERT_TRUE(await(db->database().remove(t.components, t.components.id.equals(card.id))));
    // shows goes because it refers to the component, and under only because shows was its parent.
    // b, the parent of shows, stays.
    EXPECT_EQ(ids(m.elements()), (std::vector<std::string>{"root", "b"}));
    ASSERT_TRUE(await(db->database().remove(t.apiGroups)));
    // The delete had no condition and removed the one group along with its member; the API without
    // a group is left.
    EXPECT_EQ(ids(m.apis()), std::vector<std::string>{loose.id});
}

// Each folder is held by something different: fol_1 by its subfolder fol_2, and fol_2 by the
// structure filed in it.
TEST_F(AtriumStoreTest, AFolderCannotBeDeletedWhileSomethingIsFiledInItUnlessItsLayoutGoes) {
    seedProject();
    const AtriumTables& t = atriumTables();
    keystone::Structure type = keystone::Structure::empty(keystone::StructureType::type, "l1");
    type.folderId = "fol_2";
    store::Batch b;
    b.upsert(t.folders, t.folders.toInsert(folderRow("fol_1", "l1")));
    b.upsert(t.folders, t.folders.toInsert(folderRow("fol_2", "l1", "fol_1")));
    b.upsert(t.structures, toRow(type));
    write(std::move(b));

    for (const char* id : {"fol_1", "fol_2"}) {
        // The refusal comes back as an error in the result, so the loop can go on to the second
        // folder.
        auto refused = await(db->database().remove(t.folders, t.folders.id.equals(id)));
        ASSERT_FALSE(refused) << id;
        // Looks for SQLite's own text within the message, so words added around it do not matter.
        EXPECT_NE(refused.error().message.find("FOREIGN KEY constraint failed"), std::string::npos);
    }
    EXPECT_EQ(ids(db->managers().folders()), (std::vector<std::string>{"fol_1", "fol_2"}));
    // Gone with their layout, all in one statement.
    ASSERT_TRUE(await(db->managers().layouts().remove()));
    EXPECT_TRUE(ids(db->managers().folders()).empty());
    EXPECT_TRUE(ids(db->managers().structures()).empty());
}

TEST_F(AtriumStoreTest, DeleteDataEmptiesEverythingButPreferencesAndTabs) {
    seedProject();
    const AtriumTables& t = atriumTables();
    store::Batch b;
    // This row carries the id "p1" and has to stay even though that project is removed.
    b.upsert(t.tPreferences, t.tPreferences.toInsert(DPreferences{1, keystone::ThemeMode::dark, "p1", {"tab_1"}}));
    b.upsert(t.tTab, t.tTab.toInsert(DTab{"tab_1", TabType::apis, "APIs", "/apis", true}));
    b.upsert(t.elements, toRow(content().elements.front()).set(t.elements.layout, std::string("l1")));
    // "u2" is a member of nothing, so emptying the projects would not reach it: the users have to
    // be cleared in their own right.
    b.upsert(t.users, t.users.toInsert(userRow("u2")));
    write(std::move(b));

    Seen<std::vector<DMember>> members;
    members.follow(db->managers().members().watch());
    Seen<std::optional<DPreferences>> prefs;
    prefs.follow(db->managers().tPreferences().watchSingleOrNull());
    ASSERT_TRUE(fwtest::waitUntil([&] { return members.values.size() == 1 && prefs.values.size() == 1; }));
    std::vector<std::set<std::string>> announced;
    auto sub = db->database().updates().subscribe([&](const std::set<std::string>& s) { announced.push_back(s); });

    ASSERT_TRUE(await(db->deleteData()));
    ASSERT_TRUE(fwtest::waitUntil([&] { return members.values.size() == 2; }));
    EXPECT_TRUE(members.values[1].empty());
    for (const auto& [table, count] : std::vector<std::pair<std::string, std::int64_t>>{
             {"preferences", 1}, {"tabs", 1}, {"users", 0}, {"projects", 0}, {"members", 0}, {"layouts", 0},
             {"elements", 0}})
        EXPECT_EQ(sql("SELECT COUNT(*) FROM \"" + table + "\";").at(0).at(0), store::SqlValue{count}) << table;
    // A single announcement means that the tables are cleared as one write, and a watch on several
    // of them does not run in between.
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_FALSE(announced[0].contains("preferences"));
    EXPECT_FALSE(announced[0].contains("tabs"));
    // Twelve matches the eleven tables announced when a project is deleted, plus users.
    EXPECT_EQ(announced[0].size(), 12u);
    EXPECT_FALSE(fwtest::waitUntil([&] { return prefs.values.size() > 1; }, 200));
}

// The same rows are sent twice, first with one bad element added and then without it. The second
// success shows that the order of the rows was not what failed the first batch.
TEST_F(AtriumStoreTest, ABatchTakesRecordsInAnyOrderAndFailsWholeOnOneBadRow) {
    const AtriumTables& t = atriumTables();
    const Content& c = content();
    // The server may list children before their parents and a layout before its editor.
    const auto childrenFirst = [&] {
        // Builds a new batch on each call, because a batch is moved away when it is sent.
        store::Batch b;
        // Elements go in before the pages, components and layout they belong to, and in reverse
        // among themselves, so a check after each row would already fail here.
        for (auto it = c.elements.rbegin(); it != c.elements.rend(); ++it) b.upsert(t.elements, toRow(*it));
        b.upsert(t.pages, toRow(c.pages[2]));  // the sub-page, before its shell
        b.upsert(t.pages, toRow(c.pages[0]));
        b.upsert(t.pages, toRow(c.pages[1]));
        b.upsert(t.components, toRow(c.components[0]));  // before its folder
        b.upsert(t.folders, t.folders.toInsert(folderRow("folder_2", "layout_1", "folder_1")));  // before its parent
        b.upsert(t.folders, t.folders.toInsert(folderRow("folder_1", "layout_1")));
        b.upsert(t.layouts, t.layouts.toInsert(layout("layout_1", "p1", "m1")));
        b.upsert(t.members, t.members.toInsert(member("m1", "p1")));
        b.upsert(t.projects, t.projects.toInsert(project("p1")));
        return b;
    };
    store::Batch broken = childrenFirst();
    keystone::Element orphan = c.elements.back();
    orphan.id = "ele_orphan";
    // A copy under a new id, so it adds a row instead of changing one, and this missing parent is
    // its only dangling reference.
    orphan.elementId = "ele_missing";
    broken.upsert(t.elements, toRow(orphan));
    auto failed = await(db->batch(std::move(broken)));
    ASSERT_FALSE(failed);
    EXPECT_NE(failed.error().message.find("FOREIGN KEY constraint failed"), std::string::npos);
    // Zero everywhere means that the good rows sent along with the bad one were rolled back too.
    for (const char* table : {"projects", "members", "layouts", "folders", "pages", "components", "elements"})
        EXPECT_EQ(sql(std::string("SELECT COUNT(*) FROM ") + table + ";").at(0).at(0), store::SqlValue{std::int64_t{0}})
            << table;

    // The content keeps its own layout id here, so the batch has to bring "layout_1" itself.
    write(childrenFirst());
    EXPECT_EQ(ids(db->managers().elements()).size(), c.elements.size());
    EXPECT_EQ(ids(db->managers().pages()).size(), c.pages.size());
    EXPECT_EQ(ids(db->managers().folders()).size(), 2u);
    // Outside a batch references are checked at once.
    auto single = await(db->managers().elements().upsert(toRow(orphan)));
    // By now the layout and the other rows are stored, so the parent "ele_missing" is the one
    // reference left to fail.
    EXPECT_FALSE(single);
}
