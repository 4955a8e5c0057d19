/*
 * Drives the typed store against real SQLite files, from table descriptions through writes, reads
 * and change announcements to reopening a file. Operations on an open database are awaited on the
 * test's thread and come back as a result holding either a value or an error message, so failures
 * are checked there instead of being caught. Successful writes announce the tables they reached,
 * including those reached through foreign keys, and those announcements make watches read again.
 * Raw SQL on the connection is used where a test needs a state the typed interface would not
 * produce or show. The data directory is taken from the environment at opening, so it has to be
 * set before openDb().
 */
#include "store_fixture.hpp"

#include <SQLiteCpp/Database.h>

#include <QFile>

#include <sys/stat.h>

#include <stdexcept>

using namespace storetest;
using store::Insert;

namespace {
// The way callers use the store: awaited one step after another in a coroutine.
QCoro::Task<int> writeReadAndClear(std::shared_ptr<store::Database> db) {
    // Each negative code names the step that failed. The shared pointer is taken by value, so the
    // database stays alive while the coroutine is suspended.
    auto first = co_await db->upsert(users(), users().toInsert(user("u1")));
    if (!first) co_return -1;
    store::Batch batch;
    batch.upsert(users(), users().toInsert(user("u2")));
    auto second = co_await db->batch(std::move(batch));
    if (!second) co_return -2;
    // "u3" is never stored, so the filter finds two rows.
    const std::vector<std::string> ids{"u1", "u2", "u3"};
    auto rows = co_await db->select(users().select().filter(users().id.in(ids)));
    if (!rows) co_return -3;
    auto removed = co_await db->remove(users());
    // Two rows read and two removed give 2 * 10 + 2 = 22; a failed removal gives 20 - 100 = -80.
    co_return static_cast<int>(rows->size()) * 10 + (removed ? *removed : -100);
}
}  // namespace

TEST(StoreSchema, TablesAreCreatedFromTheirDescription) {
    // An optional member makes a NULL column, and a bool becomes an INTEGER held to 0 or 1. The
    // enumeration gets no CHECK, so SQLite itself accepts any text as a role.
    EXPECT_EQ(users().createSql(),
              R"(CREATE TABLE IF NOT EXISTS "users" ("id" TEXT NOT NULL, "name" TEXT NULL, )"
              R"("active" INTEGER NOT NULL CHECK ("active" IN (0, 1)), "role" TEXT NOT NULL, PRIMARY KEY ("id"));)");
    EXPECT_EQ(members().createSql(),
              R"(CREATE TABLE IF NOT EXISTS "members" ("id" TEXT NOT NULL, )"
              R"("user" TEXT NULL REFERENCES users (id) ON DELETE CASCADE, "note" TEXT NOT NULL, PRIMARY KEY ("id"));)");
    // SQLite takes AUTOINCREMENT only on a column declared INTEGER PRIMARY KEY, so the key stands
    // on the column here and not in a closing clause.
    EXPECT_EQ(prefs().createSql(), R"(CREATE TABLE IF NOT EXISTS "prefs" ()"
                                   R"("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "theme" TEXT NOT NULL);)");
}

TEST(StoreSchema, DeletesReachTheTablesOfTheirCascades) {
    const auto schema = testSchema();
    using store::Change;
    // The reach is followed through two links: users to members by CASCADE, then members to
    // layouts by SET NULL.
    EXPECT_EQ(schema.tableNames(schema.expand({{"users", Change::Delete}})),
              (std::set<std::string>{"users", "members", "layouts"}));
    // SET NULL alters the layout rows without removing them, so layouts counts as updated, not
    // deleted.
    EXPECT_EQ(schema.expand({{"members", Change::Delete}}),
              (std::set<store::TableChange>{{"members", Change::Delete}, {"layouts", Change::Update}}));
    // Inserts and updates reach nothing further.
    EXPECT_EQ(schema.tableNames(schema.expand({{"users", Change::Insert}, {"users", Change::Update}})),
              std::set<std::string>{"users"});
}

TEST_F(StoreTest, ANewFileGetsEveryTableAndTheSchemaVersion) {
    auto db = openDb();
    EXPECT_EQ(db->file(), std::filesystem::path(dir.path().toStdString()) / "fixture.sqlite");
    // Packs two settings into one number: version 1 times 10, plus 1 for foreign keys being on, is
    // 11. Foreign key enforcement belongs to the connection, not the file, so it has to be
    // switched on at opening.
    auto version = await(db->run([](store::Connection& c) {
        return c.sqlite().execAndGet("PRAGMA user_version;").getInt() * 10 +
               c.sqlite().execAndGet("PRAGMA foreign_keys;").getInt();
    }));
    ASSERT_TRUE(version) << version.error().message;
    EXPECT_EQ(*version, 11);
    auto tables = await(db->run([](store::Connection& c) {
        std::vector<std::string> names;
        // SQLite adds sqlite_sequence by itself for the AUTOINCREMENT key, so it is left out.
        // Ordering by rowid lists the tables as they were created, which is the order in
        // testSchema().
        for (const auto& row : c.rows("SELECT name FROM sqlite_master WHERE type = 'table' AND name <> "
                                      "'sqlite_sequence' ORDER BY rowid;"))
            names.push_back(std::get<std::string>(row[0]));
        return names;
    }));
    EXPECT_EQ(*tables, (std::vector<std::string>{"users", "members", "layouts", "prefs"}));
}

