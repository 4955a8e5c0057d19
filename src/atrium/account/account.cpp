#include "atrium/account/account.hpp"

#include "warden/warden.hpp"

namespace atrium {

RealtimeSocket::HandlerId SocketClientAdapter::on(const std::string& event, Handler handler) {
    return socket_.on(event, std::move(handler));
}
RealtimeSocket::HandlerId SocketClientAdapter::take(const std::string& event, TakingHandler handler) {
    return socket_.take(event, std::move(handler));
}
void SocketClientAdapter::off(HandlerId id) { socket_.off(id); }
void SocketClientAdapter::emitEvent(const std::string& event, const sprig::Json& payload) {
    socket_.emitVolatile(event, payload);
}
void SocketClientAdapter::connect() { socket_.connect(); }
void SocketClientAdapter::disconnect() { socket_.disconnect(); }
bool SocketClientAdapter::connected() const { return socket_.connected(); }
bool SocketClientAdapter::active() const { return socket_.active(); }

WardenAccount::WardenAccount(std::shared_ptr<warden::Warden> warden)
    : warden_(std::move(warden)), socket_(warden_->socket()) {}

std::optional<keystone::WardenUser> WardenAccount::currentUser() const {
    const auto& user = warden_->signedInUser();
    if (!user) return std::nullopt;
    return toMemberUser(*user);
}

sprig::Stream<std::optional<keystone::WardenUser>> WardenAccount::userChanges() const {
    return warden_->signedInUserChanges().map([](const std::optional<warden::WardenUser>& user) {
        return user ? std::optional(toMemberUser(*user)) : std::nullopt;
    });
}

void WardenAccount::signOut() {
    // Runs on by itself; nobody waits for it.
    auto signingOut = warden_->signOut();
}

keystone::WardenUser toMemberUser(const warden::WardenUser& user) {
    return keystone::WardenUser{
        .id = user.id,
        .firstName = user.firstName,
        .lastName = user.lastName,
        .email = user.email,
        .emailVerified = user.emailVerified,
        .image = user.image,
        .createdAt = user.createdAt,
        .updatedAt = user.updatedAt,
        .twoFactorEnabled = user.twoFactorEnabled,
        .role = user.role == warden::UserRole::admin ? keystone::UserRole::admin : keystone::UserRole::user,
        .banned = user.banned,
        .banReason = user.banReason,
        .banExpires = user.banExpires,
    };
}

}  // namespace atrium
