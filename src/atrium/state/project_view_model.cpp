/*
 * Turns three inputs, the signed-in user, the projects list and the project's data, into the state
 * of one open project, or, without a project id, into a navigation to one. The subscriptions made
 * in `start` store the latest input and call `build`, which works from those stored values in a
 * coroutine that may wait on the store. Each build takes a new `generation_`, and an older one
 * gives up after its next wait, so only the newest may set state, store the last project or
 * navigate. A change of account ends the whole flow through `end`.
 */
#include "atrium/state/project_view_model.hpp"

#include "atrium/repositories/preferences_repository.hpp"
#include "atrium/repositories/project_repository.hpp"
#include "atrium/shell/shell.hpp"
#include "atrium/state/project_data_provider.hpp"
#include "atrium/state/project_realtime_view_model.hpp"
#include "atrium/state/projects_provider.hpp"
#include "atrium/state/session_sync.hpp"

#include <QCoro/QCoroTask>
#include <QDebug>
#include <QString>

#include <algorithm>

namespace atrium {

using keystone::Project;

// Two passes rather than one, so that a membership under the user's id wins even when an
// invitation to the same e-mail stands earlier in the list. A member with the same e-mail but
// another user id matches in neither pass.
std::optional<keystone::Member> findOwnMember(const Project& project, const keystone::WardenUser& user) {
    for (const auto& m : project.members)
        if (m.userId == user.id) return m;
    const QString email = QString::fromStdString(user.email);
    for (const auto& m : project.members)
        if (!m.userId && QString::fromStdString(m.email).compare(email, Qt::CaseInsensitive) == 0) return m;
    return std::nullopt;
}

std::shared_ptr<ProjectViewModel> ProjectViewModel::create(ProviderContainer& container,
                                                           std::optional<std::string> projectId) {
    // `start` needs `weak_from_this`, which is empty until a shared pointer owns the object, so it
    // cannot run in the constructor.
    auto vm = std::make_shared<ProjectViewModel>(container, std::move(projectId));
    vm->start();
    return vm;
}

ProjectViewModel::ProjectViewModel(ProviderContainer& container, std::optional<std::string> projectId)
    : container_(container),
      containerAlive_(container.whileAlive()),
      projectId_(std::move(projectId)),
      services_(*container.read(atriumProvider)) {}

sprig::Stream<std::optional<ProjectViewState>> ProjectViewModel::values() const {
    return changes().map([](const State& s) { return s.value; });
}

void ProjectViewModel::start() {
    // The subscriptions are members of this object; strong captures would form a cycle and keep it
    // alive for good.
    std::weak_ptr<ProjectViewModel> weak = weak_from_this();
    // Each input triggers a build of its own, in the order the values arrive.
    userSub_ = services_.session->users().subscribe([weak](const std::optional<keystone::WardenUser>& user) {
        auto self = weak.lock();
        if (!self || self->ended_) return;
        // The first user seen fixes the account. Signing out only empties the state, and the same
        // user may come back; a different id ends the view model.
        if (user && !self->account_) self->account_ = user->id;
        if (user && self->account_ != user->id) return self->end();
        const bool changed = !user || !self->user_ || user->email != self->user_->email || user->id != self->user_->id;
        self->user_ = user;
        if (changed) self->build();
    });
    projectsSub_ = container_.read(projectsProvider)->changes().subscribe([weak](const ProjectsProvider::Value& list) {
        auto self = weak.lock();
        if (!self) return;
        self->projects_ = list;
        self->build();
    });
    if (projectId_) {
        dataProvider_ = container_.read(projectDataProvider, *projectId_);
        dataSub_ = dataProvider_->changes().subscribe([weak](const ProjectDataProvider::Value& data) {
            auto self = weak.lock();
            if (!self) return;
            // Equal contents behind a new pointer cause no build.
            if (self->data_ == data || (self->data_ && data && *self->data_ == *data)) return;
            self->data_ = data;
            self->build();
        });
    }
}

void ProjectViewModel::setEmpty() {
    if (state_.state() != State{}) state_.setState(State{});
}

void ProjectViewModel::end() {
    // `userSub_` is left in place, as this runs inside its callback; the flag makes that callback
    // ignore later users.
    ended_ = true;
    ++generation_;  // a build still running stops at its next step
    projectsSub_.reset();
    dataSub_.reset();
    dataProvider_.reset();
    realtime_.reset();
    setEmpty();
}

bool ProjectViewModel::mayNavigate() const {
    const auto shown = projectOfLocation(services_.router->location());
    return projectId_ ? shown == projectId_ : !shown;
}

void ProjectViewModel::build() {
    // Raised before the early return too, so that signing out also stops a build that is waiting.
    const unsigned generation = ++generation_;
    if (!user_ || !projects_) return setEmpty();

    // The lambda captures nothing: its parameters are copied into the coroutine frame, while
    // captures would die with the temporary lambda at the first wait. `self` also keeps the view
    // model alive meanwhile.
    [](std::shared_ptr<ProjectViewModel> self, unsigned generation) -> QCoro::Task<void> {
        const keystone::WardenUser user = *self->user_;
        const std::vector<Project> own = ownProjects(*self->projects_, user.email, user.id);
        // Stale too once the run's container is gone: nothing may be read from it.
        auto stale = [&] { return generation != self->generation_ || self->containerAlive_.expired(); };
        PreferencesLocalRepository& preferences = *self->services_.preferences;

        if (!self->projectId_) {
            auto reading = preferences.getProjectId();
            auto last = co_await reading;
            if (stale()) co_return;
            std::optional<std::string> id = last ? *last : std::nullopt;
            // The last project may be another account's (stored before a change
            // of account): only one in this account's list is opened.
            if (id && std::ranges::none_of(*self->projects_, [&](const Project& p) { return p.id == *id; }))
                id.reset();
            // The stored id may name an invitation, since it is checked against the full list;
            // this fallback takes own projects only.
            if (!id && !own.empty()) id = own.front().id;
            self->setEmpty();
            if (id && self->mayNavigate()) self->services_.router->go(LayoutsRoute{*id}.location());
            co_return;
        }

        // The last project is the one shown: stored at every build while it is
        // (another may have been stored since), read first so most builds write nothing.
        const std::string& projectId = *self->projectId_;
        const bool shown = self->mayNavigate();
        if (shown) {
            auto readingLast = preferences.getProjectId();
            auto last = co_await readingLast;
            if (stale()) co_return;
            // A failed read counts as a different id and leads to a write. A failed write does not
            // stop the build.
            if (!last || *last != projectId) {
                auto saving = preferences.saveProjectId(projectId);
                co_await saving;
                if (stale()) co_return;
            }
        }

        std::optional<Project> project;
        for (const auto& p : own)
            if (p.id == projectId) project = p;
        if (!project) {
            // Reached for an invitation, for instance, which `own` leaves out.
            auto reading = self->services_.project->local->getProject(projectId);
            auto stored = co_await reading;
            if (stale()) co_return;
            if (stored) project = *stored;
        }
        if (!project) {
            self->setEmpty();
            if (own.empty() || !shown) co_return;  // nothing to open instead, or not on screen
            // Never the id just looked for, as the loop over `own` found no match: with own
            // projects A and B and a missing C, A is stored and opened.
            const std::string first = own.front().id;
            auto saving = preferences.saveProjectId(first);
            co_await saving;
            if (stale()) co_return;
            self->services_.router->go(LayoutsRoute{first}.location());
            co_return;
        }

        const auto authMember = findOwnMember(*project, user);
        // Data may arrive after the project; its arrival starts another build, which then gets
        // past this point.
        if (!authMember || !self->data_) co_return self->setEmpty();

        if (!self->realtime_) self->realtime_ = self->container_.read(projectRealtimeViewModelProvider, projectId);
        self->realtime_->initialize(shown);
        self->state_.setState(State{ProjectViewState{own, *project, *authMember, *self->data_}, false, false});
    }(shared_from_this(), generation);
}

}  // namespace atrium
