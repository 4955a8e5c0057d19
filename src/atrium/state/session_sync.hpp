#pragma once
// Keeps the local cache to the signed-in account. The repositories' realtime
// handlers are registered once, whoever is signed in. Whenever the signed-in
// user changes (sign-in, sign-out, another account) the socket goes down, the
// store's users and projects are emptied (the rest goes by cascade), and the
// socket comes back up for the new user; only then does `users()` name the
// new user, so the project state never reads one account's cache for another.

#include "atrium/providers/state_holder.hpp"
#include "atrium/store/atrium_database.hpp"

#include "keystone/project/warden_user.hpp"
#include "sprig/stream.hpp"

#include <memory>
#include <optional>

namespace atrium {

class Account;
class ProjectRepository;
class ProjectDataRepository;

class SessionSync : public std::enable_shared_from_this<SessionSync> {
public:
    SessionSync(std::shared_ptr<Account> account, AtriumDatabase database, std::shared_ptr<ProjectRepository> project,
                std::shared_ptr<ProjectDataRepository> projectData);
    SessionSync(const SessionSync&) = delete;
    SessionSync& operator=(const SessionSync&) = delete;

    // Once per run, at start-up.
    void start();

    // The user whose data the store holds: none while signed out and while the
    // cache is being emptied for a change of account.
    const std::optional<keystone::WardenUser>& user() const { return user_.state(); }
    sprig::Stream<std::optional<keystone::WardenUser>> users() const { return user_.changes(); }

private:
    void onUser(const std::optional<keystone::WardenUser>& user);

    std::shared_ptr<Account> account_;
    AtriumDatabase database_;
    std::shared_ptr<ProjectRepository> project_;
    std::shared_ptr<ProjectDataRepository> projectData_;
    StateHolder<std::optional<keystone::WardenUser>> user_;
    bool seen_ = false;
    std::optional<std::string> userId_;  // of the last value from the account client
    unsigned generation_ = 0;
    sprig::Subscription sub_;
};

}  // namespace atrium