TEST_F(StoreTest, OpenersOfOneNameShareTheWorkerAndConnection) {
    auto a = openDb();
    auto b = openDb();
    // The same object, not just the same file: a write through one handle is then seen through the
    // other.
    EXPECT_EQ(a.get(), b.get());
    ASSERT_TRUE(await(a->upsert(users(), users().toInsert(user("u1")))));
    auto seen = await(b->select(users().select()));
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->size(), 1u);
    // Once every opener is gone the next one opens afresh, and sees the file's rows.
    a.reset();
    // Both handles have to go, since either one would keep the shared database open.
    b.reset();
    auto c = openDb();
    EXPECT_EQ(await(c->select(users().select()))->size(), 1u);
}

TEST_F(StoreTest, AnOpenerInAnotherDataFolderGetsItsOwnFileWhileTheFirstIsStillHeld) {
    auto first = openDb();
    ASSERT_TRUE(await(first->upsert(users(), users().toInsert(user("u1")))));
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    // Same schema name, other folder: sharing depends on the resulting file and not on the name
    // alone.
    qputenv("FRAMEWRIGHT_DATA_DIR", other.path().toUtf8());
    auto second = openDb();
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(second->file(), std::filesystem::path(other.path().toStdString()) / "fixture.sqlite");
    EXPECT_TRUE(await(second->select(users().select()))->empty());
    second.reset();  // closed before its folder goes
}

TEST_F(StoreTest, AJobHoldingTheLastReferenceClosesTheDatabaseOnTheUiThread) {
    auto db = openDb();
    // A weak pointer watches for the destruction without holding the database open itself.
    std::weak_ptr<store::Database> weak = db;
    bool done = false;
    // Once the caller lets go, only the job holds the database: it must not be
    // destroyed on its own worker (which would join itself).
    db->submit<int>([keep = db](store::Connection&) { return 1; }, [&](sprig::Result<int>) { done = true; });
    // From here the copy captured in the job is the last owner, unless the job has already
    // finished.
    db.reset();
    ASSERT_TRUE(fwtest::waitUntil([&] { return weak.expired(); }));
    // The completion callback has to have run by the time the database is gone; closing must not
    // drop it.
    EXPECT_TRUE(done);
}

TEST_F(StoreTest, OperationsAwaitOneAfterAnotherInACoroutine) {
    EXPECT_EQ(QCoro::waitFor(writeReadAndClear(openDb())), 22);
}

TEST_F(StoreTest, UpsertUpdatesInPlaceWithoutDeletingTheRow) {
    auto db = openDb();
    ASSERT_TRUE(await(db->upsert(users(), users().toInsert(user("u1", "Ada")))));
    ASSERT_TRUE(await(db->upsert(members(), members().toInsert(DMember{"m1", "u1", "first"}))));
    ASSERT_TRUE(await(db->upsert(users(), users().toInsert(user("u2", "Bob")))));
    // With u2 at rowid 2, a row deleted and inserted again would take rowid 3, so an unchanged
    // rowid proves an update in place.
    const auto rowidBefore = await(db->run([](store::Connection& c) {
        return std::get<std::int64_t>(c.rows("SELECT rowid FROM users WHERE id = 'u1';").at(0).at(0));
    }));

    // A present NULL clears the column; the member of the user survives (no REPLACE).
    ASSERT_TRUE(await(db->upsert(users(), users().toInsert(user("u1", std::nullopt, Role::Admin)))));
    auto rows = await(db->select(users().select()));
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ(rows->front(), user("u1", std::nullopt, Role::Admin));
    // A delete behind the upsert would have cascaded and taken m1 with it.
    EXPECT_EQ(await(db->select(members().select()))->size(), 1u);
    EXPECT_EQ(*await(db->run([](store::Connection& c) {
        return std::get<std::int64_t>(c.rows("SELECT rowid FROM users WHERE id = 'u1';").at(0).at(0));
    })), *rowidBefore);

    // An absent column is left as stored.
    Insert<DUser> partial;
    // Only id and active are set, so name and role are not part of the write.
    partial.set(users().id, "u2").set(users().active, false);
    ASSERT_TRUE(await(db->update(users(), partial, users().id.equals("u2"))));
    auto u2 = await(db->selectSingle(users().select().filter(users().id.equals("u2"))));
    // The outer test catches a failed read, the inner one a read that matched no row.
    ASSERT_TRUE(u2 && *u2);
    EXPECT_EQ((*u2)->name, "Bob");
    EXPECT_FALSE((*u2)->active);
}

