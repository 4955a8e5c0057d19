#pragma once
// The signed-in user as the shell sees it: loading until the account client
// has given its first value, then the user or none. The router's redirect,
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
    explicit CurrentUser(sprig::Stream<std::optional<keystone::WardenUser>> users) {
        sub_ = users.subscribe([this](const std::optional<keystone::WardenUser>& user) {
            UserValue next = UserValue::of(user);
            if (next != value_.state()) value_.setState(std::move(next));
        });
    }
    CurrentUser(const CurrentUser&) = delete;
    CurrentUser& operator=(const CurrentUser&) = delete;

    const UserValue& value() const { return value_.state(); }
    // The value now, then every change.
    sprig::Stream<UserValue> changes() const { return value_.changes(); }

private:
    StateHolder<UserValue> value_;
    sprig::Subscription sub_;
};

// Kept for the run; provided by the composition root.
extern const Provider<CurrentUser> currentUserProvider;

}  // namespace atrium
