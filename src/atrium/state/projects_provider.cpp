#include "atrium/state/projects_provider.hpp"

#include "atrium/account/account.hpp"
#include "atrium/repositories/project_repository.hpp"
#include "atrium/shell/shell.hpp"
#include "atrium/state/session_sync.hpp"
#include "atrium/state/toast_lifetime.hpp"

#include "keystone/core/toasts.hpp"

#include <QCoro/QCoroTask>
#include <QDebug>
#include <QString>
#include <QTimer>

#include <algorithm>

#include <chrono>

namespace atrium {

using keystone::Project;
using keystone::ToastType;

namespace {
constexpr sprig::Millis kMyProjectDelay{std::chrono::seconds{1}};
constexpr sprig::Millis kFirstRetry{std::chrono::seconds{5}};
constexpr sprig::Millis kLastRetry{std::chrono::seconds{60}};

// Resumes after `delay` on the clock. Holds plain pointers only: GCC 12
// mishandles awaiter temporaries with owning members.
struct Delay {
    sprig::Clock* clock;
    sprig::Millis delay;
    std::unique_ptr<sprig::TimerHandle>* timer;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) { *timer = clock->schedule(delay, [h] { h.resume(); }); }
    void await_resume() const noexcept {}
};
}  // namespace

bool isInvitation(const Project& project, const std::string& email, const std::optional<std::string>& userId) {
    const QString wanted = QString::fromStdString(email);
    auto sameEmail = [&](const keystone::Member& m) {
        return QString::fromStdString(m.email).compare(wanted, Qt::CaseInsensitive) == 0;
    };
    const bool accepted = std::ranges::any_of(project.members, [&](const keystone::Member& m) {
        return m.userId && ((userId && m.userId == userId) || sameEmail(m));
    });
    if (accepted) return false;
    return std::ranges::any_of(project.members, [&](const keystone::Member& m) { return !m.userId && sameEmail(m); });
}

std::vector<Project> ownProjects(const std::vector<Project>& projects, const std::string& email,
                                 const std::optional<std::string>& userId) {
    std::vector<Project> own;
    for (const auto& p : projects)
        if (!isInvitation(p, email, userId)) own.push_back(p);
    return own;
}

std::shared_ptr<ProjectsProvider> ProjectsProvider::create(AtriumServices services) {
    auto provider = std::make_shared<ProjectsProvider>(std::move(services));
    provider->start();
    return provider;
}

ProjectsProvider::ProjectsProvider(AtriumServices services) : services_(std::move(services)) {}

void ProjectsProvider::start() {
    std::weak_ptr<ProjectsProvider> weak = weak_from_this();
    userSub_ = services_.session->users().subscribe([weak](const std::optional<keystone::WardenUser>& user) {
        if (auto self = weak.lock()) self->rebuild(user);
    });
}

void ProjectsProvider::rebuild(const std::optional<keystone::WardenUser>& user) {
    std::optional<std::string> email = user ? std::optional(user->email) : std::nullopt;
    if (seen_ && email == email_) return;  // only the e-mail matters here
    seen_ = true;
    email_ = email;
    const unsigned generation = ++generation_;
    storeSub_.reset();
    retry_.reset();
    pending_.reset();
    checking_ = false;  // a check still waiting belongs to the last build and ends when it wakes
    fetched_ = Fetched::nothing;
    if (state_.state()) state_.setState(std::nullopt);
    if (!email) return;  // stays loading until somebody signs in

    load(generation, kFirstRetry);
}

void ProjectsProvider::load(unsigned generation, sprig::Millis retry) {
    [](std::shared_ptr<ProjectsProvider> self, unsigned generation, sprig::Millis retry) -> QCoro::Task<void> {
        ProjectRepository& repo = *self->services_.project;
        auto reading = repo.local->getProjects();
        auto stored = co_await reading;
        if (!self->current(generation)) co_return;
        if (!stored) qWarning().noquote() << "Reading the stored projects failed:" << stored.error().message.c_str();
        if (stored && stored->empty()) {
            auto fetching = repo.remote->getProjects();
            auto fetched = co_await fetching;
            if (!self->current(generation)) co_return;
            if (!fetched) {
                // The list stays loading and the fetch is tried again, less
                // often each time; only the first failure is shown.
                if (retry == kFirstRetry)
                    self->services_.toasts->addMessage(fetched.error().message, ToastType::error, kToastLifetime);
                std::weak_ptr<ProjectsProvider> weak = self;
                self->retry_ = self->services_.clock->schedule(retry, [weak, generation, retry] {
                    // Not from inside the timer's own callback: the next wait replaces it.
                    QTimer::singleShot(0, [weak, generation, retry] {
                        if (auto s = weak.lock(); s && s->current(generation))
                            s->load(generation, std::min(retry * 2, kLastRetry));
                    });
                });
                co_return;
            }
            auto saving = repo.local->saveProjects(*fetched);
            auto saved = co_await saving;
            if (!self->current(generation)) co_return;
            if (!saved) qWarning().noquote() << "Saving the projects failed:" << saved.error().message.c_str();
            if (ownProjects(*fetched, *self->email_).empty()) self->fetched_ = Fetched::noOwnProject;
        }
        std::weak_ptr<ProjectsProvider> weak = self;
        self->storeSub_ = repo.local->getProjectsChanges().subscribe(
            [weak, generation](const std::vector<Project>& projects) {
                if (auto s = weak.lock()) s->enqueue(generation, projects);
            },
            [](const sprig::Failure& f) {
                qWarning().noquote() << "Following the stored projects failed:" << f.message.c_str();
            });
    }(shared_from_this(), generation, retry);
}

