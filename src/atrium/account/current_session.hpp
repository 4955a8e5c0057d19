#pragma once
// This device's session as the window frame sees it: loading until the
// account client has given its first value, then the session or none.

#include "atrium/providers/provider_container.hpp"
#include "atrium/providers/state_holder.hpp"

#include "sprig/stream.hpp"
#include "warden/account/models.hpp"

#include <optional>

namespace atrium {

struct SessionValue {
    bool loading = true;
    std::optional<warden::WardenSession> session;
    bool operator==(const SessionValue&) const = default;
};

class CurrentSession {
public:
    explicit CurrentSession(sprig::Stream<std::optional<warden::WardenSession>> sessions) {
        sub_ = sessions.subscribe([this](const std::optional<warden::WardenSession>& session) {
            SessionValue next{false, session};
            if (next != value_.state()) value_.setState(std::move(next));
        });
    }
    CurrentSession(const CurrentSession&) = delete;
    CurrentSession& operator=(const CurrentSession&) = delete;

    const SessionValue& value() const { return value_.state(); }
    sprig::Stream<SessionValue> changes() const { return value_.changes(); }

private:
    StateHolder<SessionValue> value_;
    sprig::Subscription sub_;
};

// Kept for the run; provided by the composition root.
extern const Provider<CurrentSession> currentSessionProvider;

}  // namespace atrium
