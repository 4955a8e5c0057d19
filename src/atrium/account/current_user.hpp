#pragma once
// The signed-in user as the shell sees it: loading until the account client
// has given its first value (and while a saved sign-in waits for the server),
// then the user or none. The router's redirect,
// the window shell and the workspace tabs follow it.

#include "atrium/providers/provider_container.hpp"
#include "atrium/providers/state_holder.hpp"

#include "keystone/project/warden_user.hpp"
#include "sprig/stream.hpp"

#include <optional>

namespace atrium {

struct UserValue {
    bool loading = true;
    std::optional<keystone::WardenUser> user;

    static UserValue of(std::optional<keystone::WardenUser> user) { return UserValue{false, std::move(user)}; }
    // A user whose first name is set: one who finished signing in.
    bool hasFirstName() const { return user && user->firstName && !user->firstName->empty(); }
    bool operator==(const UserValue&) const = default;
};

class CurrentUser {
public:
    // `waiting`: whether a saved sign-in still waits for the server; nobody
    // signed in meanwhile counts as loading, not as signed out.
    explicit CurrentUser(sprig::Stream<std::optional<keystone::WardenUser>> users, sprig::Stream<bool> waiting = {}) {
        waitingSub_ = waiting.subscribe([this](bool w) {
            waiting_ = w;
            publish();
        });
        sub_ = users.subscribe([this](const std::optional<keystone::WardenUser>& user) {
            user_ = user;
            seen_ = true;
            publish();
        });
    }
    CurrentUser(const CurrentUser&) = delete;
    CurrentUser& operator=(const CurrentUser&) = delete;

    const UserValue& value() const { return value_.state(); }
    // The value now, then every change.
    sprig::Stream<UserValue> changes() const { return value_.changes(); }

private:
    void publish() {
        if (!seen_) return;
        UserValue next = waiting_ && !user_ ? UserValue{} : UserValue::of(user_);
        if (next != value_.state()) value_.setState(std::move(next));
    }

    StateHolder<UserValue> value_;
    std::optional<keystone::WardenUser> user_;
    bool seen_ = false;
    bool waiting_ = false;
    sprig::Subscription waitingSub_;
    sprig::Subscription sub_;
};

// Kept for the run; provided by the composition root.
extern const Provider<CurrentUser> currentUserProvider;

}  // namespace atrium
