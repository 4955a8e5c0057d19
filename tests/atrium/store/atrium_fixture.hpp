/*
 * Gives each test a database of its own and the rows to fill it. SetUp points FRAMEWRIGHT_DATA_DIR
 * at a new temporary directory and then opens the store, and TearDown closes the store before it
 * clears the variable. The row makers only build values; nothing is stored until the rows go into
 * a store::Batch and that batch through write(). seedProject() lays down a project with one
 * layout, and addContent() can then hang the parsed JSON content below that layout. For reading
 * back, sql() goes past the managers and ids() goes through them.
 */
#pragma once
// The application store over a temporary data directory, with small makers of
// rows and the layout content of the shared element fixture.

#include "atrium/store/atrium_database.hpp"
#include "atrium/store/layout_rows.hpp"

#include "atrium/support/await.hpp"
#include "support/test_server.hpp"

#include <QTemporaryDir>
#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace atriumtest {

using namespace atrium;

inline sprig::DateTime utc(const char* text) { return sprig::DateTime::parseIso8601(text); }

inline DUser userRow(std::string id) {
    return DUser{.id = std::move(id),
                 .firstName = "Ada",
                 .lastName = std::nullopt,
                 .email = "ada@example.com",
                 .emailVerified = true,
                 .image = std::nullopt,
                 .createdAt = utc("2024-01-02T03:04:05.678Z"),
                 .updatedAt = utc("2024-01-03T03:04:05.678Z"),
                 .twoFactorEnabled = false,
                 .role = keystone::UserRole::user,
                 .banned = false,
                 .banReason = std::nullopt,
                 .banExpires = std::nullopt};
}

// One time serves for both createdAt and updatedAt, so a project made here looks never edited.
inline DProject project(std::string id, const char* createdAt = "2024-01-01T00:00:00.000Z") {
    return DProject{.id = std::move(id),
                    .name = "Shop",
                    .createdAt = utc(createdAt),
                    .updatedAt = utc(createdAt),
                    .image = std::nullopt,
                    .lastEditedById = std::nullopt};
}

// Without userId the member belongs to no user, so deleting users does not reach it.
inline DMember member(std::string id, std::string projectId, std::optional<std::string> userId = std::nullopt) {
    return DMember{.id = std::move(id),
                   .email = "ada@example.com",
                   .invitedById = std::nullopt,
                   .user = std::move(userId),
                   .project = std::move(projectId),
                   .role = keystone::MemberRole::editor,
                   .createdAt = utc("2024-01-01T00:00:00.000Z"),
                   .updatedAt = utc("2024-01-01T00:00:00.000Z")};
}

// lastEditedBy takes the id of a member, not of a user: seedProject passes "m1", not "u1".
inline DLayout layout(std::string id, std::string projectId, std::optional<std::string> lastEditedBy = std::nullopt) {
    return DLayout{.id = std::move(id),
                   .name = "App",
                   .project = std::move(projectId),
                   .lastEditedBy = std::move(lastEditedBy),
                   .properties = keystone::LayoutProperties::empty("page_home"),
                   .createdAt = utc("2024-01-01T00:00:00.000Z"),
                   .updatedAt = utc("2024-01-01T00:00:00.000Z")};
}

// The fields are set by position, and DFolder takes the parent before the layout, the reverse of
// the parameters here.
inline DFolder folderRow(std::string id, std::string layoutId, std::optional<std::string> parent = std::nullopt) {
    return DFolder{std::move(id), "Folder", std::move(parent), std::move(layoutId), keystone::FolderType::components};
}

// The shared content fixture: pages (one a shell with a sub-page), a
// component and elements of all nineteen kinds, all of layout "layout_1".
struct Content {
    std::vector<keystone::Page> pages;
    std::vector<keystone::Component> components;
    std::vector<keystone::Element> elements;
};