TEST_F(StoreTest, RefusedRecordsNameEveryFailingColumn) {
    auto db = openDb();
    Insert<DUser> record;
    // A column has three states: set to a value, set to NULL, and absent. This record has one
    // column in each of the first two and leaves the others absent.
    record.set(users().id, "u1").setNull(users().active);
    auto result = await(db->upsert(users(), record));
    ASSERT_FALSE(result);
    // The text comes from the store's own check, made before SQLite sees the record. It lists the
    // whole record, then each column at fault.
    EXPECT_EQ(result.error().message,
              "Sorry, UsersCompanion(id: 'u1', name: absent, active: NULL, role: absent, rowid: absent) cannot be "
              "used for that because: \n"
              "\u2022 active: This column is not nullable and doesn't have a default value. Null fields thus can't "
              "be inserted.\n");
    // role is an enumeration: left to SQLite's NOT NULL, which refuses it.
    record.set(users().active, true);
    // With active set, the record passes the store's check, so this refusal comes from SQLite.
    auto second = await(db->upsert(users(), record));
    ASSERT_FALSE(second);
    EXPECT_NE(second.error().message.find("NOT NULL"), std::string::npos);
    EXPECT_TRUE(await(db->select(users().select()))->empty());

    Insert<DUser> missing;
    EXPECT_NE(missing, record);
    // Unsetting a column returns it to absent, not to NULL, which makes the record equal to an
    // empty one.
    EXPECT_EQ(Insert<DUser>{}.set(users().id, "u1").unset(users().id), missing);
    // With true, absent columns are judged as for a new row: id and active are required, while
    // name may be NULL and role is left to SQLite.
    EXPECT_EQ(users().check(missing.values(), true),
              (std::vector<store::IntegrityIssue>{{"id", std::string(store::kRequiredReason)},
                                                  {"active", std::string(store::kRequiredReason)}}));
    // With false, absent columns are allowed, as a partial update needs.
    EXPECT_TRUE(users().check(missing.values(), false).empty());
}

TEST_F(StoreTest, ABatchIsAllOrNothing) {
    auto db = openDb();
    std::vector<std::set<std::string>> announced;
    // The list is declared before the subscription that writes to it, so it outlives it.
    auto sub = db->updates().subscribe([&](const std::set<std::string>& t) { announced.push_back(t); });

    store::Batch refused;
    refused.upsert(users(), users().toInsert(user("u1")));
    // An empty record fails the check and takes the valid one before it down as well.
    refused.upsert(users(), Insert<DUser>{});
    auto r1 = await(db->batch(std::move(refused)));
    ASSERT_FALSE(r1);
    EXPECT_NE(r1.error().message.find("id: This value was required"), std::string::npos);

    store::Batch failing;  // the last write breaks a foreign key
    failing.upsert(users(), users().toInsert(user("u1")));
    failing.upsert(members(), members().toInsert(DMember{"m1", "u1", ""}));
    failing.upsert(members(), members().toInsert(DMember{"m2", "nobody", ""}));
    auto r2 = await(db->batch(std::move(failing)));
    ASSERT_FALSE(r2);
    EXPECT_NE(r2.error().message.find("FOREIGN KEY"), std::string::npos);
    // u1 and m1 were fine on their own and came before the failing write, so empty tables show
    // that the transaction was rolled back.
    EXPECT_TRUE(await(db->select(users().select()))->empty());
    EXPECT_TRUE(await(db->select(members().select()))->empty());
    // Neither the refused nor the rolled back batch may announce anything, or watchers would read
    // again for no change.
    EXPECT_TRUE(announced.empty());

    store::Batch good;
    good.upsert(users(), users().toInsert(user("u1")));
    good.upsert(members(), members().toInsert(DMember{"m1", "u1", ""}));
    ASSERT_TRUE(await(db->batch(std::move(good))));
    EXPECT_EQ(await(db->select(members().select()))->size(), 1u);
    // One announcement for the whole batch, naming both tables, and not one for each write.
    EXPECT_EQ(announced, (std::vector<std::set<std::string>>{{"users", "members"}}));
}

