// Every kind of row written and read back as it was; stored forms; values the
// column converters cannot read.
#include "atrium_fixture.hpp"

using namespace atriumtest;

namespace {

// Writes one row, then reads the whole table and compares the last row. The row therefore has to
// come last in the table, as fol_2 does after fol_1. A failed ASSERT leaves this helper but not
// the test that called it.
template <typename Row>
void expectRoundTrip(AtriumDatabase& db, const store::Table<Row>& table, const Row& row) {
    auto written = await(db.database().upsert(table, table.toInsert(row)));
    ASSERT_TRUE(written) << table.name() << ": " << written.error().message;
    auto read = await(db.database().select(table.select()));
    ASSERT_TRUE(read) << table.name() << ": " << read.error().message;
    ASSERT_FALSE(read->empty()) << table.name();
    EXPECT_EQ(read->back(), row) << table.name();
}

}  // namespace

TEST_F(AtriumStoreTest, EveryKindOfRowReadsBackAsWritten) {
    const AtriumTables& t = atriumTables();
    const Content& c = content();
    DUser banned = userRow("u1");
    banned.lastName = "Lovelace";
    banned.image = "https://img/ada.png";
    banned.role = keystone::UserRole::admin;
    banned.banned = true;
    banned.banReason = "spam";
    // The time has microseconds, 000123, so a conversion that stopped at milliseconds would be
    // noticed here.
    banned.banExpires = utc("2025-06-01T12:00:00.000123Z");
    // The calls go from referenced to referring rows: the user, the project, the member who ties
    // both together, then the layout last edited by that member.
    expectRoundTrip(*db, t.users, banned);
    DProject p = project("p1");
    p.image = "https://img/p.png";
    p.lastEditedById = "nobody";  // no foreign key
    expectRoundTrip(*db, t.projects, p);
    DMember m = member("m1", "p1", "u1");
    m.invitedById = "someone";  // no foreign key
    m.role = keystone::MemberRole::owner;
    expectRoundTrip(*db, t.members, m);
    expectRoundTrip(*db, t.layouts, layout("l1", "p1", "m1"));
    // The tab list is out of order and repeats tab_b, which shows that it is stored as a list and
    // neither sorted nor made unique. The project id names no row and is still accepted.
    expectRoundTrip(*db, t.tPreferences,
                    DPreferences{1, keystone::ThemeMode::dark, "no-such-project", {"tab_b", "tab_a", "tab_b"}});
    expectRoundTrip(*db, t.tTab, DTab{"tab_a", TabType::structures, "Types", "/projects/p1/types", true});
    expectRoundTrip(*db, t.folders, folderRow("fol_1", "l1"));
    // The third argument places this folder inside fol_1, so the nullable folder column is tested
    // with a value as well.
    expectRoundTrip(*db, t.folders, folderRow("fol_2", "l1", "fol_1"));

    store::Batch content;
    addContent(content, "l1");
    write(std::move(content));
    auto elements = await(db->managers().elements().get());
    ASSERT_TRUE(elements) << elements.error().message;
    ASSERT_EQ(elements->size(), c.elements.size());
    // Rows and records are paired by index and the query has no order clause, so the comparison
    // depends on rows coming back in the order they were added.
    for (std::size_t i = 0; i < c.elements.size(); ++i) {
        keystone::Element expected = c.elements[i];
        // addContent stores the content under l1, so the expected record takes that id before it
        // is compared.
        expected.layoutId = "l1";
        EXPECT_EQ(toObject((*elements)[i]), expected) << expected.id;
    }
    auto pages = await(db->managers().pages().get());
    ASSERT_TRUE(pages);
    ASSERT_EQ(pages->size(), c.pages.size());
    for (std::size_t i = 0; i < c.pages.size(); ++i) EXPECT_EQ((*pages)[i].properties, c.pages[i].properties);
    auto components = await(db->managers().components().get());
    ASSERT_TRUE(components);
    EXPECT_EQ(components->at(0).properties, c.components.at(0).properties);

    keystone::Structure type = keystone::Structure::empty(keystone::StructureType::type, "l1");
    type.name = "Product";
    auto field = keystone::TypeField::empty();
    field.name = "title";
    // The two structures fill the same properties column with different alternatives, a type with
    // fields and an enumeration with values, so reading back must pick the right one for each.
    type.properties = keystone::TypeProperties{{field}};
    keystone::Structure enums = keystone::Structure::empty(keystone::StructureType::enums, "l1");
    enums.name = "Size";
    enums.folderId = "fol_1";
    auto small = keystone::EnumValue::empty();
    small.name = "small";
    enums.properties = keystone::EnumProperties{{small}};
    keystone::ApiGroup group = keystone::ApiGroup::empty("l1");
    group.name = "Shop";
    group.properties.headers = {keystone::ApiValue::empty()};
    keystone::Api api = keystone::Api::empty("l1");
    api.name = "listProducts";
    api.url = "https://shop.example/products";
    // The trailing underscore is there because delete is a C++ keyword; the stored name, checked
    // below, is plain delete.
    api.method = keystone::ApiMethod::delete_;
    api.apiGroupId = group.id;
    api.properties.isStreamingApi = true;
    const keystone::Asset asset{"asset_1", "logo", "assets/logo.svg", keystone::AssetType::svg, "l1"};
    store::Batch more;
    more.upsert(t.structures, toRow(type));
    more.upsert(t.structures, toRow(enums));
    // The group precedes the api that carries its id.
    more.upsert(t.apiGroups, toRow(group));
    more.upsert(t.apis, toRow(api));
    more.upsert(t.assets, toRow(asset));
    write(std::move(more));
    auto structures = await(db->managers().structures().get());
    ASSERT_TRUE(structures) << structures.error().message;
    ASSERT_EQ(structures->size(), 2u);
    EXPECT_EQ(toObject(structures->at(0)), type);
    EXPECT_EQ(toObject(structures->at(1)), enums);
    auto apis = await(db->managers().apis().get());
    ASSERT_TRUE(apis && apis->size() == 1u);
    EXPECT_EQ(toObject(apis->at(0)), api);
    auto groups = await(db->managers().apiGroups().get());
    ASSERT_TRUE(groups && groups->size() == 1u);
    // A group row knows nothing of its apis, so the caller passes them to toObject and they become
    // part of the record.
    EXPECT_EQ(toObject(groups->at(0), {api}), (keystone::ApiGroup{group.id, "Shop", std::nullopt, "l1",
                                                                   group.properties, {api}}));
    auto assets = await(db->managers().assets().get());
    ASSERT_TRUE(assets && assets->size() == 1u);
    EXPECT_EQ(toObject(assets->at(0)), asset);

    // Enumerations are stored by name, lists and property records as compact JSON.
    EXPECT_EQ(sql("SELECT method FROM apis;").at(0).at(0), store::SqlValue{std::string("delete")});
    // The column holds the JSON of the StructureProperties union, so the enumeration properties
    // are wrapped in it before they are serialised for comparison.
    EXPECT_EQ(sql("SELECT type, properties FROM structures WHERE name = 'Size';").at(0),
              (std::vector<store::SqlValue>{std::string("enums"), keystone::StructureProperties(enums.properties)
                                                                        .toJson()
                                                                        .dump()}));
    EXPECT_EQ(sql("SELECT theme, tabs FROM preferences;").at(0),
              (std::vector<store::SqlValue>{std::string("dark"), std::string(R"(["tab_b","tab_a","tab_b"])")}));
    EXPECT_EQ(sql("SELECT children FROM elements WHERE id = 'ele_text';").at(0).at(0),
              store::SqlValue{std::string("[]")});
    // The fraction has six digits when there are microseconds, as in .000123Z, and three when
    // milliseconds are enough, as in .678Z.
    EXPECT_EQ(sql("SELECT banExpires, createdAt FROM users;").at(0),
              (std::vector<store::SqlValue>{std::string("2025-06-01T12:00:00.000123Z"),
                                            std::string("2024-01-02T03:04:05.678Z")}));
}

