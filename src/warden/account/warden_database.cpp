/*
 * Converts account records to and from store rows and offers the writes and watches on them. A
 * write goes from model to row to companion to upsert; a watch maps each list of rows it receives
 * to one optional model. Tokens are sealed on the way to a row and opened on the way back, so code
 * working with the models sees only plain tokens. WardenDatabase::open() supplies the database and
 * the sealer that the other methods rely on.
 */
#include "warden/account/warden_database.hpp"

namespace warden {

const WardenUsers& wardenUsers() {
    // There must be one table object for the whole run: its columns are built with its address,
    // and the schema keeps a pointer to it.
    static const WardenUsers table;
    return table;
}

const WardenSessions& wardenSessions() {
    static const WardenSessions table;
    return table;
}

store::Schema wardenSchema() { return store::Schema{"warden", 1, {&wardenUsers(), &wardenSessions()}}; }

// The values are matched by position, so they must follow the order of the row's members. Swapping
// two of the same type, such as createdAt and updatedAt, would compile and store them wrongly.
DWardenUser toRow(const WardenUser& u) {
    return DWardenUser{u.id,        u.firstName, u.lastName,         u.email, u.emailVerified,
                       u.image,     u.createdAt, u.updatedAt,        u.twoFactorEnabled, u.role,
                       u.banned,    u.banReason, u.banExpires};
}

WardenUsersCompanion toCompanion(const WardenUser& user) { return wardenUsers().toInsert(toRow(user)); }

WardenUser toObject(const DWardenUser& r) {
    return WardenUser{r.id,        r.firstName, r.lastName,         r.email, r.emailVerified,
                      r.image,     r.createdAt, r.updatedAt,        r.twoFactorEnabled, r.role,
                      r.banned,    r.banReason, r.banExpires};
}

DWardenSession toRow(const WardenSession& s, const TokenSealer& sealer) {
    // The session's id is bound into the sealed token, so a row whose id changes later no longer
    // opens. Rows made twice from one session compare unequal, because each sealing gives a
    // different text.
    return DWardenSession{s.id,         s.expiresAt,  sealer.seal(s.token, s.id), s.createdAt, s.updatedAt,
                          s.ipAddress,  s.deviceName, s.deviceType,               s.userId,    s.impersonatedBy};
}

WardenSessionsCompanion toCompanion(const WardenSession& session, const TokenSealer& sealer) {
    return wardenSessions().toInsert(toRow(session, sealer));
}

std::optional<WardenSession> toObject(const DWardenSession& r, const TokenSealer& sealer) {
    auto token = sealer.open(r.token, r.id);
    if (!token) {
        // The log names the session's id and leaves out the token.
        qWarning("warden: the token of stored session %s does not open; treating the session as absent", r.id.c_str());
        return std::nullopt;
    }
    return WardenSession{r.id,        r.expiresAt,  std::move(*token), r.createdAt, r.updatedAt,
                         r.ipAddress, r.deviceName, r.deviceType,      r.userId,    r.impersonatedBy};
}

QCoro::Task<sprig::Result<WardenDatabase>> WardenDatabase::open(std::shared_ptr<platform::CredentialStore> credentials) {
    // The store's thread opens and migrates the file while the key is read
    // (or made) here.
    auto db = store::Database::open(wardenSchema());
    auto loadTask = TokenSealer::load(std::move(credentials));
    sprig::Result<TokenSealer> sealer = co_await loadTask;
    // Without a key no token could be written or read, so the error ends the opening and no handle
    // is made.
    if (!sealer) co_return std::unexpected(sealer.error());
    co_return WardenDatabase(std::move(db), std::make_shared<const TokenSealer>(std::move(*sealer)));
}

WardenDatabase::WardenDatabase(std::shared_ptr<store::Database> db, std::shared_ptr<const TokenSealer> sealer)
    : db_(std::move(db)), sealer_(std::move(sealer)) {}

QCoro::Task<sprig::Result<int>> WardenDatabase::deleteAllUsers() { return db_->remove(wardenUsers()); }

// This is no coroutine: the user is converted before the call returns, so the reference is not
// needed by this function afterwards.
QCoro::Task<sprig::Result<void>> WardenDatabase::upsertUser(const WardenUser& user) {
    return db_->upsert(wardenUsers(), toCompanion(user));
}

// Sealing happens during the call itself, so an exception from seal() reaches the caller directly
// and not through the Result. The row refers to its user, so store that user first.
QCoro::Task<sprig::Result<void>> WardenDatabase::upsertSession(const WardenSession& session) {
    return db_->upsert(wardenSessions(), toCompanion(session, *sealer_));
}

sprig::Stream<std::optional<WardenUser>> WardenDatabase::watchFirstUser(bool everyRead) {
    auto query = wardenUsers().select().take(1);
    // Read before the query is moved into the lambda. Inside the argument list the order of
    // evaluation is open, and the query could already be empty.
    auto tables = query.tables();
    auto rows = db_->watchJob<std::vector<DWardenUser>>(
        std::move(tables), [query = std::move(query)](store::Connection& c) { return c.select(query); },
        everyRead ? store::Database::Repeats::deliver : store::Database::Repeats::skip);
    return rows.map([](const std::vector<DWardenUser>& rows) {
        // The explicit optional gives both branches a common type; no row means no user.
        return rows.empty() ? std::nullopt : std::optional<WardenUser>(toObject(rows.front()));
    });
}

sprig::Stream<std::optional<WardenSession>> WardenDatabase::watchFirstSession() {
    // The mapper holds its own share of the sealer rather than this handle, so the stream can
    // outlive the WardenDatabase it came from.
    return db_->watch(wardenSessions().select().take(1))
        .map([sealer = sealer_](const std::vector<DWardenSession>& rows) {
            return rows.empty() ? std::nullopt : toObject(rows.front(), *sealer);
        });
}

sprig::Stream<std::optional<WardenSession>> WardenDatabase::watchSession(const std::string& id) {
    // The id is the primary key, so at most one row matches. A missing row and a row whose token
    // does not open both arrive as nullopt.
    return db_->watch(wardenSessions().select().filter(wardenSessions().id.equals(id)))
        .map([sealer = sealer_](const std::vector<DWardenSession>& rows) {
            return rows.empty() ? std::nullopt : toObject(rows.front(), *sealer);
        });
}

}  // namespace warden
