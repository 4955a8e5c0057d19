// Query composers and table managers: the statements they build and the rows
// they select, order, watch and delete.
#include "atrium_fixture.hpp"

using namespace atriumtest;

// The database is built on a null argument and nothing is awaited, so this test works purely on
// what the managers compose: statement text, bound values, joins and the tables read.
TEST(AtriumComposers, AForeignKeyFollowedByTheReferencedIdTestsTheOwnColumnWithoutAJoin) {
    AtriumDatabase db(nullptr);
    const std::vector<std::string> two{"l1", "l2"};
    // The foreign key column already holds the referenced id, so layout().id() becomes
    // "folders"."layout" and the layouts table stays out of the statement. The two ids give two
    // placeholders, bound in list order.
    const auto folders = db.managers().folders().filter([&](const auto& f) { return f.layout().id().in(two); });
    EXPECT_EQ(folders.selectSql(),
              R"(SELECT "folders"."id", "folders"."name", "folders"."folder", "folders"."layout", "folders"."type" )"
              R"(FROM "folders" WHERE "folders"."layout" IN (?, ?);)");
    EXPECT_EQ(folders.binds(), (std::vector<store::SqlValue>{std::string("l1"), std::string("l2")}));
    EXPECT_TRUE(folders.joins().empty());
    EXPECT_EQ(folders.readTables(), std::vector<std::string>{"folders"});

    // An empty list has no placeholder to write, so the condition becomes the constant 0, which is
    // false for each row.
    const auto none = db.managers().folders().filter([](const auto& f) { return f.layout().id().in({}); });
    EXPECT_EQ(none.selectSql().substr(none.selectSql().find(" WHERE")), " WHERE 0;");

    // Another member of the referenced table keeps the join, under an alias of the SQL names.
    const auto byProjectName =
        db.managers().layouts().filter([](const auto& l) { return l.project().name().equals("Shop"); });
    // The alias strings together the owning table, its foreign key column, the referenced table
    // and the referenced column: layouts, project, projects, id.
    EXPECT_EQ(byProjectName.selectSql().substr(byProjectName.selectSql().find(" FROM")),
              R"( FROM "layouts" LEFT OUTER JOIN "projects" AS "layouts__project__projects__id" ON )"
              R"("layouts"."project" = "layouts__project__projects__id"."id" )"
              R"(WHERE "layouts__project__projects__id"."name" = ?;)");
    // The real table names are listed here, not the alias.
    EXPECT_EQ(byProjectName.readTables(), (std::vector<std::string>{"layouts", "projects"}));

    // A nested foreign key names its alias after the first alias.
    const auto nested = db.managers().elements().filter(
        [](const auto& e) { return e.component().folder().name().equals("Cards"); });
    // The path makes two hops, elements to components and components to folders, and ends on a
    // name, so neither hop can be dropped. The second join starts from the alias of the first, not
    // from the plain table name.
    ASSERT_EQ(nested.joins().size(), 2u);
    EXPECT_EQ(nested.joins()[0].alias, "elements__component__components__id");
    EXPECT_EQ(nested.joins()[1].alias, "elements__component__components__id__folder__folders__id");
    EXPECT_EQ(nested.joins()[1].currentTable, "elements__component__components__id");
    // Two hops but one join: the last step, layout().id(), is answered by the layout column of the
    // joined api_groups row.
    const auto apis = db.managers().apis().filter([](const auto& a) { return a.apiGroup().layout().id().equals("l1"); });
    ASSERT_EQ(apis.joins().size(), 1u);
    EXPECT_EQ(apis.joins()[0].alias, "apis__apiGroup__api_groups__id");

    // A join used by one condition stays when another condition of the call drops its own use.
    const auto both = db.managers().layouts().filter(
        [](const auto& l) { return l.project().id().equals("p1") && l.project().name().equals("Shop"); });
    // One join, not zero or two: the id test uses the layout's own project column, while the name
    // test still needs projects.
    EXPECT_EQ(both.joins().size(), 1u);

    const auto newest = db.managers().projects().orderBy([](const auto& p) { return p.createdAt().desc(); });
    EXPECT_TRUE(newest.selectSql().ends_with(R"( FROM "projects" ORDER BY "projects"."createdAt" DESC;)"));
}

