#include "atrium/state/connection_view_model.hpp"

#include "atrium/state/atrium_services.hpp"

namespace atrium {

ConnectionViewModel::ConnectionViewModel(std::shared_ptr<Account> account) : account_(std::move(account)) {
    RealtimeSocket& socket = account_->socket();
    // The socket raises each of these after its own state has changed.
    for (const char* event : {"connect", "disconnect", "connect_error", "reconnect_attempt", "reconnect_failed"})
        handlers_.push_back(socket.on(event, [this](const sprig::Json&) { update(); }));
    update();
}

ConnectionViewModel::~ConnectionViewModel() {
    for (auto id : handlers_) account_->socket().off(id);
}

void ConnectionViewModel::update() {
    const RealtimeSocket& socket = account_->socket();
    const ConnectionStatus next = socket.connected() ? ConnectionStatus::online
                                  : socket.active()  ? ConnectionStatus::reconnecting
                                                     : ConnectionStatus::off;
    if (next != state_.state()) state_.setState(next);
}

const Provider<ConnectionViewModel> connectionViewModelProvider{
    "connectionViewModelProvider", Lifetime::releaseWhenUnused,
    [](ProviderContainer& c, const NoKey&) { return std::make_shared<ConnectionViewModel>(c.read(atriumProvider)->account); }};

}  // namespace atrium
