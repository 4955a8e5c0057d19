// A whole layout stored row by row and gathered back into the same record.
#include "atrium_fixture.hpp"

#include "keystone/layout/layout_fixture.hpp"

using namespace atriumtest;

namespace {

// Parses the fixture anew on each call, so a test can take its own copy without affecting another.
keystone::Layout fixtureLayout() { return keystone::Layout::fromJson(fixtures::fullLayout()); }

// The rows of a layout, in the order a download writes them.
store::Batch saveLayout(const keystone::Layout& l) {
    const AtriumTables& t = atriumTables();
    store::Batch b;
    // The layout goes first because the other rows carry its id. Folders precede the pages and
    // components filed in them, components precede elements, and groups precede their apis. Within
    // one kind the order of the record is kept.
    b.upsert(t.layouts, toRow(l));
    for (const auto& x : l.folders) b.upsert(t.folders, toRow(x));
    for (const auto& x : l.pages) b.upsert(t.pages, toRow(x));
    for (const auto& x : l.components) b.upsert(t.components, toRow(x));
    for (const auto& x : l.elements) b.upsert(t.elements, toRow(x));
    for (const auto& x : l.structures) b.upsert(t.structures, toRow(x));
    for (const auto& x : l.apiGroups) b.upsert(t.apiGroups, toRow(x));
    // A group row does not contain its apis, so they need their own pass. Apis in a group and apis
    // directly under the layout end up in the same table, told apart by the group id.
    for (const auto& g : l.apiGroups)
        for (const auto& x : g.apis) b.upsert(t.apis, toRow(x));
    for (const auto& x : l.apis) b.upsert(t.apis, toRow(x));
    for (const auto& x : l.assets) b.upsert(t.assets, toRow(x));
    return b;
}

// Waits for a query and unwraps its rows. ASSERT macros cannot be used in a function that returns
// a value, so a failed read is recorded with EXPECT and an empty list is returned, which keeps the
// caller from dereferencing an error.
template <typename Row>
std::vector<Row> rowsOf(QCoro::Task<sprig::Result<std::vector<Row>>>&& task) {
    auto rows = await(std::move(task));
    EXPECT_TRUE(rows) << rows.error().message;
    return rows ? *rows : std::vector<Row>{};
}

// Converts rows to model records in the same order. rows.front() stands inside decltype and is
// never evaluated, so an empty list is fine and gives an empty result.
template <typename Row>
auto objects(const std::vector<Row>& rows) {
    std::vector<decltype(toObject(rows.front()))> out;
    for (const auto& r : rows) out.push_back(toObject(r));
    return out;
}

}  // namespace

