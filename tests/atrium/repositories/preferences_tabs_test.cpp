/*
 * Tests the stored preferences and the open tabs against a database in a temporary folder. Both
 * repositories share that database: the theme, the project and the order of the tabs are columns
 * of one preferences row, while each tab also has a row of its own. The tests write through one
 * repository and read the preferences row directly, to see that no write disturbs another's
 * column. The data folder has to be set before the database is opened.
 */
#include "atrium/repositories/preferences_repository.hpp"

#include "atrium/support/await.hpp"
#include "support/test_server.hpp"

#include <gtest/gtest.h>
#include <QCoro/QCoroTask>
#include <QTemporaryDir>

using namespace atrium;
using atriumtest::await;
using keystone::ThemeMode;

namespace {

class PreferencesTabsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        qputenv("FRAMEWRIGHT_DATA_DIR", dir.path().toUtf8());
        db.emplace(AtriumDatabase::open());
        prefs.emplace(*db);
        tabs.emplace(*db);
    }
    void TearDown() override {
        // Both repositories were built on *db, so they go before it.
        tabs.reset();
        prefs.reset();
        db.reset();
        qunsetenv("FRAMEWRIGHT_DATA_DIR");
    }

    // Reads the row past the repositories and expects exactly one, since a write must change that
    // row and not add another. A failed read gives default preferences, so the test fails at a
    // check and does not crash.
    Preferences row() {
        auto rows = await(db->database().select(db->tPreferences().select()));
        EXPECT_TRUE(rows && rows->size() == 1u);
        return rows && !rows->empty() ? toObject(rows->front()) : Preferences{};
    }
    // The path follows from the id, which lets a test find "a" by /projects/p/layouts/a.
    static Tab tab(const std::string& id, bool selected = false) {
        return Tab{id, TabType::presentation, "Tab " + id, "/projects/p/layouts/" + id, selected};
    }
    // The order as getTabs() reports it, after ids and tab rows are matched; row().tabs is the
    // bare list of ids.
    std::vector<std::string> order() {
        std::vector<std::string> ids;
        const auto read = await(tabs->getTabs());
        for (const auto& t : read.value()) ids.push_back(t.id);
        return ids;
    }
    // Awaits one save before starting the next, so the tabs end up in the order given.
    void saveAll(std::initializer_list<const char*> ids) {
        for (const char* id : ids) ASSERT_TRUE(await(tabs->saveTab(tab(id))));
    }

    QTemporaryDir dir;
    // Optional, so that SetUp() can build it once the folder is set and TearDown() can end it in a
    // chosen order; the same goes for the two repositories.
    std::optional<AtriumDatabase> db;
    std::optional<PreferencesLocalRepository> prefs;
    std::optional<TabsRepository> tabs;
};

}  // namespace

TEST_F(PreferencesTabsTest, ANewStoreReadsTheDefaultsAndEachWriteKeepsTheOtherColumns) {
    std::vector<ThemeMode> themes;
    auto sub = prefs->getThemeChanges().subscribe([&](const ThemeMode& t) { themes.push_back(t); });
    // The default theme arrives through the subscription although nothing has been saved yet.
    ASSERT_TRUE(fwtest::waitUntil([&] { return !themes.empty(); }));
    EXPECT_EQ(themes, std::vector{ThemeMode::system});
    EXPECT_EQ(await(prefs->getProjectId()).value(), std::nullopt);
    EXPECT_TRUE(await(tabs->getTabs()).value().empty());

    ASSERT_TRUE(await(prefs->saveTheme(ThemeMode::dark)));
    EXPECT_EQ(row(), (Preferences{1, ThemeMode::dark, std::nullopt, {}}));
    ASSERT_TRUE(await(prefs->saveProjectId("project_1")));
    saveAll({"a"});
    ASSERT_TRUE(await(prefs->saveTheme(ThemeMode::light)));
    EXPECT_EQ(row(), (Preferences{1, ThemeMode::light, "project_1", {"a"}}));
    EXPECT_EQ(await(prefs->getProjectId()).value(), "project_1");
    // A change may reach the subscriber after the write is done, so the latest theme is waited
    // for.
    ASSERT_TRUE(fwtest::waitUntil([&] { return themes.back() == ThemeMode::light; }));
}

TEST_F(PreferencesTabsTest, TheStoredThemeIsReadAtOnceFromTheFileAsItIs) {
    EXPECT_EQ(PreferencesLocalRepository::storedTheme(), ThemeMode::system);  // no file yet
    saveAll({"a"});  // the row, with the default theme
    EXPECT_EQ(PreferencesLocalRepository::storedTheme(), ThemeMode::system);
    ASSERT_TRUE(await(prefs->saveTheme(ThemeMode::dark)));
    EXPECT_EQ(PreferencesLocalRepository::storedTheme(), ThemeMode::dark);
    ASSERT_TRUE(await(prefs->saveTheme(ThemeMode::light)));
    EXPECT_EQ(PreferencesLocalRepository::storedTheme(), ThemeMode::light);
}