TEST_F(StoreTest, ABatchWritesEachRecordWithItsOwnColumnsAndKind) {
    auto db = openDb();
    // Rows of one table in turns of shape: whole, without name, whole again.
    Insert<DUser> noName;
    noName.set(users().id, "u1").set(users().active, false).set(users().role, Role::Admin);
    store::Batch mixed;
    mixed.upsert(users(), users().toInsert(user("u1", "Ada")));
    // u1 was written just before, so this takes the update path: active and role change, and the
    // absent name stays "Ada".
    mixed.upsert(users(), noName);
    mixed.upsert(users(), users().toInsert(user("u2", std::nullopt)));
    // Copying first keeps noName itself at "u1".
    mixed.upsert(users(), Insert<DUser>(noName).set(users().id, "u3"));
    // A rowid can be chosen by the record; 40 is far from the next free one, so it cannot come
    // about by chance.
    mixed.insert(users(), users().toInsert(user("u4", "Eve")).setRowid(40));
    ASSERT_TRUE(await(db->batch(std::move(mixed))));
    auto rows = await(db->select(users().select().orderBy(users().id.asc())));
    ASSERT_TRUE(rows);
    // u3 was new, so its absent name is stored as NULL, whereas u1 keeps the name it had.
    EXPECT_EQ(*rows, (std::vector<DUser>{{"u1", "Ada", false, Role::Admin},
                                         user("u2", std::nullopt),
                                         {"u3", std::nullopt, false, Role::Admin},
                                         user("u4", "Eve")}));
    EXPECT_EQ(*await(db->run([](store::Connection& c) {
        return std::get<std::int64_t>(c.rows("SELECT rowid FROM users WHERE id = 'u4';").at(0).at(0));
    })), 40);

    // An insert right after an upsert of the same columns is still a plain insert, and the reverse.
    store::Batch insertAfterUpsert;
    insertAfterUpsert.upsert(users(), users().toInsert(user("u5")));
    // u1 exists, so a plain insert has to fail. Were the upsert statement before it used again
    // because the columns match, this would quietly update u1.
    insertAfterUpsert.insert(users(), users().toInsert(user("u1")));
    auto refused = await(db->batch(std::move(insertAfterUpsert)));
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().message.find("UNIQUE"), std::string::npos);
    store::Batch upsertAfterInsert;
    // The batch before was rolled back, so u5 is free again and the insert succeeds; the upsert
    // then has to update it.
    upsertAfterInsert.insert(users(), users().toInsert(user("u5", "Bob")));
    upsertAfterInsert.upsert(users(), users().toInsert(user("u5", "Cy")));
    ASSERT_TRUE(await(db->batch(std::move(upsertAfterInsert))));
    auto u5 = await(db->selectSingle(users().select().filter(users().id.equals("u5"))));
    ASSERT_TRUE(u5 && *u5);
    EXPECT_EQ((*u5)->name, "Cy");
}

TEST_F(StoreTest, DeletesAnnounceTheirCascadesAndEmptyDeletesNothing) {
    auto db = openDb();
    std::vector<std::set<std::string>> announced;
    auto sub = db->updates().subscribe([&](const std::set<std::string>& t) { announced.push_back(t); });
    ASSERT_TRUE(await(db->upsert(users(), users().toInsert(user("u1")))));
    ASSERT_TRUE(await(db->upsert(members(), members().toInsert(DMember{"m1", "u1", ""}))));
    // Completes the chain u1, m1, l1, so one delete sets off both a CASCADE and a SET NULL.
    ASSERT_TRUE(await(db->upsert(layouts(), layouts().toInsert(DLayout{"l1", "m1", {"a", "b"}}))));
    // Drops the announcements of the three writes above, leaving only those of the deletes.
    announced.clear();

    auto removed = await(db->remove(users()));
    ASSERT_TRUE(removed);
    // Counts the rows deleted from users alone; the member removed by the cascade is not added.
    EXPECT_EQ(*removed, 1);
    EXPECT_TRUE(await(db->select(members().select()))->empty());
    auto layout = await(db->select(layouts().select()));
    EXPECT_EQ(layout->at(0), (DLayout{"l1", std::nullopt, {"a", "b"}}));  // SET NULL
    // The cascades run inside SQLite, yet the tables they reach are announced together with users.
    EXPECT_EQ(announced, (std::vector<std::set<std::string>>{{"users", "members", "layouts"}}));

    // The table is empty by now. Deleting nothing succeeds, but adds no second announcement.
    ASSERT_TRUE(await(db->remove(users())));
    EXPECT_EQ(announced.size(), 1u);
}

