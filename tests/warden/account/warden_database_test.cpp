/*
 * Tests the SQLite store of users and sessions on a real file in a temporary folder: its schema,
 * upserts, cascading deletes, sealed tokens and the text form of dates. The fixture sets the data
 * folder through the environment, and its open helper hands each database the same fake credential
 * store, so opening twice within a test acts as a restart. Store calls are coroutines, which await
 * runs to their end. Recorder gathers what a watch emits: a first value on subscribing, then
 * another after a change. raw reads the tables directly, past the mapping to records.
 */
#include "warden/account/warden_database.hpp"

#include "support/test_server.hpp"

#include <QDateTime>
#include <QTemporaryDir>
#include <QTimeZone>

#include <SQLiteCpp/Database.h>

#include <gtest/gtest.h>

using namespace warden;

namespace {

// Also for results that have no default value, which QCoro::waitFor needs.
template <typename T>
T await(QCoro::Task<T>&& task) {
    std::optional<T> out;
    // The coroutine uses its closure's references to out and task. That holds because the lambda
    // is a named local and waitFor returns only once the coroutine has finished; a temporary
    // lambda would be gone too early if the coroutine suspended.
    auto runner = [&]() -> QCoro::Task<void> { out.emplace(co_await task); };
    QCoro::waitFor(runner());
    return std::move(*out);
}

sprig::DateTime utc(const char* iso) { return sprig::DateTime::parseIso8601(iso); }

// Two calls with the same arguments give equal records, so tests can compare a whole row with a
// fresh call. updatedAt has microseconds to show that the column keeps them, and lastName is a
// parameter so that a test can write null over a value.
WardenUser user(std::string id, std::optional<std::string> lastName = "Lovelace") {
    return WardenUser{.id = std::move(id),
                      .firstName = "Ada",
                      .lastName = std::move(lastName),
                      .email = "ada@example.com",
                      .emailVerified = true,
                      .image = std::nullopt,
                      .createdAt = utc("2024-05-01T10:00:00.000Z"),
                      .updatedAt = utc("2024-05-01T10:00:00.000123Z"),
                      .twoFactorEnabled = false,
                      .role = UserRole::admin,
                      .banned = false,
                      .banReason = std::nullopt,
                      .banExpires = utc("2030-01-01T00:00:00.000Z")};
}

WardenSession session(std::string id, std::string userId, std::string token) {
    return WardenSession{.id = std::move(id),
                         .expiresAt = std::nullopt,
                         .token = std::move(token),
                         .createdAt = utc("2024-05-01T10:00:00.000Z"),
                         .updatedAt = utc("2024-05-01T10:00:00.000Z"),
                         .ipAddress = "203.0.113.7",
                         .deviceName = "studio",
                         .deviceType = DeviceType::linux,
                         .userId = std::move(userId),
                         .impersonatedBy = std::nullopt};
}

// The callbacks hold this, so a Recorder must stay where it was built. sub is declared after the
// vectors on purpose: they exist before the first value can arrive, and the subscription is
// dropped before they are destroyed.
template <typename T>
struct Recorder {
    std::vector<T> values;
    std::vector<std::string> errors;
    sprig::Subscription sub;
    explicit Recorder(const sprig::Stream<T>& stream)
        : sub(stream.subscribe([this](const T& v) { values.push_back(v); },
                               [this](const sprig::Failure& f) { errors.push_back(f.message); })) {}
    bool waitFor(std::size_t n) { return fwtest::waitUntil([&] { return values.size() >= n; }); }
};

class WardenDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Must be set before open, since the database file is created in the folder this names.
        qputenv("FRAMEWRIGHT_DATA_DIR", dir.path().toUtf8());
    }
    void TearDown() override { qunsetenv("FRAMEWRIGHT_DATA_DIR"); }

    WardenDatabase open() {
        auto db = await(WardenDatabase::open(credentials));
        // A gtest ASSERT cannot be used in a function that returns a value, so a failed open ends
        // the test with an exception that carries the store's message.
        if (!db) throw std::runtime_error(db.error().message);
        return *db;
    }
    std::vector<std::vector<store::SqlValue>> raw(WardenDatabase& db, std::string sql) {
        // The statement is captured by value, so the job owns its text however long it waits in
        // the store.
        return *await(db.database().run([sql](store::Connection& c) { return c.rows(sql); }));
    }

    QTemporaryDir dir;
    // Kept outside the database, so it lasts from one open to the next; clearing its secrets
    // stands for a lost key.
    std::shared_ptr<platform::FakeCredentialStore> credentials = std::make_shared<platform::FakeCredentialStore>();
};

}  // namespace

