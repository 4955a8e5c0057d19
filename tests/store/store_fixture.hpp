/*
 * Gives the store tests four tables, helpers to build rows and await tasks, and a base class that
 * points the store at a fresh folder. A test takes a table from its accessor, turns a struct into
 * a record with toInsert(), and awaits what the database returns. The tables form a chain, users
 * to members to layouts, so one delete can be followed through two foreign keys.
 */
#pragma once
// A small schema with every kind of foreign key, over a temporary data directory.

#include "store/store.hpp"

#include "support/test_server.hpp"

#include <QTemporaryDir>
#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <array>
#include <string_view>

namespace storetest {

enum class Role { Admin, User };
// Listed in the order of Role's values: "admin" is Role::Admin and "user" is Role::User. Changing
// one means changing the other.
inline constexpr std::array<std::string_view, 2> kRoleNames{"admin", "user"};

struct DUser {
    std::string id;
    std::optional<std::string> name;
    bool active = false;
    Role role = Role::User;
    bool operator==(const DUser&) const = default;
};

struct DMember {
    std::string id;
    std::optional<std::string> user;
    std::string note;
    bool operator==(const DMember&) const = default;
};

struct DLayout {
    std::string id;
    std::optional<std::string> lastEditedBy;
    std::vector<std::string> children;
    bool operator==(const DLayout&) const = default;
};

struct DPrefs {
    std::int64_t id = 0;
    std::string theme;
    bool operator==(const DPrefs&) const = default;
};

using RoleCodec = store::EnumCodec<Role, kRoleNames>;

// Columns are handed their table through this, and their order here is their order in CREATE
// TABLE. The second name is the one shown when a record is refused.
struct Users final : store::Table<DUser> {
    Users() : Table("users", "UsersCompanion") {}
    store::Col<DUser, std::string> id{this, "id", &DUser::id, store::primaryKey()};
    store::Col<DUser, std::optional<std::string>> name{this, "name", &DUser::name};
    store::Col<DUser, bool> active{this, "active", &DUser::active};
    store::Col<DUser, Role, RoleCodec> role{this, "role", &DUser::role};
};

struct Members final : store::Table<DMember> {
    Members() : Table("members") {}
    store::Col<DMember, std::string> id{this, "id", &DMember::id, store::primaryKey()};
    store::Col<DMember, std::optional<std::string>> user{
        this, "user", &DMember::user, store::references("users", store::OnDelete::Cascade)};
    store::Col<DMember, std::string> note{this, "note", &DMember::note};
};

struct Layouts final : store::Table<DLayout> {
    Layouts() : Table("layouts") {}
    store::Col<DLayout, std::string> id{this, "id", &DLayout::id, store::primaryKey()};
    // SET NULL needs a column that may be NULL, hence the optional member.
    store::Col<DLayout, std::optional<std::string>> lastEditedBy{
        this, "lastEditedBy", &DLayout::lastEditedBy,
        store::references("members", store::OnDelete::SetNull)};
    store::Col<DLayout, std::vector<std::string>> children{this, "children", &DLayout::children};
};

struct Prefs final : store::Table<DPrefs> {
    Prefs() : Table("prefs") {}
    store::Col<DPrefs, std::int64_t> id{this, "id", &DPrefs::id, store::autoIncrementKey()};
    store::Col<DPrefs, std::string> theme{this, "theme", &DPrefs::theme};
};

// One instance for the whole run: columns and schemas keep pointers to the table, so it must
// neither move nor be copied.
inline const Users& users() {
    static const Users t;
    return t;
}
inline const Members& members() {
    static const Members t;
    return t;
}
inline const Layouts& layouts() {
    static const Layouts t;
    return t;
}
inline const Prefs& prefs() {
    static const Prefs t;
    return t;
}

inline store::Schema testSchema(int version = 1) {
    // Referenced tables come before those that refer to them.
    return store::Schema{"fixture", version, {&users(), &members(), &layouts(), &prefs()}};
}

inline DUser user(std::string id, std::optional<std::string> name = "Ada", Role role = Role::User) {
    // Users made here are active, so a test that needs an inactive one builds the struct itself.
    return DUser{std::move(id), std::move(name), true, role};
}

template <typename T>
T await(QCoro::Task<T>&& task) {
    // Blocks the test until the task finishes, while events are still handled.
    return QCoro::waitFor(std::move(task));
}

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Has to happen before openDb(), which finds its folder through this variable.
        qputenv("FRAMEWRIGHT_DATA_DIR", dir.path().toUtf8());
    }
    void TearDown() override { qunsetenv("FRAMEWRIGHT_DATA_DIR"); }

    std::shared_ptr<store::Database> openDb(int version = 1) { return store::Database::open(testSchema(version)); }

    // Outlives the local variables of the test body, so databases held there close before the
    // folder is removed.
    QTemporaryDir dir;
};

}  // namespace storetest