TEST_F(StoreTest, FiltersAndOrdering) {
    auto db = openDb();
    store::Batch b;
    b.upsert(users(), users().toInsert(user("a", "Ann")));
    b.upsert(users(), users().toInsert(user("b", std::nullopt, Role::Admin)));
    b.upsert(users(), users().toInsert(user("c", "Cy", Role::Admin)));
    ASSERT_TRUE(await(db->batch(std::move(b))));

    auto ids = [&](store::Query<DUser> q) {
        std::vector<std::string> out;
        const auto rows = await(db->select(q));
        for (const auto& u : *rows) out.push_back(u.id);
        return out;
    };
    const auto& t = users();
    using V = std::vector<std::string>;
    // Comparing with an empty optional has to find the NULL rows; in SQL, "= NULL" matches no row
    // at all.
    EXPECT_EQ(ids(t.select().filter(t.name.equals(std::nullopt))), V{"b"});
    EXPECT_EQ(ids(t.select().filter(t.name.isNotNull()).orderBy(t.id.desc())), (V{"c", "a"}));
    // A second filter narrows the first: b and c are admins, and only c is named "Cy".
    EXPECT_EQ(ids(t.select().filter(t.role.equals(Role::Admin)).filter(t.name.equals("Cy"))), V{"c"});
    EXPECT_EQ(ids(t.select().filter(t.id.in({"a", "c", "zz"})).orderBy(t.id.asc())), (V{"a", "c"}));
    // An empty list matches no row and is not an error.
    EXPECT_TRUE(ids(t.select().filter(t.id.in({}))).empty());
    // The negated list gives b and c, and the name adds a. Of a, b, c in order, take(2, 1) skips
    // one and returns the next two.
    EXPECT_EQ(ids(t.select().filter(!t.id.in({"a"}) || t.name.equals("Ann")).orderBy(t.id.asc()).take(2, 1)),
              (V{"b", "c"}));
    // Bound values cannot change the statement.
    EXPECT_TRUE(ids(t.select().filter(t.id.equals("a' OR '1'='1"))).empty());

    // Three rows match. Finding more than one is an error, not a reason to return the first.
    auto many = await(db->selectSingle(t.select()));
    ASSERT_FALSE(many);
    EXPECT_NE(many.error().message.find("at most one row"), std::string::npos);
}

TEST_F(StoreTest, AStoredValueOutsideItsCodecFailsTheRead) {
    auto db = openDb();
    ASSERT_TRUE(await(db->run([](store::Connection& c) {
        // Raw SQL gets past the codec: 'owner' is none of the role names, but the column has no
        // CHECK to stop it.
        c.execute("INSERT INTO users (id, name, active, role) VALUES ('u1', NULL, 1, 'owner');");
        // Valid JSON, but its element is a number where the column holds a list of strings.
        c.execute("INSERT INTO layouts (id, lastEditedBy, children) VALUES ('l1', NULL, '[1]');");
    })));
    auto read = await(db->select(users().select()));
    ASSERT_FALSE(read);
    // The message gives table, column and value, so a bad row can be traced from the error alone.
    EXPECT_EQ(read.error().message, "Cannot read users.role: no such value: 'owner'");
    auto layout = await(db->select(layouts().select()));
    ASSERT_FALSE(layout);
    EXPECT_NE(layout.error().message.find("layouts.children"), std::string::npos);
}

TEST_F(StoreTest, WatchesEmitAtOnceThenOnlyWhenTheResultChanges) {
    auto db = openDb();
    std::vector<std::vector<DMember>> seen;
    std::vector<std::string> errors;
    auto sub = db->watch(members().select().orderBy(members().id.asc()))
                   .subscribe([&](const std::vector<DMember>& rows) { seen.push_back(rows); },
                              [&](const sprig::Failure& f) { errors.push_back(f.message); });
    // The first result arrives without any write, even though it is empty.
    ASSERT_TRUE(fwtest::waitUntil([&] { return seen.size() == 1; }));
    EXPECT_TRUE(seen[0].empty());

    // The member written next refers to u1, so the user has to exist first. Members is not touched
    // by this write, so it brings no emission.
    ASSERT_TRUE(await(db->upsert(users(), users().toInsert(user("u1")))));
    ASSERT_TRUE(await(db->upsert(members(), members().toInsert(DMember{"m1", "u1", "x"}))));
    ASSERT_TRUE(fwtest::waitUntil([&] { return seen.size() == 2; }));
    // The same row again changes nothing: no emission.
    ASSERT_TRUE(await(db->upsert(members(), members().toInsert(DMember{"m1", "u1", "x"}))));
    // A delete of users reaches members through the cascade.
    ASSERT_TRUE(await(db->remove(users())));
    ASSERT_TRUE(fwtest::waitUntil([&] { return seen.size() == 3; }));
    EXPECT_EQ(seen[1], (std::vector<DMember>{{"m1", "u1", "x"}}));
    // Had the repeated row been emitted, it would stand here in place of the empty result.
    EXPECT_TRUE(seen[2].empty());
    // A drained event loop shows nothing further.
    EXPECT_FALSE(fwtest::waitUntil([&] { return seen.size() > 3; }, 200));
    EXPECT_TRUE(errors.empty());

    // Ending the subscription stops the re-runs.
    sub.reset();
    // The earlier delete took u1 away, and m2 needs it. Both writes succeed, so the silence below
    // is due to the ended subscription and not to a refused write.
    ASSERT_TRUE(await(db->upsert(users(), users().toInsert(user("u1")))));
    ASSERT_TRUE(await(db->upsert(members(), members().toInsert(DMember{"m2", "u1", ""}))));
    EXPECT_FALSE(fwtest::waitUntil([&] { return seen.size() > 3; }, 200));
}