TEST_F(WardenDatabaseTest, AFirstStartCreatesTheFileAndBothWatchesStartEmpty) {
    auto db = open();
    Recorder users(db.watchFirstUser());
    Recorder sessions(db.watchFirstSession());
    ASSERT_TRUE(users.waitFor(1) && sessions.waitFor(1));
    EXPECT_EQ(users.values[0], std::nullopt);
    EXPECT_EQ(sessions.values[0], std::nullopt);
    EXPECT_TRUE(QFile::exists(dir.path() + "/warden.sqlite"));
    // Ordering by rowid lists the tables as they were created: user has to be first here, and
    // session, which refers to it, second.
    const auto tables = raw(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid;");
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(std::get<std::string>(tables[0][0]), "user");
    EXPECT_EQ(std::get<std::string>(tables[1][0]), "session");
    EXPECT_EQ(std::get<std::int64_t>(raw(db, "PRAGMA user_version;")[0][0]), 1);
    // The statement is compared letter by letter, so a change of column order, nullability or even
    // spacing fails here. The cascade on userId is what ties the sessions to their user in the
    // tests below.
    EXPECT_EQ(std::get<std::string>(raw(db, "SELECT sql FROM sqlite_master WHERE name = 'session';")[0][0]),
              R"(CREATE TABLE "session" ("id" TEXT NOT NULL, "expiresAt" TEXT NULL, "token" TEXT NOT NULL, )"
              R"("createdAt" TEXT NOT NULL, "updatedAt" TEXT NOT NULL, "ipAddress" TEXT NULL, "deviceName" TEXT NOT )"
              R"(NULL, "deviceType" TEXT NOT NULL, "userId" TEXT NOT NULL REFERENCES user (id) ON DELETE CASCADE, )"
              R"("impersonatedBy" TEXT NULL, PRIMARY KEY ("id")))");
}

TEST_F(WardenDatabaseTest, UpsertsReplaceEveryColumnAndKeepTheSessions) {
    auto db = open();
    ASSERT_TRUE(await(db.upsertUser(user("u1"))));
    ASSERT_TRUE(await(db.upsertSession(session("s1", "u1", "first-token"))));
    ASSERT_TRUE(await(db.upsertSession(session("s2", "u1", "second-token"))));
    // Subscribed after the writes, so the first value already holds the stored rows.
    Recorder users(db.watchFirstUser());
    Recorder sessions(db.watchFirstSession());
    ASSERT_TRUE(users.waitFor(1) && sessions.waitFor(1));
    EXPECT_EQ(users.values[0], user("u1"));
    // The session stored first, not the latest.
    EXPECT_EQ(sessions.values[0], session("s1", "u1", "first-token"));

    // An absent last name must overwrite "Lovelace" with null; an upsert that skipped empty fields
    // would leave the old name.
    ASSERT_TRUE(await(db.upsertUser(user("u1", std::nullopt))));
    ASSERT_TRUE(users.waitFor(2));
    EXPECT_EQ(users.values[1]->lastName, std::nullopt);
    // Replacing the user by a delete and an insert would remove both sessions through the cascade;
    // the count of 2 shows that the row was updated in place.
    EXPECT_EQ(raw(db, "SELECT id FROM session ORDER BY rowid;").size(), 2u);
    // Passes when the wait runs out: for 150 ms a change to the user must not make the session
    // watch emit again.
    EXPECT_FALSE(fwtest::waitUntil([&] { return sessions.values.size() > 1; }, 150));
}

TEST_F(WardenDatabaseTest, DeletingAllUsersEmptiesBothTablesAndWakesBothWatches) {
    auto db = open();
    int announcements = 0;
    auto sub = db.database().updates().subscribe([&](const std::set<std::string>&) { ++announcements; });
    // Deleting from an empty table succeeds with a count of 0, and since no row changed, nothing
    // is announced to the watches.
    auto removedNothing = await(db.deleteAllUsers());
    ASSERT_TRUE(removedNothing);
    EXPECT_EQ(*removedNothing, 0);
    EXPECT_EQ(announcements, 0);

    ASSERT_TRUE(await(db.upsertUser(user("u1"))));
    ASSERT_TRUE(await(db.upsertSession(session("s1", "u1", "t1"))));
    ASSERT_TRUE(await(db.upsertSession(session("s2", "u1", "t2"))));
    Recorder users(db.watchFirstUser());
    Recorder sessions(db.watchFirstSession());
    ASSERT_TRUE(users.waitFor(1) && sessions.waitFor(1));
    // The call names only users, yet the session watch has to hear of it too, because the cascade
    // empties its table.
    ASSERT_TRUE(await(db.deleteAllUsers()));
    ASSERT_TRUE(users.waitFor(2) && sessions.waitFor(2));
    EXPECT_EQ(users.values[1], std::nullopt);
    EXPECT_EQ(sessions.values[1], std::nullopt);
    EXPECT_TRUE(raw(db, "SELECT * FROM session;").empty());
}

TEST_F(WardenDatabaseTest, ASessionOfAnUnknownUserIsRefused) {
    auto db = open();
    ASSERT_TRUE(await(db.upsertUser(user("u1"))));
    ASSERT_TRUE(await(db.upsertSession(session("s1", "u1", "t1"))));
    // SQLite enforces foreign keys only on connections that turn them on, so the refusal also
    // shows that the store does.
    auto result = await(db.upsertSession(session("s2", "nobody", "t2")));
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().message.find("FOREIGN KEY"), std::string::npos);
    EXPECT_EQ(raw(db, "SELECT id FROM session;").size(), 1u);
}