TEST_F(AtriumStoreTest, ConditionsSelectTheRowsTheyName) {
    seedProject();
    const AtriumTables& t = atriumTables();
    keystone::ApiGroup group = keystone::ApiGroup::empty("l1");
    keystone::Api inGroup = keystone::Api::empty("l1");
    inGroup.name = "grouped";
    inGroup.apiGroupId = group.id;
    keystone::Api alone = keystone::Api::empty("l1");
    alone.name = "alone";
    store::Batch b;
    // Referenced rows go into the batch ahead of the rows that name them: p2 before l2, the group
    // before the api that belongs to it.
    b.upsert(t.projects, t.projects.toInsert(project("p2", "2024-05-01T00:00:00.000Z")));
    b.upsert(t.projects, t.projects.toInsert(project("p3", "2023-05-01T00:00:00.000Z")));
    b.upsert(t.layouts, t.layouts.toInsert(layout("l2", "p2")));
    b.upsert(t.apiGroups, toRow(group));
    b.upsert(t.apis, toRow(inGroup));
    b.upsert(t.apis, toRow(alone));
    write(std::move(b));

    const AtriumDatabaseManager m = db->managers();
    using V = std::vector<std::string>;
    const V layoutIds{"l1", "l2"};
    // filter returns a narrower manager and leaves the one it was called on unchanged, which lets
    // apis serve as the base of the four queries below. If the isNull condition stuck to it, the
    // negated query after it would find nothing.
    const auto apis = m.apis().filter([&](const auto& a) { return a.layout().id().in(layoutIds); });
    EXPECT_EQ(ids(apis.filter([](const auto& a) { return a.apiGroup().id().isNull(); })), V{alone.id});
    // negated() inverts the test that follows it, giving the api that has a group. A second
    // negated() cancels the first.
    EXPECT_EQ(ids(apis.filter([](const auto& a) { return a.apiGroup().id().negated().isNull(); })), V{inGroup.id});
    EXPECT_EQ(ids(apis.filter([](const auto& a) { return a.apiGroup().id().negated().negated().isNull(); })),
              V{alone.id});
    EXPECT_EQ(ids(apis.filter([&](const auto& a) { return a.apiGroup().id().equals(group.id); })), V{inGroup.id});
    // Equal to nothing tests IS NULL; strictly equal to nothing matches no row.
    EXPECT_EQ(ids(m.apis().filter([](const auto& a) { return a.apiGroup().id().equals(std::nullopt); })),
              V{alone.id});
    EXPECT_TRUE(ids(m.apis().filter([](const auto& a) { return a.apiGroup().id().strictEquals(std::nullopt); }))
                    .empty());
    EXPECT_TRUE(ids(m.apis().filter([](const auto& a) { return a.layout().id().in({}); })).empty());
    // No value lies in an empty list, so the negated test holds for both apis.
    EXPECT_EQ(ids(m.apis().filter([](const auto& a) { return a.layout().id().negated().in({}); })).size(), 2u);

    EXPECT_EQ(ids(m.layouts().filter([](const auto& l) { return l.project().id().equals("p1"); })), V{"l1"});
    EXPECT_EQ(ids(m.layouts().filter([](const auto& l) { return l.project().name().equals("Shop"); })),
              (V{"l1", "l2"}));
    // The path runs from the layout to the member who edited it last and on to that member's user;
    // l1 is the layout it leads to from u1.
    EXPECT_EQ(ids(m.layouts().filter([](const auto& l) { return l.lastEditedBy().user().id().equals("u1"); })),
              V{"l1"});
    // Chained filters must hold together for the same row, and no member is both in p1 and named
    // m2.
    EXPECT_EQ(ids(m.members()
                      .filter([](const auto& mb) { return mb.project().id().equals("p1"); })
                      .filter([](const auto& mb) { return mb.id().equals("m2"); })),
              V{});
    // p2 dates from May 2024 and p3 from May 2023, with p1 between them, so neither insertion
    // order nor id order would pass.
    EXPECT_EQ(ids(m.projects().orderBy([](const auto& p) { return p.createdAt().desc(); })), (V{"p2", "p1", "p3"}));
    // Bound values cannot change the statement.
    EXPECT_TRUE(ids(m.projects().filter([](const auto& p) { return p.id().equals("p1' OR '1'='1"); })).empty());

    // Three projects are stored. More than one row is an error here, not a reason to return the
    // first.
    auto many = await(m.projects().getSingleOrNull());
    ASSERT_FALSE(many);
    EXPECT_NE(many.error().message.find("at most one row"), std::string::npos);

    // A delete through a join removes exactly the rows its condition reads.
    auto removed = await(m.layouts()
                             .filter([](const auto& l) { return l.project().name().equals("Shop"); })
                             .filter([](const auto& l) { return l.id().equals("l2"); })
                             .remove());
    ASSERT_TRUE(removed) << removed.error().message;
    // The layout l1 also belongs to a project named Shop, so the name condition alone would have
    // removed two rows; the id condition spares l1.
    EXPECT_EQ(*removed, 1);
    EXPECT_EQ(ids(m.layouts()), V{"l1"});
}