TEST_F(StoreTest, AWatchReportsAFailedReadAndRecovers) {
    auto db = openDb();
    std::vector<std::size_t> sizes;
    std::vector<std::string> errors;
    auto sub = db->watch(users().select()).subscribe([&](const std::vector<DUser>& rows) { sizes.push_back(rows.size()); },
                                                     [&](const sprig::Failure& f) { errors.push_back(f.message); });
    ASSERT_TRUE(fwtest::waitUntil([&] { return sizes.size() == 1; }));
    ASSERT_TRUE(await(db->run([](store::Connection& c) {
        // Stores a role the codec cannot read, so the next run of the watched query fails.
        c.execute("INSERT INTO users (id, name, active, role) VALUES ('u1', NULL, 1, 'owner');");
        // Names the table and the kind of change made by the raw SQL, which is what brings the
        // watch to read again.
        c.touched("users", store::Change::Insert);
    })));
    ASSERT_TRUE(fwtest::waitUntil([&] { return errors.size() == 1; }));
    // The upsert overwrites 'owner' with a known role, so the row can be read again. The second
    // size shows that the error did not end the subscription.
    ASSERT_TRUE(await(db->upsert(users(), users().toInsert(user("u1")))));
    ASSERT_TRUE(fwtest::waitUntil([&] { return sizes.size() == 2; }));
    EXPECT_EQ(sizes.back(), 1u);
}

TEST_F(StoreTest, AFileOfAnotherSchemaVersionIsRecreated) {
    const auto file = dir.path().toStdString() + "/fixture.sqlite";
    {
        // The inner scope closes this connection before the store opens the same file.
        SQLite::Database raw(file, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // The table shares its name with the schema's but has other columns, and version 2 is
        // above the schema's 1: a higher number is recreated just as well, and the old row goes
        // with it.
        raw.exec("CREATE TABLE users (id TEXT, stale TEXT); INSERT INTO users VALUES ('old', 'x');"
                 "PRAGMA user_version = 2;");
    }
    auto db = openDb();
    auto rows = await(db->select(users().select()));
    ASSERT_TRUE(rows) << rows.error().message;
    EXPECT_TRUE(rows->empty());
    EXPECT_EQ(*await(db->run([](store::Connection& c) { return c.sqlite().execAndGet("PRAGMA user_version;").getInt(); })),
              1);
    // Succeeds only if users was created anew, as the old table has no active or role column.
    ASSERT_TRUE(await(db->upsert(users(), users().toInsert(user("u1")))));
}

TEST_F(StoreTest, AReadingConnectionSeesTheStoredRowsAndMakesOrChangesNothing) {
    const store::Schema schema = testSchema();
    const std::filesystem::path file = dir.path().toStdString() + "/fixture.sqlite";
    // With no file there is nothing to read. The result is null, and the attempt must not create
    // the file.
    EXPECT_EQ(store::openForReading(schema), nullptr);
    EXPECT_FALSE(std::filesystem::exists(file));

    auto db = openDb();
    ASSERT_TRUE(await(db->upsert(users(), users().toInsert(user("u1")))));
    // Opened while db still holds the file: the reader is a connection of its own.
    auto reading = store::openForReading(schema);
    ASSERT_NE(reading, nullptr);
    // A reading connection works directly, with no task to await and no result to unwrap, so its
    // errors are thrown, as the next check shows.
    EXPECT_EQ(reading->select(users().select()), std::vector<DUser>{user("u1")});
    EXPECT_THROW(reading->execute("DELETE FROM users"), SQLite::Exception);
    reading.reset();
    EXPECT_EQ(await(db->select(users().select()))->size(), 1u);

    // Another schema version is not this store's to read.
    EXPECT_EQ(store::openForReading(testSchema(2)), nullptr);
    // Nor is a file that is no database.
    db.reset();
    {
        QFile junk(QString::fromStdString(file.string()));
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // 4096 bytes without the header that marks an SQLite file.
        junk.write(QByteArray(4096, 'x'));
    }
    EXPECT_EQ(store::openForReading(schema), nullptr);
}

TEST_F(StoreTest, AFileThatIsNoDatabaseIsMovedAside) {
    const QString file = dir.path() + "/fixture.sqlite";
    {
        QFile junk(file);
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(4096, 'x'));
    }
    auto db = openDb();
    // The write shows that a new, working database took the place of the unreadable file.
    ASSERT_TRUE(await(db->upsert(users(), users().toInsert(user("u1")))));
    EXPECT_EQ(await(db->select(users().select()))->size(), 1u);
    // The old content is kept under a new name beside the database; the wildcard covers the part
    // of the name that varies.
    const auto entries = QDir(dir.path()).entryList({"fixture.sqlite.broken-*"});
    EXPECT_EQ(entries.size(), 1);
}