TEST_F(PreferencesTabsTest, WritesStartedTogetherKeepEachOthersColumns) {
    saveAll({"a", "b"});
    // Neither waits for the other: a tab write that read the whole row and
    // wrote it back later would undo the theme and the project.
    auto moving = tabs->saveTab(tab("b"), 0);
    auto theming = prefs->saveTheme(ThemeMode::dark);
    auto opening = prefs->saveProjectId("project_2");
    auto adding = tabs->saveTab(tab("c"));
    // The order of awaiting says nothing about the order of finishing; what counts is the row once
    // the four are done.
    ASSERT_TRUE(await(std::move(moving)));
    ASSERT_TRUE(await(std::move(theming)));
    ASSERT_TRUE(await(std::move(opening)));
    ASSERT_TRUE(await(std::move(adding)));
    // Moving b to 0 gives b, a, and the new c, saved without an index, goes to the end.
    EXPECT_EQ(row(), (Preferences{1, ThemeMode::dark, "project_2", {"b", "a", "c"}}));
}

TEST_F(PreferencesTabsTest, MovesATabToTheIndexTheStripReports) {
    struct Case {
        const char* id;
        int index;
        std::vector<std::string> expected;
    };
    // The index counts gaps in the strip as it was before the move, with the tab still in it. For
    // a, b, c, moving a to 2 means the gap before c; taking a out shifts that to place 1 and gives
    // b, a, c. Index 3 is the gap after c. Moving left needs no shift: c to 0 gives c, a, b. For
    // b, 1 and 2 are the gaps on its own two sides, so nothing changes. The new d is simply
    // inserted at 1.
    for (const Case& c : std::vector<Case>{{"a", 2, {"b", "a", "c"}},
                                           {"c", 0, {"c", "a", "b"}},
                                           {"a", 3, {"b", "c", "a"}},
                                           {"b", 1, {"a", "b", "c"}},
                                           {"b", 2, {"a", "b", "c"}},
                                           {"d", 1, {"a", "d", "b", "c"}}}) {
        // Each case needs the same three tabs to start from, as the one before may have reordered
        // them.
        ASSERT_TRUE(await(tabs->clearTabs()));
        saveAll({"a", "b", "c"});
        ASSERT_TRUE(await(tabs->saveTab(tab(c.id), c.index))) << c.id << " to " << c.index;
        EXPECT_EQ(row().tabs, c.expected) << c.id << " to " << c.index;
    }
    // Outside the strip: refused, nothing written.
    EXPECT_FALSE(await(tabs->saveTab(tab("e"), 5)));
    // The last case left four tabs, a, d, b, c, so 5 lies past the gap after the last tab and -1
    // before the first.
    EXPECT_FALSE(await(tabs->saveTab(tab("e"), -1)));
    EXPECT_EQ(await(tabs->getTab("e")).value(), std::nullopt);
    EXPECT_EQ(row().tabs, (std::vector<std::string>{"a", "d", "b", "c"}));
}

TEST_F(PreferencesTabsTest, SavingAgainKeepsThePlaceAndDeletingRemovesRowAndPlace) {
    saveAll({"a", "b"});
    // The same id without an index: the tab's row is replaced by the selected one, but its place
    // stays.
    ASSERT_TRUE(await(tabs->saveTab(tab("a", true))));
    EXPECT_EQ(order(), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(await(tabs->getTabByPath("/projects/p/layouts/a")).value()->selected);

    std::vector<std::vector<Tab>> seen;
    auto sub = tabs->getTabChanges().subscribe([&](const std::vector<Tab>& t) { seen.push_back(t); });
    ASSERT_TRUE(fwtest::waitUntil([&] { return !seen.empty(); }));

    // Deleting a path that no tab has succeeds and changes nothing.
    ASSERT_TRUE(await(tabs->deleteTab("/nowhere")));
    ASSERT_TRUE(await(tabs->deleteTab("/projects/p/layouts/a")));
    EXPECT_EQ(await(tabs->getTab("a")).value(), std::nullopt);
    EXPECT_EQ(row().tabs, std::vector<std::string>{"b"});
    ASSERT_TRUE(fwtest::waitUntil([&] { return seen.back().size() == 1u; }));
    EXPECT_EQ(seen.back().front().id, "b");

    ASSERT_TRUE(await(tabs->clearTabs()));
    EXPECT_TRUE(order().empty());
    saveAll({"z"});
    // Had the clear removed the tab rows but not the order, b would still stand before z.
    EXPECT_EQ(row().tabs, std::vector<std::string>{"z"});
}

TEST_F(PreferencesTabsTest, OrderIdsWithoutARowAndRowsOutsideTheOrderAreNotShown) {
    saveAll({"a"});
    const auto& t = atriumTables();
    // Writes past the repository to make the two tables disagree: "stray" gets a row but no place,
    // "ghost" a place but no row. Only "a" has both, so only "a" is listed.
    store::Batch batch;
    batch.upsert(t.tTab, toRow(tab("stray")));
    TPreferencesCompanion update;
    update.set(t.tPreferences.tabs, std::vector<std::string>{"ghost", "a"});
    batch.update(t.tPreferences, update, std::nullopt);
    ASSERT_TRUE(await(db->batch(std::move(batch))));
    EXPECT_EQ(order(), std::vector<std::string>{"a"});
}