TEST_F(WardenDatabaseTest, TokensAreStoredSealedAndBoundToTheirSession) {
    auto db = open();
    ASSERT_TRUE(await(db.upsertUser(user("u1"))));
    ASSERT_TRUE(await(db.upsertSession(session("s1", "u1", "plain-bearer-token"))));
    ASSERT_TRUE(await(db.upsertSession(session("s2", "u1", "other-token"))));
    // Read as raw column text, because a session read through the store has its token opened
    // again.
    const auto stored = raw(db, "SELECT token FROM session ORDER BY rowid;");
    const auto& sealed = std::get<std::string>(stored[0][0]);
    EXPECT_EQ(sealed.find("plain-bearer-token"), std::string::npos);
    EXPECT_TRUE(sealed.starts_with("v1."));
    EXPECT_TRUE(credentials->secrets.contains(TokenSealer::kKeyName));

    Recorder own(db.watchSession("s2"));
    ASSERT_TRUE(own.waitFor(1));
    EXPECT_EQ(own.values[0]->token, "other-token");

    // A sealed token moved onto another session does not open: the session reads as absent.
    ASSERT_TRUE(await(db.database().run([](store::Connection& c) {
        // Raw SQL gives s2 the sealed text of s1. touched then reports the change to the session
        // table, so that the watch reads the row again.
        c.execute("UPDATE session SET token = (SELECT token FROM session WHERE id = 's1') WHERE id = 's2';");
        c.touched("session", store::Change::Update);
    })));
    ASSERT_TRUE(own.waitFor(2));
    EXPECT_EQ(own.values[1], std::nullopt);
}

