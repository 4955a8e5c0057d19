#include "atrium/state/edit_road.hpp"

#include "atrium/repositories/project_data_repository.hpp"
#include "atrium/state/atrium_services.hpp"
#include "atrium/state/project_data_provider.hpp"
#include "atrium/state/project_realtime_view_model.hpp"
#include "atrium/state/project_view_model.hpp"
#include "atrium/state/projects_provider.hpp"
#include "atrium/state/session_sync.hpp"
#include "atrium/state/toast_lifetime.hpp"

#include "keystone/core/toasts.hpp"

#include <QDebug>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace atrium {

using keystone::ProjectDataAction;

namespace {

std::optional<std::pair<std::size_t, std::string>> keyOf(const ProjectDataAction& action) {
    const keystone::LayoutElement* element = action.layoutElement();
    if (!element) return std::nullopt;
    return std::pair(element->index(), element->id());
}

}  // namespace

// Waits until no other commit of this road is with the server. Holds a plain
// pointer: GCC 12 mishandles awaiter temporaries with owning members.
struct EditRoad::Turn {
    EditRoad* road;
    bool await_ready() const noexcept { return !std::exchange(road->inFlight_, true); }
    void await_suspend(std::coroutine_handle<> h) { road->waiting_.push_back(h); }
    void await_resume() const noexcept {}
};

std::shared_ptr<EditRoad> EditRoad::create(std::string projectId, Deps deps) {
    return std::make_shared<EditRoad>(std::move(projectId), std::move(deps));
}

EditRoad::EditRoad(std::string projectId, Deps deps) : projectId_(std::move(projectId)), deps_(std::move(deps)) {}

EditRoad::Turn EditRoad::turn() { return Turn{this}; }

void EditRoad::release() {
    if (!waiting_.empty()) {
        // The next commit takes the turn over; it resumes from the event loop,
        // not inside the one that ends here.
        auto next = waiting_.front();
        waiting_.pop_front();
        QTimer::singleShot(0, [next] { next.resume(); });
        return;
    }
    inFlight_ = false;
    if (pending_ == 0 && std::exchange(refetchWhenIdle_, false) && deps_.refetch) deps_.refetch();
}

void EditRoad::note(const Actions& actions, const Actions& undo, std::uint64_t edit, bool live,
                    std::vector<Key>* created) {
    auto touch = [&](const Key& key, const ProjectDataAction* before) {
        auto [it, made] = tracks_.try_emplace(key);
        if (made) {
            // The record as it is before its first edit the server has not answered.
            if (before) it->second.base = *before;
            if (created) created->push_back(key);
        } else if (!it->second.base && before) {
            it->second.base = *before;
        }
        it->second.lastEdit = edit;
        if (live) it->second.shared = true;
    };
    for (const auto& step : undo)
        if (auto key = keyOf(step)) touch(*key, &step);
    for (const auto& step : actions)
        if (auto key = keyOf(step)) touch(*key, nullptr);
}

void EditRoad::failLocally(const std::string& why) {
    qWarning().noquote() << "An edit could not be written to the local store:" << why.c_str();
    deps_.toasts->addMessage(kLocalWriteFailedMessage, keystone::ToastType::error, kToastLifetime);
}

QCoro::Task<bool> EditRoad::live(Actions actions, Actions undo) {
    if (!deps_.mayEdit || !deps_.mayEdit()) co_return false;
    auto self = shared_from_this();
    note(actions, undo, ++edits_, true);
    auto applying = deps_.repository->local->projectDataTransaction(actions);
    auto applied = co_await applying;
    if (!applied) {
        failLocally(applied.error().message);
        co_return false;
    }
    if (deps_.broadcast) deps_.broadcast(actions);
    co_return true;
}

QCoro::Task<bool> EditRoad::commit(Actions actions, Actions undo, Share share) {
    if (!deps_.mayEdit || !deps_.mayEdit()) co_return false;
    auto self = shared_from_this();
    const std::uint64_t edit = ++edits_;
    std::vector<Key> created;
    note(actions, undo, edit, false, &created);

    auto applying = deps_.repository->local->projectDataTransaction(actions);
    auto applied = co_await applying;
    if (!applied) {
        // Nothing was written: the records this edit began to follow are as they were.
        for (const auto& key : created) tracks_.erase(key);
        failLocally(applied.error().message);
        co_return false;
    }

    ++pending_;
    co_await turn();
    auto sending = deps_.repository->remote->projectDataTransaction(projectId_, actions);
    auto sent = co_await sending;
    --pending_;

    std::vector<Key> keys;
    for (const auto* list : {&undo, &actions})
        for (const auto& step : *list)
            if (auto key = keyOf(step); key && std::ranges::find(keys, *key) == keys.end()) keys.push_back(*key);

    if (sent) {
        for (const auto& key : keys) {
            auto it = tracks_.find(key);
            if (it == tracks_.end()) continue;
            if (it->second.lastEdit == edit) {
                tracks_.erase(it);
                continue;
            }
            // A later edit is still open: what the server holds now is this edit's step.
            auto step = std::ranges::find_if(actions, [&](const auto& a) { return keyOf(a) == key; });
            if (step != actions.end()) it->second.base = *step;
        }
        if (share == Share::broadcast && deps_.broadcast) deps_.broadcast(actions);
        release();
        co_return true;
    }

    Actions restore;
    Actions shareBack;
    bool later = false;
    for (const auto& key : keys) {
        auto it = tracks_.find(key);
        if (it == tracks_.end()) continue;
        if (it->second.lastEdit != edit) {
            later = true;  // a later edit holds the record now: leave it to that edit
            continue;
        }
        if (it->second.base) {
            restore.push_back(*it->second.base);
            if (it->second.shared) shareBack.push_back(*it->second.base);
        }
        tracks_.erase(it);
    }
    if (!restore.empty()) {
        auto undoing = deps_.repository->local->projectDataTransaction(restore);
        auto undone = co_await undoing;
        if (!undone) {
            qWarning().noquote() << "The undo of a refused edit could not be written:"
                                 << undone.error().message.c_str();
            later = true;
        } else if (!shareBack.empty() && deps_.broadcast) {
            deps_.broadcast(shareBack);
        }
    }
    deps_.toasts->addMessage(sent.error().message, keystone::ToastType::error, kToastLifetime);
    if (later) refetchWhenIdle_ = true;
    release();
    co_return false;
}

const Family<EditRoad, std::string> editRoadProvider{
    "editRoadProvider", Lifetime::releaseWhenUnused, [](ProviderContainer& c, const std::string& projectId) {
        const AtriumServices services = *c.read(atriumProvider);
        std::shared_ptr<ProjectRealtimeViewModel> realtime = c.read(projectRealtimeViewModelProvider, projectId);
        std::shared_ptr<ProjectsProvider> projects = c.read(projectsProvider);
        ProviderContainer* container = &c;
        return EditRoad::create(
            projectId,
            EditRoad::Deps{
                .repository = services.projectData,
                .toasts = services.toasts,
                .broadcast = [realtime](const EditRoad::Actions& actions) { realtime->transact(actions); },
                .mayEdit =
                    [projects, session = services.session, projectId] {
                        const auto& user = session->user();
                        const auto& list = projects->state();
                        if (!user || !list) return false;
                        auto project = std::ranges::find_if(*list, [&](const auto& p) { return p.id == projectId; });
                        if (project == list->end()) return false;
                        const auto member = findOwnMember(*project, *user);
                        return member && member->canEdit();
                    },
                .refetch = [container, projectId] { container->read(projectDataProvider, projectId)->refresh(); },
            });
    }};

}  // namespace atrium