bool ProjectsProvider::onSignInPage() const {
    const std::string location = services_.router ? services_.router->location() : std::string();
    return location == "/auth" || location.starts_with("/auth/") || location.starts_with("/auth?");
}

void ProjectsProvider::enqueue(unsigned generation, std::vector<Project> projects) {
    if (!current(generation)) return;
    pending_ = std::move(projects);
    if (checking_) return;  // the running check takes it in turn
    checking_ = true;

    // One check at a time. Each list is the whole store, so only the newest
    // one waits: a stale empty list must not start another one-second wait.
    [](std::shared_ptr<ProjectsProvider> self, unsigned generation) -> QCoro::Task<void> {
        while (self->current(generation) && self->pending_) {
            std::vector<Project> list = std::move(*std::exchange(self->pending_, std::nullopt));
            const std::string email = self->email_.value_or("");
            if (!ownProjects(list, email).empty()) {
                self->state_.setState(std::move(list));
                continue;
            }
            std::unique_ptr<sprig::TimerHandle> timer;  // cancelled if the check is dropped while waiting
            co_await Delay{self->services_.clock, kMyProjectDelay, &timer};
            if (!self->current(generation)) break;
            if (!self->services_.account->currentUser()) {
                self->state_.setState(std::vector<Project>{});
                continue;
            }
            // Not while the user is still on the sign-in page (a first sign-in's
            // name step): the project is made once they reach the workspace.
            // The wait holds no claim on this provider.
            bool gone = false;
            while (self->onSignInPage()) {
                sprig::Clock* clock = self->services_.clock;
                std::weak_ptr<ProjectsProvider> weak = std::exchange(self, nullptr);
                std::unique_ptr<sprig::TimerHandle> wait;
                co_await Delay{clock, kMyProjectDelay, &wait};
                self = weak.lock();
                if (!self || !self->current(generation)) {
                    gone = true;
                    break;
                }
            }
            if (gone) {
                if (!self) co_return;
                break;
            }
            if (!self->services_.account->currentUser()) {
                self->state_.setState(std::vector<Project>{});
                continue;
            }
            ProjectRepository& repo = *self->services_.project;
            auto& toasts = *self->services_.toasts;

            // Only a successful look at the server may show that there is no own project.
            const Fetched known = std::exchange(self->fetched_, Fetched::nothing);
            if (known != Fetched::noOwnProject) {
                auto fetching = repo.remote->getProjects();
                auto fetched = co_await fetching;
                if (!self->current(generation)) break;
                if (!fetched) {
                    toasts.addMessage(fetched.error().message, ToastType::error, kToastLifetime);
                    self->state_.setState(std::move(list));
                    continue;
                }
                if (!ownProjects(*fetched, email).empty()) {
                    // The store was behind: take the server's list; the store's next list follows.
                    auto saving = repo.local->saveProjects(*fetched);
                    auto saved = co_await saving;
                    if (!self->current(generation)) break;
                    if (!saved) qWarning().noquote() << "Saving the projects failed:" << saved.error().message.c_str();
                    self->state_.setState(std::move(*fetched));
                    continue;
                }
            }

            auto creating = repo.remote->createProject(kMyProjectName);
            auto created = co_await creating;
            if (!self->current(generation)) break;
            if (!created) {
                toasts.addMessage(created.error().message, ToastType::error, kToastLifetime);
                self->state_.setState(std::vector<Project>{});
                continue;
            }
            std::vector<Project> one{*created};
            auto saving = repo.local->saveProjects(std::move(one));
            auto saved = co_await saving;
            if (!self->current(generation)) break;
            if (!saved) qWarning().noquote() << "Saving the new project failed:" << saved.error().message.c_str();
            // Lists from before the save are stale; the store sends the next one after it.
            self->pending_.reset();
            auto reading = repo.local->getProjects();
            auto all = co_await reading;
            if (!self->current(generation)) break;
            self->state_.setState(all ? std::move(*all) : std::vector<Project>{*created});
        }
        if (self->current(generation)) self->checking_ = false;
    }(shared_from_this(), generation);
}

}  // namespace atrium