TEST_F(WardenDatabaseTest, TheKeySurvivesARestartButNotALostCredentialStore) {
    {
        // The inner scope closes this database before the next one opens the same file.
        auto db = open();
        ASSERT_TRUE(await(db.upsertUser(user("u1"))));
        ASSERT_TRUE(await(db.upsertSession(session("s1", "u1", "kept-token"))));
    }
    {
        auto db = open();
        Recorder sessions(db.watchFirstSession());
        ASSERT_TRUE(sessions.waitFor(1));
        ASSERT_TRUE(sessions.values[0]);
        EXPECT_EQ(sessions.values[0]->token, "kept-token");
    }
    // The row is still in the file, but the key to its token is gone. The watch then gives an
    // absent session and not an error.
    credentials->secrets.clear();
    auto db = open();
    Recorder sessions(db.watchFirstSession());
    ASSERT_TRUE(sessions.waitFor(1));
    EXPECT_EQ(sessions.values[0], std::nullopt);
}

TEST_F(WardenDatabaseTest, AStoredNameOutsideItsEnumerationFailsTheWatch) {
    auto db = open();
    ASSERT_TRUE(await(db.upsertUser(user("u1"))));
    // Written past the record mapping and before the watch starts, so the very first read meets
    // the bad name. Unlike a token that cannot be opened, this ends up in errors, not as an empty
    // value.
    ASSERT_TRUE(await(db.database().run([](store::Connection& c) { c.execute("UPDATE user SET role = 'root';"); })));
    Recorder users(db.watchFirstUser());
    ASSERT_TRUE(fwtest::waitUntil([&] { return !users.errors.empty(); }));
    EXPECT_EQ(users.errors[0], "Cannot read user.role: no such value: 'root'");
}

TEST_F(WardenDatabaseTest, AFileOfAnotherVersionIsRecreated) {
    {
        // The file claims version 3 where the store expects 1, and its user table has only an id
        // column. The last upsert of this test can succeed only if the table was built anew. The
        // scope closes the file before the store opens it.
        SQLite::Database file((dir.path() + "/warden.sqlite").toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        file.exec("CREATE TABLE user (id TEXT); INSERT INTO user VALUES ('ghost'); PRAGMA user_version = 3;");
    }
    auto db = open();
    Recorder users(db.watchFirstUser());
    ASSERT_TRUE(users.waitFor(1));
    EXPECT_EQ(users.values[0], std::nullopt);
    EXPECT_EQ(std::get<std::int64_t>(raw(db, "PRAGMA user_version;")[0][0]), 1);
    ASSERT_TRUE(await(db.upsertUser(user("u1"))));
}

TEST(DateTimeColumns, UtcAndLocalValuesKeepTheirInstant) {
    using Codec = store::Codec<sprig::DateTime>;
    const sprig::DateTime inUtc = utc("2024-05-01T10:00:00.000123Z");
    const auto stored = Codec::toSql(inUtc);
    EXPECT_EQ(std::get<std::string>(stored), "2024-05-01T10:00:00.000123Z");
    EXPECT_EQ(Codec::fromSql(stored), inUtc);
    // A text with neither a Z nor an offset is read as UTC.
    EXPECT_EQ(Codec::fromSql(std::string("2024-05-01T10:00:00.000")), utc("2024-05-01T10:00:00.000Z"));

    // A text with an offset comes back as that instant in local time.
    const auto local = Codec::fromSql(std::string("2024-05-01T12:00:00.000 +02:00"));
    EXPECT_FALSE(local.isUtc);
    const QDateTime instant(QDate(2024, 5, 1), QTime(10, 0), QTimeZone::utc());
    const QDateTime wall = instant.toLocalTime();
    // A local value holds the wall-clock time counted as if it were UTC. In a zone two hours
    // ahead, offsetFromUtc is 7200 s, which adds 7,200,000 ms to the instant, so 10:00 UTC becomes
    // 12:00; the last factor turns milliseconds into microseconds.
    EXPECT_EQ(local.micros, (wall.toMSecsSinceEpoch() + wall.offsetFromUtc() * 1000LL) * 1000);
    // Written again it names the same instant, whatever the local zone.
    const auto again = Codec::fromSql(Codec::toSql(local));
    EXPECT_EQ(again, local);
    EXPECT_THROW(Codec::fromSql(std::string("soon")), store::DecodeError);
}