TEST_F(AtriumStoreTest, ALocalTimeReadsBackLocalAndAUtcTimeUtc) {
    seedProject();
    const auto& t = db->projects();
    DProject local = project("p2");
    // The last argument, false, makes this a local time, and 250000 microseconds is a quarter of a
    // second.
    local.createdAt = sprig::DateTime::fromCivil({2024, 7, 1, 14, 30, 0, 250000}, false);
    ASSERT_TRUE(await(db->database().upsert(t, t.toInsert(local))));
    auto read = await(db->managers().projects().filter([](const auto& f) { return f.id().equals("p2"); })
                          .getSingleOrNull());
    ASSERT_TRUE(read && *read);
    EXPECT_EQ((*read)->createdAt, local.createdAt);
    // Whether a time is local or UTC is kept for each value: createdAt comes back local while
    // updatedAt in the same row remains UTC.
    EXPECT_FALSE((*read)->createdAt.isUtc);
    EXPECT_TRUE((*read)->updatedAt.isUtc);
    const std::string stored = std::get<std::string>(sql("SELECT createdAt FROM projects WHERE id = 'p2';").at(0).at(0));
    // The clock time is stored as given, not shifted to UTC, with .250 for the fraction and a
    // space where a UTC time has its Z. The test compares the start of the text, since what
    // follows can depend on the time zone of the machine.
    EXPECT_TRUE(stored.starts_with("2024-07-01T14:30:00.250 ")) << stored;
}

