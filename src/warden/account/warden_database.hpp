#pragma once
// The account client's own store "warden": the signed-in user and the sessions
// received from the server, as copies of server records. Session tokens are
// sealed before they are written and opened when they are read.

#include "warden/account/models.hpp"
#include "warden/account/token_sealer.hpp"

#include "platform/credentials.hpp"
#include "sprig/result.hpp"
#include "sprig/stream.hpp"
#include "store/datetime_codec.hpp"
#include "store/store.hpp"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <string>

namespace warden {

struct DWardenUser {
    std::string id;
    std::optional<std::string> firstName;
    std::optional<std::string> lastName;
    std::string email;
    bool emailVerified = false;
    std::optional<std::string> image;
    sprig::DateTime createdAt;
    sprig::DateTime updatedAt;
    bool twoFactorEnabled = false;
    UserRole role = UserRole::user;
    bool banned = false;
    std::optional<std::string> banReason;
    std::optional<sprig::DateTime> banExpires;
    bool operator==(const DWardenUser&) const = default;
};

struct DWardenSession {
    std::string id;
    std::optional<sprig::DateTime> expiresAt;
    std::string token;  // sealed
    sprig::DateTime createdAt;
    sprig::DateTime updatedAt;
    std::optional<std::string> ipAddress;
    std::string deviceName;
    DeviceType deviceType = DeviceType::linux;
    std::string userId;
    std::optional<std::string> impersonatedBy;
    bool operator==(const DWardenSession&) const = default;
};

using UserRoleCodec = store::EnumCodec<UserRole, kUserRoleNames>;
using DeviceTypeCodec = store::EnumCodec<DeviceType, kDeviceTypeNames>;

struct WardenUsers final : store::Table<DWardenUser> {
    WardenUsers() : Table("user", "WardenUsersCompanion") {}
    store::Col<DWardenUser, std::string> id{this, "id", &DWardenUser::id, store::primaryKey()};
    store::Col<DWardenUser, std::optional<std::string>> firstName{this, "firstName", &DWardenUser::firstName};
    store::Col<DWardenUser, std::optional<std::string>> lastName{this, "lastName", &DWardenUser::lastName};
    store::Col<DWardenUser, std::string> email{this, "email", &DWardenUser::email};
    store::Col<DWardenUser, bool> emailVerified{this, "emailVerified", &DWardenUser::emailVerified};
    store::Col<DWardenUser, std::optional<std::string>> image{this, "image", &DWardenUser::image};
    store::Col<DWardenUser, sprig::DateTime> createdAt{this, "createdAt", &DWardenUser::createdAt};
    store::Col<DWardenUser, sprig::DateTime> updatedAt{this, "updatedAt", &DWardenUser::updatedAt};
    store::Col<DWardenUser, bool> twoFactorEnabled{this, "twoFactorEnabled", &DWardenUser::twoFactorEnabled};
    store::Col<DWardenUser, UserRole, UserRoleCodec> role{this, "role", &DWardenUser::role};
    store::Col<DWardenUser, bool> banned{this, "banned", &DWardenUser::banned};
    store::Col<DWardenUser, std::optional<std::string>> banReason{this, "banReason", &DWardenUser::banReason};
    store::Col<DWardenUser, std::optional<sprig::DateTime>> banExpires{this, "banExpires", &DWardenUser::banExpires};
};

struct WardenSessions final : store::Table<DWardenSession> {
    WardenSessions() : Table("session", "WardenSessionsCompanion") {}
    store::Col<DWardenSession, std::string> id{this, "id", &DWardenSession::id, store::primaryKey()};
    store::Col<DWardenSession, std::optional<sprig::DateTime>> expiresAt{this, "expiresAt",
                                                                         &DWardenSession::expiresAt};
    store::Col<DWardenSession, std::string> token{this, "token", &DWardenSession::token};
    store::Col<DWardenSession, sprig::DateTime> createdAt{this, "createdAt", &DWardenSession::createdAt};
    store::Col<DWardenSession, sprig::DateTime> updatedAt{this, "updatedAt", &DWardenSession::updatedAt};
    store::Col<DWardenSession, std::optional<std::string>> ipAddress{this, "ipAddress", &DWardenSession::ipAddress};
    store::Col<DWardenSession, std::string> deviceName{this, "deviceName", &DWardenSession::deviceName};
    store::Col<DWardenSession, DeviceType, DeviceTypeCodec> deviceType{this, "deviceType",
                                                                       &DWardenSession::deviceType};
    store::Col<DWardenSession, std::string> userId{this, "userId", &DWardenSession::userId,
                                                   store::references("user", store::OnDelete::Cascade)};
    store::Col<DWardenSession, std::optional<std::string>> impersonatedBy{this, "impersonatedBy",
                                                                          &DWardenSession::impersonatedBy};
};

const WardenUsers& wardenUsers();
const WardenSessions& wardenSessions();
using WardenUsersCompanion = store::Insert<DWardenUser>;
using WardenSessionsCompanion = store::Insert<DWardenSession>;

// "warden", schema version 1: "user", then "session".
store::Schema wardenSchema();

// Between the account models and the rows: every column present, NULLs included.
DWardenUser toRow(const WardenUser& user);
WardenUsersCompanion toCompanion(const WardenUser& user);
WardenUser toObject(const DWardenUser& row);
DWardenSession toRow(const WardenSession& session, const TokenSealer& sealer);
WardenSessionsCompanion toCompanion(const WardenSession& session, const TokenSealer& sealer);
// None when the stored token does not open (another key, or an altered row).
std::optional<WardenSession> toObject(const DWardenSession& row, const TokenSealer& sealer);

// A handle: copies share the one database and sealing key.
class WardenDatabase {
public:
    // Loads (or makes) the sealing key; the file itself opens with the first statement.
    static QCoro::Task<sprig::Result<WardenDatabase>> open(std::shared_ptr<platform::CredentialStore> credentials);
    WardenDatabase(std::shared_ptr<store::Database> db, std::shared_ptr<const TokenSealer> sealer);

    // Every user, and through the foreign key every session; returns how many users.
    QCoro::Task<sprig::Result<int>> deleteAllUsers();
    QCoro::Task<sprig::Result<void>> upsertUser(const WardenUser& user);
    QCoro::Task<sprig::Result<void>> upsertSession(const WardenSession& session);

    // The earliest-stored user, none when signed out; with `everyRead`, each
    // read after a write is passed on even when it equals the one before.
    sprig::Stream<std::optional<WardenUser>> watchFirstUser(bool everyRead = false);
    // The earliest-stored session.
    sprig::Stream<std::optional<WardenSession>> watchFirstSession();
    // The session with this id, so the client can follow its own session.
    sprig::Stream<std::optional<WardenSession>> watchSession(const std::string& id);

    store::Database& database() { return *db_; }

private:
    std::shared_ptr<store::Database> db_;
    std::shared_ptr<const TokenSealer> sealer_;
};

}  // namespace warden