// The file is parsed on the first call and the result shared from then on, so a test copies a
// record before changing it. If parsing throws, the static stays unset and the next call tries
// again.
inline const Content& content() {
    static const Content c = [] {
        const std::filesystem::path path = fwtest::sourceDir() / "tests/keystone/elements/fixtures/content.json";
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        const sprig::Json json = sprig::Json::parse(text.str());
        Content out;
        for (const auto& j : json.at("pages")) out.pages.push_back(keystone::Page::fromJson(j));
        for (const auto& j : json.at("components")) out.components.push_back(keystone::Component::fromJson(j));
        for (const auto& j : json.at("elements")) out.elements.push_back(keystone::Element::fromJson(j));
        return out;
    }();
    return c;
}

// The content fixture as rows of layout `layoutId`, with the folder its component is filed in.
inline void addContent(store::Batch& b, const std::string& layoutId) {
    // Record ids are kept as they are in the file, so a second call with another layout addresses
    // the same rows instead of adding copies.
    const AtriumTables& t = atriumTables();
    b.upsert(t.folders, t.folders.toInsert(folderRow("folder_1", layoutId)));
    // set() replaces the "layout_1" that the record carries. The target layout must be stored
    // already or be part of the same batch, or the foreign keys fail.
    for (const auto& p : content().pages) b.upsert(t.pages, toRow(p).set(t.pages.layout, layoutId));
    for (const auto& c : content().components) b.upsert(t.components, toRow(c).set(t.components.layout, layoutId));
    for (const auto& e : content().elements) b.upsert(t.elements, toRow(e).set(t.elements.layout, layoutId));
}

class AtriumStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed assertion here skips the test body, but TearDown still runs; resetting an empty
        // optional does nothing.
        ASSERT_TRUE(dir.isValid());
        qputenv("FRAMEWRIGHT_DATA_DIR", dir.path().toUtf8());
        db.emplace(AtriumDatabase::open());
    }
    void TearDown() override {
        // The store has to close while its directory still exists; dir removes it only when the
        // fixture object is destroyed.
        db.reset();
        qunsetenv("FRAMEWRIGHT_DATA_DIR");
    }

    std::filesystem::path file() const { return std::filesystem::path(dir.path().toStdString()) / "atrium.sqlite"; }

    // Runs raw SQL on the worker (for reading back what the store wrote).
    std::vector<std::vector<store::SqlValue>> sql(std::string text) {
        auto rows = await(db->database().run([text](store::Connection& c) { return c.rows(text); }));
        // An ASSERT cannot be used in a function that returns a value. After an error the result
        // is empty, so a caller's at(0) throws and ends the test.
        EXPECT_TRUE(rows) << rows.error().message;
        return rows ? *rows : std::vector<std::vector<store::SqlValue>>{};
    }
    void write(store::Batch batch) {
        auto done = await(db->batch(std::move(batch)));
        // This leaves write() only: the calling test goes on after a failed batch.
        ASSERT_TRUE(done) << done.error().message;
    }
    // A project "p1" with user "u1", member "m1" and layout "l1" edited by "m1".
    void seedProject() {
        // Two chains meet in l1: deleting p1 removes m1 and l1, while deleting u1 removes m1 and
        // only clears the last editor of l1.
        const AtriumTables& t = atriumTables();
        store::Batch b;
        b.upsert(t.users, t.users.toInsert(userRow("u1")));
        b.upsert(t.projects, t.projects.toInsert(project("p1")));
        b.upsert(t.members, t.members.toInsert(member("m1", "p1", "u1")));
        b.upsert(t.layouts, t.layouts.toInsert(layout("l1", "p1", "m1")));
        write(std::move(b));
    }
    template <typename Manager>
    std::vector<std::string> ids(const Manager& manager) {
        auto rows = await(manager.get());
        EXPECT_TRUE(rows) << rows.error().message;
        std::vector<std::string> out;
        if (rows)
            for (const auto& r : *rows) out.push_back(r.id);
        return out;
    }

    QTemporaryDir dir;
    // Optional because opening has to wait until SetUp has set the variable. Declared after dir,
    // it is also destroyed before it.
    std::optional<AtriumDatabase> db;
};

}  // namespace atriumtest