TEST_F(AtriumStoreTest, ALayoutWithEveryKindOfContentReadsBackAsTheSameRecord) {
    const keystone::Layout original = fixtureLayout();
    // Without a group that has an api, the join of apis to their groups below would go untested.
    ASSERT_FALSE(original.apiGroups.empty());
    ASSERT_FALSE(original.apiGroups.front().apis.empty());
    const AtriumTables& t = atriumTables();
    store::Batch owners;
    // The layout names a project and the member who last edited it, so both are written in a batch
    // of their own before it. The fixture must have an editor, since lastEditedById is
    // dereferenced.
    owners.upsert(t.projects, t.projects.toInsert(project(original.projectId)));
    owners.upsert(t.members, t.members.toInsert(member(*original.lastEditedById, original.projectId)));
    write(std::move(owners));
    write(saveLayout(original));

    const AtriumDatabaseManager m = db->managers();
    const std::string projectId = original.projectId;
    const auto layouts = rowsOf(m.layouts().filter([&](const auto& l) { return l.project().id().equals(projectId); }).get());
    ASSERT_EQ(layouts.size(), 1u);
    const std::vector<std::string> layoutIds{layouts[0].id};
    // Generic, so the same condition serves each kind of content whose filter offers layout(). It
    // holds layoutIds by reference.
    const auto inLayout = [&](const auto& c) { return c.layout().id().in(layoutIds); };

    LayoutContent content;
    for (const auto& g : rowsOf(m.apiGroups().filter(inLayout).get())) {
        // One query per group collects the apis of that group, and toObject puts them back inside
        // the group record.
        const auto apis = rowsOf(m.apis().filter(inLayout).filter([&](const auto& a) { return a.apiGroup().id().equals(g.id); }).get());
        content.apiGroups.push_back(toObject(g, objects(apis)));
    }
    // The isNull condition leaves out apis already placed in a group; without it they would appear
    // twice in the rebuilt layout.
    content.apis = objects(rowsOf(m.apis().filter(inLayout).filter([](const auto& a) { return a.apiGroup().id().isNull(); }).get()));
    content.assets = objects(rowsOf(m.assets().filter(inLayout).get()));
    content.components = objects(rowsOf(m.components().filter(inLayout).get()));
    content.elements = objects(rowsOf(m.elements().filter(inLayout).get()));
    content.folders = objects(rowsOf(m.folders().filter(inLayout).get()));
    content.pages = objects(rowsOf(m.pages().filter(inLayout).get()));
    content.structures = objects(rowsOf(m.structures().filter(inLayout).get()));
    EXPECT_EQ(toObject(layouts[0], std::move(content)), original);

    // Saving the same rows again updates them in place: a watch reads the same list once more.
    std::vector<std::vector<DElement>> seen;
    // The subscription delivers the current rows first and a new list after a write. The first
    // list must have arrived before the second save, or the two could not be told apart.
    auto sub = m.elements().watch().subscribe([&](const std::vector<DElement>& rows) { seen.push_back(rows); });
    ASSERT_TRUE(fwtest::waitUntil([&] { return seen.size() == 1; }));
    write(saveLayout(original));
    ASSERT_TRUE(fwtest::waitUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen[1], seen[0]);
    // This wait is meant to run out: the batch touches many element rows but produces a single new
    // list, not one for each statement.
    EXPECT_FALSE(fwtest::waitUntil([&] { return seen.size() > 2; }, 200));
}

TEST_F(AtriumStoreTest, AnUpsertOfAModelWithoutAnOptionalFieldClearsThatColumn) {
    const keystone::Layout original = fixtureLayout();
    const AtriumTables& t = atriumTables();
    store::Batch owners;
    owners.upsert(t.projects, t.projects.toInsert(project(original.projectId)));
    owners.upsert(t.members, t.members.toInsert(member(*original.lastEditedById, original.projectId)));
    write(std::move(owners));
    write(saveLayout(original));

    keystone::Component unfiled = original.components.at(0);
    // If the stored component had no folder to begin with, finding NULL afterwards would prove
    // nothing. The same holds for the parent of the element below.
    ASSERT_TRUE(unfiled.folderId);
    unfiled.folderId = std::nullopt;
    keystone::Element root = original.elements.at(1);  // a child element, made a root
    ASSERT_TRUE(root.elementId);
    root.elementId = std::nullopt;
    store::Batch edits;
    // toRow writes an empty optional as NULL and not as an absent column, so the update clears
    // folder; an absent column would have kept the old value.
    edits.upsert(t.components, toRow(unfiled));
    edits.upsert(t.elements, toRow(root));
    write(std::move(edits));

    // Read with plain SQL to see the stored value itself, before a converter or a model turns it
    // into something else.
    EXPECT_EQ(sql("SELECT folder FROM components WHERE id = '" + unfiled.id + "';").at(0).at(0),
              store::SqlValue{nullptr});
    // The search goes by name and the comparison takes the first match, so the name must not be
    // shared with an element that is read earlier.
    auto stored = await(db->managers().elements().filter([&](const auto& e) { return e.name().equals(root.name); }).get());
    ASSERT_TRUE(stored && !stored->empty());
    EXPECT_EQ(toObject(stored->front()), root);
    // The element kept its place: an upsert never deletes the row it replaces.
    EXPECT_EQ(ids(db->managers().elements()).size(), original.elements.size());
}
