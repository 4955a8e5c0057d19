/*
 * Follows the account client's user stream and lets no user through until the cache is empty. A
 * change of id withdraws the published user at once, then a coroutine clears the store and
 * publishes the new one. The generation number links the two: a run that wakes to find a newer
 * number stops and leaves the rest to the later run.
 */
#include "atrium/state/session_sync.hpp"

#include "atrium/account/account.hpp"
#include "atrium/repositories/project_data_repository.hpp"
#include "atrium/repositories/project_repository.hpp"

#include <QCoro/QCoroTask>
#include <QDebug>

namespace atrium {

SessionSync::SessionSync(std::shared_ptr<Account> account, AtriumDatabase database,
                         std::shared_ptr<ProjectRepository> project, std::shared_ptr<ProjectDataRepository> projectData)
    : account_(std::move(account)),
      database_(std::move(database)),
      project_(std::move(project)),
      projectData_(std::move(projectData)) {}

void SessionSync::start() {
    project_->initializeRealtime(account_->socket());
    projectData_->initializeRealtime(account_->socket());
    // A shared pointer here would make a cycle, since this object owns the subscription and the
    // subscription owns the callback.
    std::weak_ptr<SessionSync> weak = weak_from_this();
    sub_ = account_->userChanges().subscribe([weak](const std::optional<keystone::WardenUser>& user) {
        if (auto self = weak.lock()) self->onUser(user);
    });
}

void SessionSync::onUser(const std::optional<keystone::WardenUser>& user) {
    std::optional<std::string> id = user ? std::optional(user->id) : std::nullopt;
    // Without seen_, a first value of none would equal the empty userId_ and an earlier run's rows
    // would stay.
    if (seen_ && id == userId_) {
        // The same account with a changed record: nothing to clear.
        if (user_.state() && user_.state() != user) user_.setState(user);
        return;
    }
    seen_ = true;
    userId_ = id;
    const unsigned generation = ++generation_;
    if (user_.state()) user_.setState(std::nullopt);

    // The values come as parameters, which live in the coroutine's frame; captures would die with
    // the temporary lambda.
    [](std::shared_ptr<SessionSync> self, unsigned generation, std::optional<keystone::WardenUser> user)
        -> QCoro::Task<void> {
        RealtimeSocket& socket = self->account_->socket();
        socket.disconnect();
        auto clearing = self->database_.deleteData();
        auto cleared = co_await clearing;
        if (generation != self->generation_) co_return;  // another change came meanwhile
        if (!cleared) {
            // Better no projects than another account's.
            qWarning().noquote() << "Emptying the local cache failed:" << cleared.error().message.c_str();
            co_return;
        }
        if (!user) co_return;
        socket.connect();
        self->user_.setState(std::move(user));
    }(shared_from_this(), generation, user);
}

}  // namespace atrium