TEST_F(StoreTest, TheFileItsJournalAndTheFoldersItMakesAreReadableByTheOwnerOnly) {
    namespace fs = std::filesystem;
    // The mask belongs to the whole process, so the old one is put back at the end of the test.
    const mode_t mask = ::umask(022);  // the common default, under which SQLite's own files are 0644
    const fs::path made = fs::path(dir.path().toStdString()) / "made";
    // Neither "made" nor "here" exists yet, so opening has to create both levels.
    qputenv("FRAMEWRIGHT_DATA_DIR", QByteArray::fromStdString((made / "here").string()));
    const fs::path file = made / "here" / "fixture.sqlite";
    auto mode = [](const fs::path& p) { return fs::status(p).permissions() & fs::perms::all; };
    const fs::perms ownerFile = fs::perms::owner_read | fs::perms::owner_write;

    auto db = openDb();
    ASSERT_TRUE(await(db->upsert(users(), users().toInsert(user("u1")))));
    EXPECT_EQ(mode(file), ownerFile);
    EXPECT_EQ(mode(made), fs::perms::owner_all);
    EXPECT_EQ(mode(made / "here"), fs::perms::owner_all);
    // The journal of a write in progress.
    auto journal = await(db->run([&](store::Connection& c) {
        // The journal is there only while the transaction is open, so its mode is read between the
        // insert and the ROLLBACK. Capturing by reference works because await() blocks until the
        // job is done.
        c.sqlite().exec("BEGIN; INSERT INTO users (id, active, role) VALUES ('u2', 0, 'user');");
        const auto perms = mode(fs::path(file.string() + "-journal"));
        c.sqlite().exec("ROLLBACK;");
        return perms;
    }));
    ASSERT_TRUE(journal) << journal.error().message;
    EXPECT_EQ(*journal, ownerFile);

    // A file an older build left readable by all is narrowed at the next opening.
    db.reset();
    // Adds read access for group and others to the owner's read and write, turning 0600 into 0644.
    fs::permissions(file, fs::perms::group_read | fs::perms::others_read, fs::perm_options::add);
    db = openDb();
    ASSERT_TRUE(await(db->select(users().select())));
    EXPECT_EQ(mode(file), ownerFile);
    ::umask(mask);
}

TEST_F(StoreTest, AutoIncrementKeysAreFilledInByTheStore) {
    auto db = openDb();
    Insert<DPrefs> record;
    // The key is left absent, and the check below does not ask for it, unlike the text keys of the
    // other tables.
    record.set(prefs().theme, "dark");
    EXPECT_TRUE(prefs().check(record.values(), true).empty());
    auto id = await(db->insert(prefs(), record));
    ASSERT_TRUE(id) << id.error().message;
    // The result of an insert is the new key, 1 for the first row of a new table.
    EXPECT_EQ(*id, 1);
    Insert<DPrefs> change;
    // With the key given, the upsert meets the stored row and changes its theme instead of adding
    // a second row.
    change.set(prefs().id, 1).set(prefs().theme, "light");
    ASSERT_TRUE(await(db->upsert(prefs(), change)));
    auto rows = await(db->select(prefs().select()));
    EXPECT_EQ(*rows, (std::vector<DPrefs>{{1, "light"}}));
}

TEST_F(StoreTest, AnUpsertWithItsOwnUpdateRecordChangesOnlyThoseColumns) {
    auto db = openDb();
    const auto& t = users();
    Insert<DUser> onlyActive;
    // Passed as the third argument of upsert: the second is the row to insert, this one the change
    // to make if the row exists.
    onlyActive.set(t.active, false);
    // No row yet: the full record is inserted.
    ASSERT_TRUE(await(db->upsert(t, t.toInsert(user("u1", "Ada", Role::Admin)), onlyActive)));
    EXPECT_EQ(await(db->select(t.select()))->at(0), user("u1", "Ada", Role::Admin));
    // The row exists: only "active" changes.
    ASSERT_TRUE(await(db->upsert(t, t.toInsert(user("u1", "Other", Role::User)), onlyActive)));
    // "Other" and Role::User from the full record are ignored, because the row was already there.
    EXPECT_EQ(await(db->select(t.select()))->at(0), (DUser{"u1", "Ada", false, Role::Admin}));

    Insert<DUser> clearsKey;
    // The update record is checked like the full one: the full record is valid here, and the NULL
    // alone gets the upsert refused.
    clearsKey.setNull(t.active);
    auto refused = await(db->upsert(t, t.toInsert(user("u1")), clearsKey));
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().message.find("active: This column is not nullable"), std::string::npos);
}

