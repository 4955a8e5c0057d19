#include "atrium/state/project_realtime_view_model.hpp"

#include "atrium/repositories/project_data_local_repository.hpp"

#include "keystone/fonts/font.hpp"

#include <QCoro/QCoroTask>
#include <QDebug>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <variant>

namespace atrium {

using keystone::ProjectDataAction;
using sprig::Json;

namespace {

constexpr char kRealtimeEvent[] = "projectData:realtime";

void logDropped(const std::string& projectId, const std::string& why) {
    qWarning().noquote() << "Realtime message for project" << QString::fromStdString(projectId)
                         << "dropped:" << QString::fromStdString(why);
}

// Whether every step changes content of this project: a layout of it, or
// content of one of its layouts (including one saved earlier in the list).
bool belongsTo(const std::vector<ProjectDataAction>& actions, const std::string& projectId,
               std::set<std::string> layoutIds) {
    for (const auto& action : actions) {
        const keystone::LayoutElement* element = action.layoutElement();
        if (!element) continue;  // receivers skip these steps anyway
        if (const auto* layout = std::get_if<keystone::Layout>(&element->variant())) {
            if (action.isSave()) {
                if (layout->projectId != projectId) return false;
                layoutIds.insert(layout->id);
            } else if (!layoutIds.contains(layout->id)) {
                return false;
            }
            continue;
        }
        const std::string& layoutId = std::visit(
            [](const auto& record) -> const std::string& {
                if constexpr (std::is_same_v<std::decay_t<decltype(record)>, keystone::Layout>) return record.id;
                else return record.layoutId;
            },
            element->variant());
        if (!layoutIds.contains(layoutId)) return false;
    }
    return true;
}

// "users" messages name no room, so only the project the socket joined last takes them.
// Kept here, keyed by account: the realtime view models of a run share no other object that could hold it.
std::map<std::weak_ptr<Account>, std::string, std::owner_less<>>& lastJoined() {
    static std::map<std::weak_ptr<Account>, std::string, std::owner_less<>> joined;
    return joined;
}

std::optional<keystone::Member> memberOfUser(const keystone::Project& project, const std::string& userId) {
    for (const auto& m : project.members)
        if (m.userId == userId) return m;
    return std::nullopt;
}

}  // namespace

std::shared_ptr<ProjectRealtimeViewModel> ProjectRealtimeViewModel::create(std::string projectId, Deps deps) {
    auto vm = std::make_shared<ProjectRealtimeViewModel>(std::move(projectId), std::move(deps));
    vm->start();
    return vm;
}

ProjectRealtimeViewModel::ProjectRealtimeViewModel(std::string projectId, Deps deps)
    : projectId_(std::move(projectId)), deps_(std::move(deps)) {}

ProjectRealtimeViewModel::~ProjectRealtimeViewModel() {
    for (auto id : handlers_) deps_.account->socket().off(id);
}

void ProjectRealtimeViewModel::start() {
    std::weak_ptr<ProjectRealtimeViewModel> weak = weak_from_this();
    RealtimeSocket& socket = deps_.account->socket();
    handlers_.push_back(socket.on(kRealtimeEvent, [weak](const Json& payload) {
        if (auto vm = weak.lock()) vm->onMessage(payload);
    }));
    handlers_.push_back(socket.on("disconnect", [weak](const Json&) {
        auto vm = weak.lock();
        if (!vm) return;
        if (vm->joined_) vm->missedEvents_ = true;
        if (vm->deps_.connectionLost) vm->deps_.connectionLost();
    }));
    handlers_.push_back(socket.on("connect", [weak](const Json&) {
        if (auto vm = weak.lock()) vm->onConnected();
    }));
    projectSub_ = deps_.project.subscribe([weak](const std::optional<ProjectViewState>& project) {
        if (auto vm = weak.lock()) vm->follow(project);
    });
}

void ProjectRealtimeViewModel::follow(const std::optional<ProjectViewState>& project) {
    // The list starts empty again whenever the members or the own membership change.
    auto key = [](const std::optional<ProjectViewState>& p) {
        return p ? std::optional(std::pair(p->project.members, p->authMember.id)) : std::nullopt;
    };
    const bool rebuilt = key(project) != key(project_);
    project_ = project;
    if (rebuilt) state_.setState({});
    if (selection_ && !selectionSent_) sendSelection();
}

void ProjectRealtimeViewModel::initialize(bool onScreen) {
    // Kept view models of other projects join again at their rebuilds; only the
    // project on screen takes the presence lists.
    joined_ = true;
    if (onScreen) {
        auto& last = lastJoined();
        std::erase_if(last, [](const auto& entry) { return entry.first.expired(); });
        last[deps_.account] = projectId_;
    }
    deps_.account->socket().emitEvent("join", projectId_);
}

void ProjectRealtimeViewModel::onConnected() {
    if (!joined_ || !project_) return;
    // The server forgets the rooms of a closed connection.
    deps_.account->socket().emitEvent("join", projectId_);
    if (std::exchange(missedEvents_, false) && deps_.refetch) deps_.refetch();
}

std::optional<std::string> ProjectRealtimeViewModel::ownUserId() const {
    if (!project_) return std::nullopt;
    return project_->authMember.userId;
}

void ProjectRealtimeViewModel::transact(const std::vector<ProjectDataAction>& actions) {
    const auto userId = ownUserId();
    if (!userId || !project_->authMember.canEdit()) return;
    deps_.account->socket().emitEvent(
        "realtime-change", Json{{"projectId", projectId_}, {"userId", *userId}, {"data", keystone::toJson(actions)}});
}

void ProjectRealtimeViewModel::selection(const keystone::ProjectRealtimeSelection& selection) {
    selection_ = selection;
    selectionSent_ = false;
    sendSelection();
}

void ProjectRealtimeViewModel::sendSelection() {
    const auto userId = ownUserId();
    if (!userId || !selection_) return;
    deps_.account->socket().emitEvent(
        "realtime-selection",
        Json{{"projectId", projectId_}, {"userId", *userId}, {"data", keystone::ProjectRealtime(*selection_).toJson()}});
    selectionSent_ = true;
}

void ProjectRealtimeViewModel::onMessage(const Json& payload) {
    if (!payload.is_object()) return logDropped(projectId_, "not an object");
    // A server that names the project lets us drop other projects' messages outright.
    if (auto it = payload.find("projectId"); it != payload.end() && *it != Json(projectId_)) return;
    auto type = payload.find("type");
    if (type != payload.end() && *type == Json("users")) {
        auto users = payload.find("users");
        if (users == payload.end()) return logDropped(projectId_, "presence without users");
        return onUsers(*users);
    }
    auto sender = payload.find("userId");
    auto data = payload.find("data");
    if (sender == payload.end() || !sender->is_string() || data == payload.end() || !data->is_object())
        return logDropped(projectId_, "member message without a sender or data");
    std::optional<keystone::ProjectRealtime> message;
    try {
        // A font name this build does not know costs that value only, not the message.
        keystone::LenientFontReads lenient([this](std::string_view m) {
            qWarning().noquote() << "Realtime message for project" << QString::fromStdString(projectId_) << ":"
                                 << QString::fromUtf8(m.data(), static_cast<qsizetype>(m.size()));
        });
        message = keystone::ProjectRealtime::fromJson(*data);
    } catch (const std::exception& e) {
        return logDropped(projectId_, e.what());
    }
    onMemberMessage(sender->get<std::string>(), *message);
}

void ProjectRealtimeViewModel::onUsers(const Json& users) {
    auto last = lastJoined().find(deps_.account);
    if (last == lastJoined().end() || last->second != projectId_) return;  // may be another room's list
    if (!users.is_array() || !std::ranges::all_of(users, [](const Json& u) { return u.is_string(); }))
        return logDropped(projectId_, "presence whose users are not texts");
    if (!project_) return;
    std::set<std::string> online;
    for (const auto& u : users) online.insert(u.get<std::string>());
    if (deps_.online) deps_.online(online);

    std::vector<keystone::WardenUser> present;
    for (const auto& m : project_->project.members) {
        if (!m.userId || !online.contains(*m.userId) || m.id == project_->authMember.id || !m.user) continue;
        present.push_back(*m.user);
    }
    std::vector<RealtimeMember> next;
    for (const auto& entry : state_.state())
        if (std::ranges::any_of(present, [&](const auto& u) { return u.id == entry.user.id; })) next.push_back(entry);
    bool newcomer = false;
    for (const auto& user : present)
        if (std::ranges::none_of(next, [&](const auto& e) { return e.user.id == user.id; })) {
            next.push_back(RealtimeMember{std::nullopt, user});
            newcomer = true;
        }
    state_.setState(std::move(next));
    // Selections are sent only when they change: one who was not there has not seen ours.
    if (newcomer) sendSelection();
}

void ProjectRealtimeViewModel::onMemberMessage(const std::string& sender, const keystone::ProjectRealtime& message) {
    if (!project_) return logDropped(projectId_, "the project is not open");
    std::set<std::string> layoutIds;
    for (const auto& layout : project_->data.layouts) layoutIds.insert(layout.id);

    if (const auto* selected = message.selection()) {
        if (!layoutIds.contains(selected->layoutId)) return;  // a selection in another project
        auto next = state_.state();
        auto entry = std::ranges::find_if(next, [&](const auto& e) { return e.user.id == sender; });
        if (entry == next.end()) return;
        entry->selection = *selected;
        state_.setState(std::move(next));
        return;
    }
    const auto member = memberOfUser(project_->project, sender);
    if (!member || !member->canEdit()) return logDropped(projectId_, "edits from a sender who may not edit here");
    const auto& actions = message.transaction()->transactions;
    if (!belongsTo(actions, projectId_, std::move(layoutIds)))
        return logDropped(projectId_, "edits to content of another project");
    apply(sender, actions);
}

void ProjectRealtimeViewModel::apply(std::string sender, std::vector<ProjectDataAction> actions) {
    pending_.emplace_back(std::move(sender), std::move(actions));
    if (!applying_) applyNext();
}

void ProjectRealtimeViewModel::applyNext() {
    applying_ = !pending_.empty();
    if (!applying_) return;
    auto [sender, actions] = std::move(pending_.front());
    pending_.pop_front();
    // Started, not awaited: the next message need not wait for the store.
    [](std::weak_ptr<ProjectRealtimeViewModel> weak, std::shared_ptr<ProjectDataLocalRepository> local,
       std::string projectId, std::string sender, std::vector<ProjectDataAction> actions) -> QCoro::Task<void> {
        // The store deletes and saves by id alone, whatever layout a step names:
        // a row it already holds must lie in this project too.
        auto reading = local->projectsOfStoredRows(actions);
        auto owners = co_await reading;
        std::string refused;
        bool refetch = false;
        if (!owners) {
            refused = "the store could not check the edits: " + owners.error().message + "; fetching again";
            refetch = true;
        } else if (std::ranges::any_of(*owners, [&](const std::string& p) { return p != projectId; })) {
            refused = "edits to rows of another project";
        } else if (auto vm = weak.lock(); vm && vm->deps_.receive) {
            vm->deps_.receive(sender, actions);
        } else {
            auto applying = local->projectDataTransaction(std::move(actions));
            auto applied = co_await applying;
            if (!applied) {
                refused = "the store refused the edits: " + applied.error().message + "; fetching again";
                refetch = true;
            }
        }
        auto vm = weak.lock();
        if (!vm) co_return;
        if (!refused.empty()) logDropped(projectId, refused);
        if (refetch && vm->deps_.refetch) vm->deps_.refetch();
        vm->applyNext();
    }(weak_from_this(), deps_.local, projectId_, std::move(sender), std::move(actions));
}

}  // namespace atrium