TEST_F(AtriumStoreTest, StoredValuesTheConvertersCannotReadFailTheRead) {
    seedProject();
    // Plain SQL goes round the converters, so values they could not have written get into the
    // tables. SQLite accepts each of them, and the failure appears when the row is read.
    ASSERT_TRUE(await(db->database().run([](store::Connection& c) {
        c.execute("INSERT INTO assets VALUES ('a1', 'logo', 'p', 'gif', 'l1');");
        // The children column is valid JSON and an array, but it holds a number where texts are
        // expected.
        c.execute("INSERT INTO elements VALUES ('e1', 'e', 'text', 'l1', NULL, 'pg', NULL, '[1]', '{}');");
        c.execute("INSERT INTO components VALUES ('c1', 'c', NULL, NULL, 'l1', '');");
        // An empty array is valid JSON too, yet not the object that page properties need; the
        // component above has an empty text, which is not JSON at all.
        c.execute("INSERT INTO pages VALUES ('pg1', 'p', '/', NULL, 'normal', 'l1', NULL, '[]');");
        c.execute("INSERT INTO tabs VALUES ('t1', 'editor', 'x', '/x', 1);");
        c.execute("INSERT INTO structures VALUES ('s1', 'S', NULL, 'type', NULL, 'l1', '{\"runtimeType\":\"x\"}');");
    })));
    // Returns text in both cases, so a read that succeeds unexpectedly shows up in the comparison
    // as "read 1 rows" instead of ending in access to a missing error.
    const auto failure = [](auto manager) {
        auto rows = await(manager.get());
        return rows ? std::string("read ") + std::to_string(rows->size()) + " rows" : rows.error().message;
    };
    const AtriumDatabaseManager m = db->managers();
    EXPECT_EQ(failure(m.assets()), "Cannot read assets.type: no such value: 'gif'");
    EXPECT_EQ(failure(m.tTab()), "Cannot read tabs.tabType: no such value: 'editor'");
    EXPECT_EQ(failure(m.elements()), "Cannot read elements.children: expected a JSON array of texts");
    EXPECT_EQ(failure(m.components()), "Cannot read components.properties: expected a JSON object");
    EXPECT_EQ(failure(m.pages()), "Cannot read pages.properties: expected a JSON object");
    EXPECT_NE(failure(m.structures()).find("Invalid union type \"x\"!"), std::string::npos) << failure(m.structures());

    // A unit of an unknown kind deep inside an element's properties.
    std::string properties = content().elements.front().properties.toJson().dump();
    const std::string unit = R"({"runtimeType":"value")";
    ASSERT_NE(properties.find(unit), std::string::npos);
    // Replaces the first occurrence, leaving later units as they are.
    properties.replace(properties.find(unit), unit.size(), R"({"runtimeType":"x")");
    // Doubles each single quote so that the text can stand in an SQL literal. After an insertion
    // at position 1, a'b is a''b and the search resumes at 3; resuming at 2 would find the same
    // quote again and never end.
    for (std::size_t at = properties.find('\''); at != std::string::npos; at = properties.find('\'', at + 2))
        properties.insert(at, 1, '\'');
    ASSERT_TRUE(await(db->database().run([&](store::Connection& c) {
        // The element stored earlier has unreadable children and would still make the read of this
        // table fail, so it is removed first.
        c.execute("DELETE FROM elements;");
        c.execute("INSERT INTO elements VALUES ('e2', 'e', 'text', 'l1', NULL, 'pg', NULL, '[]', '" + properties + "');");
    })));
    // The error from deep inside the properties is passed up with the table and column in front of
    // it.
    EXPECT_EQ(failure(m.elements()), "Cannot read elements.properties: Invalid union type \"x\"!");
}

TEST_F(AtriumStoreTest, CheckConstraintsAndNotNullRefuseBrokenRows) {
    // The first statement gives selected the value 2, which the column's CHECK refuses. The second
    // leaves the key to the store and passes NULL for the tab list, which NOT NULL refuses.
    for (const char* statement : {"INSERT INTO tabs VALUES ('t1', 'code', 'x', '/x', 2);",
                                  "INSERT INTO preferences (theme, projectId, tabs) VALUES ('dark', NULL, NULL);"}) {
        // The error raised by execute inside the callback comes back as a failed result of run, so
        // the test has no exception to catch.
        auto done = await(db->database().run([&](store::Connection& c) { c.execute(statement); }));
        EXPECT_FALSE(done) << statement;
    }
    // The refused insert left no row behind.
    EXPECT_TRUE(sql("SELECT * FROM tabs;").empty());
}