TEST_F(StoreTest, ABatchWithDeferredForeignKeysTakesChildrenBeforeParents) {
    auto db = openDb();
    // Builds a new batch for each call, since running one consumes it.
    auto childFirst = [] {
        store::Batch b;
        b.upsert(members(), members().toInsert(DMember{"m1", "u1", ""}));
        b.upsert(users(), users().toInsert(user("u1")));
        return b;
    };
    // Keys are checked write by write by default, so m1 fails while u1 is still to come. The batch
    // leaves nothing behind for the next attempt.
    EXPECT_FALSE(await(db->batch(childFirst())));
    ASSERT_TRUE(await(db->batch(childFirst().deferForeignKeys())));
    EXPECT_EQ(await(db->select(members().select()))->size(), 1u);

    store::Batch dangling;  // still refused, at commit, and rolled back whole
    dangling.deferForeignKeys();
    dangling.upsert(users(), users().toInsert(user("u2")));
    dangling.upsert(members(), members().toInsert(DMember{"m2", "ghost", ""}));
    EXPECT_FALSE(await(db->batch(std::move(dangling))));
    // The one row is u1 from the batch before; u2 was valid but went with the dangling member.
    EXPECT_EQ(await(db->select(users().select()))->size(), 1u);
    // Deferral ends with its transaction.
    EXPECT_FALSE(await(db->upsert(members(), members().toInsert(DMember{"m3", "ghost", ""}))));
}

namespace {
// Stands for a type kept as JSON in a column. JsonCodec reaches it through toJson() and
// fromJson().
struct Props {
    std::string title;
    bool operator==(const Props&) const = default;
    sprig::Json toJson() const { return {{"title", title}}; }
    static Props fromJson(const sprig::Json& j) {
        // A reader failing with something other than a format error.
        if (j.contains("count")) throw std::out_of_range("count out of range");
        // A title that is not a string is refused here, which the {"title":3} case relies on.
        return Props{sprig::readString(j, "title")};
    }
};
}  // namespace

TEST(StoreCodecs, JsonColumnsAreCompactAndStrict) {
    using C = store::JsonCodec<Props>;
    EXPECT_EQ(std::get<std::string>(C::toSql(Props{"Home"})), R"({"title":"Home"})");
    EXPECT_EQ(C::fromSql(std::string(R"({"title":"Home"})")), Props{"Home"});
    // Empty text, a wrong kind of value, broken JSON, a wrong member type and a foreign exception:
    // whatever the reader throws has to come out as DecodeError, so callers handle one type.
    for (const char* bad : {"", "[]", "{", R"({"title":3})", R"({"title":"Home","count":1})"})
        EXPECT_THROW(C::fromSql(std::string(bad)), store::DecodeError) << bad;
    // A null pointer stands for SQL NULL, which this codec does not take.
    EXPECT_THROW(C::fromSql(nullptr), store::DecodeError);

    using L = store::Codec<std::vector<std::string>>;
    // An empty list is stored as "[]", never as empty text, which is refused when read.
    EXPECT_EQ(std::get<std::string>(L::toSql({})), "[]");
    // Written directly or through the JSON writer, the text is the JSON writer's.
    const std::vector<std::vector<std::string>> lists{
        {""}, {"element_1", "element_2"}, {"a\"b", "c\\d"}, {"tab\t", "\x01", "\x7f"}, {"caf\u00e9", "\u65e5"}};
    // The lists cover an empty string, quotes, backslashes, control characters and letters outside
    // ASCII, where a second writer could differ in its escapes.
    for (const auto& list : lists) EXPECT_EQ(std::get<std::string>(L::toSql(list)), sprig::Json(list).dump());
    EXPECT_THROW(L::toSql({"ok", "\xff"}), std::exception);  // not UTF-8
    // Order and duplicates survive the reading; the column holds a list, not a set.
    EXPECT_EQ(L::fromSql(std::string(R"(["b","a","b"])")), (std::vector<std::string>{"b", "a", "b"}));
    EXPECT_THROW(L::fromSql(std::string("")), store::DecodeError);
}
