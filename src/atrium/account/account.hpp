#pragma once
// What the repositories and the project state need of the account client: the
// signed-in user, sign-out, and the realtime socket. `WardenAccount` is the
// real one; tests may use fakes.

#include "keystone/project/warden_user.hpp"
#include "sprig/json.hpp"
#include "sprig/stream.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace warden {
class Warden;
namespace net {
class SocketClient;
}
struct WardenUser;
}  // namespace warden

namespace atrium {

class RealtimeSocket {
public:
    using Handler = std::function<void(const sprig::Json& payload)>;
    using TakingHandler = std::function<void(sprig::Json&& payload)>;
    using HandlerId = std::uint64_t;

    virtual ~RealtimeSocket() = default;
    // Every later event of that name passes its payload to the handler.
    virtual HandlerId on(const std::string& event, Handler handler) = 0;
    // The same, handing the payload over after the `on` handlers saw it: for
    // the one reader of large payloads, which frees them as it reads.
    virtual HandlerId take(const std::string& event, TakingHandler handler) = 0;
    virtual void off(HandlerId id) = 0;
    // A plain emit with one payload, no acknowledgement, sent only while
    // connected: what the application sends is live (presence, selections,
    // edits as they happen), and a copy replayed after a reconnection would
    // bring back what others have changed since.
    virtual void emitEvent(const std::string& event, const sprig::Json& payload) = 0;
    virtual void connect() = 0;
    virtual void disconnect() = 0;
    virtual bool connected() const = 0;
    virtual bool active() const = 0;  // connected, or trying to be
};

class Account {
public:
    virtual ~Account() = default;
    // The signed-in user now, once requests and the socket go out as them;
    // none after sign-out.
    virtual std::optional<keystone::WardenUser> currentUser() const = 0;
    // The signed-in user now and after every change.
    virtual sprig::Stream<std::optional<keystone::WardenUser>> userChanges() const = 0;
    // Starts signing out; does not wait for it.
    virtual void signOut() = 0;
    virtual RealtimeSocket& socket() = 0;
};

class SocketClientAdapter final : public RealtimeSocket {
public:
    explicit SocketClientAdapter(warden::net::SocketClient& socket) : socket_(socket) {}
    HandlerId on(const std::string& event, Handler handler) override;
    HandlerId take(const std::string& event, TakingHandler handler) override;
    void off(HandlerId id) override;
    void emitEvent(const std::string& event, const sprig::Json& payload) override;
    void connect() override;
    void disconnect() override;
    bool connected() const override;
    bool active() const override;

private:
    warden::net::SocketClient& socket_;
};

class WardenAccount final : public Account {
public:
    explicit WardenAccount(std::shared_ptr<warden::Warden> warden);
    std::optional<keystone::WardenUser> currentUser() const override;
    sprig::Stream<std::optional<keystone::WardenUser>> userChanges() const override;
    void signOut() override;
    RealtimeSocket& socket() override { return socket_; }

    warden::Warden& warden() const { return *warden_; }
    const std::shared_ptr<warden::Warden>& wardenPtr() const { return warden_; }

private:
    std::shared_ptr<warden::Warden> warden_;
    SocketClientAdapter socket_;
};

// The account client's user record as members carry it.
keystone::WardenUser toMemberUser(const warden::WardenUser& user);

}  // namespace atrium
