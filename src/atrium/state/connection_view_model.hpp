#pragma once
// Whether the realtime connection is up. While it is lost and the socket is
// trying to get it back, edits still reach the server but other members'
// changes do not arrive, so the editor says so.

#include "atrium/account/account.hpp"
#include "atrium/providers/provider_container.hpp"
#include "atrium/providers/state_holder.hpp"

#include <memory>
#include <vector>

namespace atrium {

enum class ConnectionStatus {
    online,
    reconnecting,  // lost, and being re-established
    off,           // not meant to be connected (nobody signed in, or refused)
};

class ConnectionViewModel {
public:
    explicit ConnectionViewModel(std::shared_ptr<Account> account);
    ~ConnectionViewModel();
    ConnectionViewModel(const ConnectionViewModel&) = delete;
    ConnectionViewModel& operator=(const ConnectionViewModel&) = delete;

    ConnectionStatus state() const { return state_.state(); }
    // The status now and after every change.
    sprig::Stream<ConnectionStatus> changes() const { return state_.changes(); }

private:
    void update();

    std::shared_ptr<Account> account_;
    StateHolder<ConnectionStatus> state_;
    std::vector<RealtimeSocket::HandlerId> handlers_;
};

// Released when no screen shows it.
extern const Provider<ConnectionViewModel> connectionViewModelProvider;

}  // namespace atrium
