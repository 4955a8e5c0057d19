/*
 * Keeps one project's data in step with the signed-in user and the store. Each change of user
 * passes through rebuild, which raises generation_, drops the old subscriptions and waits for the
 * project's row; load then reads the store, fetches if it is empty, and follows the store's
 * changes into the state. Downloads reach the state only through that stream, never directly. Work
 * that was suspended under an older generation compares its number on waking and gives up.
 */
#include "atrium/state/project_data_provider.hpp"

#include "atrium/repositories/project_data_repository.hpp"
#include "atrium/repositories/project_repository.hpp"
#include "atrium/state/session_sync.hpp"
#include "atrium/state/toast_lifetime.hpp"

#include "keystone/core/toasts.hpp"

#include <QCoro/QCoroTask>
#include <QDebug>

#include <algorithm>
#include <chrono>
#include <utility>

namespace atrium {

std::shared_ptr<ProjectDataProvider> ProjectDataProvider::create(std::string projectId, AtriumServices services) {
    auto provider = std::make_shared<ProjectDataProvider>(std::move(projectId), std::move(services));
    // Separate from the constructor because weak_from_this yields nothing until a shared_ptr owns
    // the object.
    provider->start();
    return provider;
}

ProjectDataProvider::ProjectDataProvider(std::string projectId, AtriumServices services)
    : projectId_(std::move(projectId)), services_(std::move(services)) {}

void ProjectDataProvider::start() {
    std::weak_ptr<ProjectDataProvider> weak = weak_from_this();
    // An event names no project, and its content may belong to a layout this
    // store does not know yet: every project that is open looks again.
    failureSub_ = services_.projectData->failedEvents().subscribe([weak](const std::string&) {
        // Only a project whose data is already in the state is fetched again; one still loading is
        // left to its load.
        if (auto self = weak.lock(); self && self->state_.state()) self->refresh();
    });
    userSub_ = services_.session->users().subscribe([weak](const std::optional<keystone::WardenUser>& user) {
        if (auto self = weak.lock()) self->rebuild(user);
    });
}

void ProjectDataProvider::rebuild(const std::optional<keystone::WardenUser>& user) {
    if (ended_) return;
    std::optional<std::string> id = user ? std::optional(user->id) : std::nullopt;
    // A repeat of the same user changes nothing. seen_ lets the first event through even when it
    // is "nobody", which equals the initial userId_.
    if (seen_ && id == userId_) return;
    seen_ = true;
    userId_ = id;
    // Counts from 1, so loaded_, which starts at 0, matches no generation until its load starts.
    const unsigned generation = ++generation_;
    storeSub_.reset();
    projectSub_.reset();
    firstLoad_ = FirstLoad::undecided;
    openWaiting_ = false;
    if (state_.state()) state_.setState(nullptr);
    if (!id) return;
    // Signing out leaves account_ as it is: A, nobody, A starts over, while A, nobody, B ends the
    // provider with its state already emptied.
    if (!account_) account_ = id;
    if (account_ != id) {
        ended_ = true;
        failureSub_.reset();
        return;
    }

    // The projects list stores the project's row after a change of account
    // emptied the store; its data is read and fetched only from then on, so
    // saving it never fails on the missing project.
    std::weak_ptr<ProjectDataProvider> weak = weak_from_this();
    projectSub_ = services_.project->local->getProjectsChanges().subscribe(
        [weak, generation](const std::vector<keystone::Project>& projects) {
            auto self = weak.lock();
            // The list may report many times; the data is loaded once per generation.
            if (!self || generation != self->generation_ || self->loaded_ == generation) return;
            const bool stored =
                std::ranges::any_of(projects, [&](const keystone::Project& p) { return p.id == self->projectId_; });
            if (!stored) return;
            // Set before the load starts, so a report that arrives while it is suspended does not
            // start a second one.
            self->loaded_ = generation;
            self->load(generation);
        },
        [](const sprig::Failure& f) {
            qWarning().noquote() << "Following the stored projects failed:" << f.message.c_str();
        });
}

void ProjectDataProvider::load(unsigned generation) {
    // The lambda captures nothing: it is gone after this statement, while its parameters live in
    // the coroutine's frame. The shared pointer keeps the provider alive until the load ends.
    [](std::shared_ptr<ProjectDataProvider> self, unsigned generation) -> QCoro::Task<void> {
        ProjectDataRepository& repo = *self->services_.projectData;
        auto reading = repo.local->getProjectData(self->projectId_);
        auto stored = co_await reading;
        if (generation != self->generation_) co_return;
        if (!stored)
            qWarning().noquote() << "Reading the stored project data failed:" << stored.error().message.c_str();
        // True only when the read succeeded and found nothing. A failed read counts as fromStore,
        // so it causes no fetch by itself.
        const bool fetch = stored && !*stored;
        self->firstLoad_ = fetch ? FirstLoad::fetches : FirstLoad::fromStore;
        // A screen that opened during the read is served now: by the fetch below, or by a refresh
        // if there is none.
        if (std::exchange(self->openWaiting_, false) && !fetch) self->refresh();
        if (fetch) {
            // In turn with the project's other downloads: a read stored after a
            // later one would put back what the later one brought.
            auto fetching = repo.fetchAgain(self->projectId_);
            auto fetched = co_await fetching;
            if (generation != self->generation_) co_return;
            if (!fetched)
                self->services_.toasts->addMessage(fetched.error().message, keystone::ToastType::error,
                                                   kToastLifetime);
        }
        std::weak_ptr<ProjectDataProvider> weak = self;
        // Reached after a failed fetch too, so data that a later refresh saves still gets to the
        // state.
        self->storeSub_ = repo.local->getProjectDataChanges(self->projectId_)
                              .subscribe(
                                  [weak, generation](const keystone::ProjectData& data) {
                                      auto s = weak.lock();
                                      if (s && generation == s->generation_)
                                          s->state_.setState(std::make_shared<const keystone::ProjectData>(data));
                                  },
                                  [](const sprig::Failure& f) {
                                      qWarning().noquote()
                                          << "Following the project data failed:" << f.message.c_str();
                                  });
    }(shared_from_this(), generation);
}

void ProjectDataProvider::refreshOnOpen() {
    switch (firstLoad_) {
    case FirstLoad::undecided: openWaiting_ = true; return;
    // The allowance is for one open, even if the fetch has finished by then: the first open sends
    // nothing, the second refreshes.
    case FirstLoad::fetches: firstLoad_ = FirstLoad::fromStore; return;  // this open takes that fetch
    case FirstLoad::fromStore: refresh(); return;
    }
}

void ProjectDataProvider::refresh() {
    if (!userId_ || ended_) return;
    if (refreshing_) {
        // Calls made during a fetch merge: three of them lead to one more pass, not three.
        again_ = true;
        return;
    }
    refreshing_ = true;
    [](std::shared_ptr<ProjectDataProvider> self, unsigned generation) -> QCoro::Task<void> {
        ProjectDataRepository& repo = *self->services_.projectData;
        do {
            // Cleared before the fetch, so a request that comes while it runs is kept for another
            // pass.
            self->again_ = false;
            auto fetching = repo.fetchAgain(self->projectId_);
            auto fetched = co_await fetching;
            if (!fetched)
                qWarning().noquote() << "Fetching the project data again failed:" << fetched.error().message.c_str();
        } while (self->again_ && generation == self->generation_);
        self->refreshing_ = false;
    }(shared_from_this(), generation_);
}

}  // namespace atrium
