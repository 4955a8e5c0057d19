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

void logUnrouted(const std::string& why) {
    qWarning().noquote() << "Realtime message dropped:" << QString::fromStdString(why);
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

std::set<std::string> layoutsOf(const ProjectViewState& project) {
    std::set<std::string> ids;
    for (const auto& layout : project.data.layouts) ids.insert(layout.id);
    return ids;
}

std::optional<keystone::Member> memberOfUser(const keystone::Project& project, const std::string& userId) {
    for (const auto& m : project.members)
        if (m.userId == userId) return m;
    return std::nullopt;
}

}  // namespace

// The one handler of "projectData:realtime" for the realtime view models of
// one account, which hands each message to the one open project it belongs to.
class RealtimeRooms {
public:
    // Made at first use; it goes with the last view model that holds it.
    static std::shared_ptr<RealtimeRooms> of(const std::shared_ptr<Account>& account) {
        // Keyed by account: the view models of a run share no other object that could hold it.
        static std::map<std::weak_ptr<Account>, std::weak_ptr<RealtimeRooms>, std::owner_less<>> all;
        std::erase_if(all, [](const auto& entry) { return entry.first.expired() || entry.second.expired(); });
        if (auto rooms = all[account].lock()) return rooms;
        auto rooms = std::make_shared<RealtimeRooms>(account);
        std::weak_ptr<RealtimeRooms> weak = rooms;
        // Held while a message is handled: a view model it reaches may let go of the rest.
        rooms->handler_ = account->socket().on(kRealtimeEvent, [weak](const Json& payload) {
            if (auto self = weak.lock()) self->route(payload);
        });
        all[account] = rooms;
        return rooms;
    }

    explicit RealtimeRooms(std::shared_ptr<Account> account) : account_(std::move(account)) {}
    ~RealtimeRooms() { account_->socket().off(handler_); }
    RealtimeRooms(const RealtimeRooms&) = delete;
    RealtimeRooms& operator=(const RealtimeRooms&) = delete;

    void add(ProjectRealtimeViewModel* vm) { open_.push_back(vm); }
    void remove(ProjectRealtimeViewModel* vm) { std::erase(open_, vm); }
    const std::string& onScreen() const { return onScreen_; }
    void setOnScreen(const std::string& projectId) { onScreen_ = projectId; }

private:
    void route(const Json& payload);
    ProjectRealtimeViewModel* presenceOwner(const std::set<std::string>& users) const;

    std::shared_ptr<Account> account_;
    RealtimeSocket::HandlerId handler_ = 0;
    std::vector<ProjectRealtimeViewModel*> open_;  // each removes itself when it goes
    std::string onScreen_;
};

ProjectRealtimeViewModel* RealtimeRooms::presenceOwner(const std::set<std::string>& users) const {
    // The list names no room, but every user in it is a member of that room's project.
    auto holdsAll = [&](const ProjectRealtimeViewModel& vm) {
        return vm.project_ && std::ranges::all_of(users, [&](const std::string& user) {
                   return memberOfUser(vm.project_->project, user).has_value();
               });
    };
    for (auto* vm : open_)
        if (vm->projectId_ == onScreen_ && holdsAll(*vm)) return vm;
    ProjectRealtimeViewModel* only = nullptr;
    for (auto* vm : open_) {
        if (!holdsAll(*vm)) continue;
        if (only) return nullptr;  // cannot be told apart
        only = vm;
    }
    return only;
}

void RealtimeRooms::route(const Json& payload) {
    if (!payload.is_object()) return logUnrouted("not an object");
    // A server that names the project settles it.
    auto named = payload.find("projectId");
    auto owner = [&](auto&& takes) -> ProjectRealtimeViewModel* {
        for (auto* vm : open_) {
            if (!vm->project_) continue;
            if (named != payload.end() && *named != Json(vm->projectId_)) continue;
            if (takes(*vm)) return vm;
        }
        return nullptr;
    };

    auto type = payload.find("type");
    if (type != payload.end() && *type == Json("users")) {
        // A presence list comes only to rooms this socket is in: the joins
        // sent since it connected have been taken.
        const auto rooms = open_;
        for (auto* vm : rooms) {
            auto keep = vm->weak_from_this().lock();
            if (keep && std::exchange(vm->fetchWhenJoined_, false) && vm->deps_.refetch) vm->deps_.refetch();
        }
        auto users = payload.find("users");
        if (users == payload.end()) return logUnrouted("presence without users");
        if (!users->is_array() || !std::ranges::all_of(*users, [](const Json& u) { return u.is_string(); }))
            return logUnrouted("presence whose users are not texts");
        std::set<std::string> online;
        for (const auto& u : *users) online.insert(u.get<std::string>());
        ProjectRealtimeViewModel* vm = named != payload.end() ? owner([](auto&) { return true; }) : presenceOwner(online);
        if (!vm) return logUnrouted("presence of no project open here");
        auto keep = vm->shared_from_this();
        return vm->onUsers(online);
    }

    auto sender = payload.find("userId");
    auto data = payload.find("data");
    if (sender == payload.end() || !sender->is_string() || data == payload.end() || !data->is_object())
        return logUnrouted("member message without a sender or data");
    std::optional<keystone::ProjectRealtime> message;
    try {
        // A font name this build does not know costs that value only, not the message.
        keystone::LenientFontReads lenient([](std::string_view m) {
            qWarning().noquote() << "Realtime message:" << QString::fromUtf8(m.data(), static_cast<qsizetype>(m.size()));
        });
        message = keystone::ProjectRealtime::fromJson(*data);
    } catch (const std::exception& e) {
        return logUnrouted(e.what());
    }

    ProjectRealtimeViewModel* vm = nullptr;
    if (const auto* selected = message->selection()) {
        vm = owner([&](ProjectRealtimeViewModel& v) { return layoutsOf(*v.project_).contains(selected->layoutId); });
    } else {
        const auto& actions = message->transaction()->transactions;
        const bool touchesContent = std::ranges::any_of(actions, [](const auto& a) { return a.layoutElement() != nullptr; });
        if (touchesContent)
            vm = owner([&](ProjectRealtimeViewModel& v) {
                return belongsTo(actions, v.projectId_, layoutsOf(*v.project_));
            });
    }
    if (!vm) return logUnrouted("it belongs to no project open here");
    auto keep = vm->shared_from_this();
    vm->onMemberMessage(sender->get<std::string>(), *message);
}

std::shared_ptr<ProjectRealtimeViewModel> ProjectRealtimeViewModel::create(std::string projectId, Deps deps) {
    auto vm = std::make_shared<ProjectRealtimeViewModel>(std::move(projectId), std::move(deps));
    vm->start();
    return vm;
}

ProjectRealtimeViewModel::ProjectRealtimeViewModel(std::string projectId, Deps deps)
    : projectId_(std::move(projectId)), deps_(std::move(deps)) {}

ProjectRealtimeViewModel::~ProjectRealtimeViewModel() {
    if (rooms_) rooms_->remove(this);
    for (auto id : handlers_) deps_.account->socket().off(id);
}

void ProjectRealtimeViewModel::start() {
    std::weak_ptr<ProjectRealtimeViewModel> weak = weak_from_this();
    RealtimeSocket& socket = deps_.account->socket();
    rooms_ = RealtimeRooms::of(deps_.account);
    rooms_->add(this);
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
    // Each join has the server announce presence to the whole room again, so
    // the builds of an open project (one per change of its data) send none.
    const bool opened = !joined_ || (onScreen && rooms_->onScreen() != projectId_);
    joined_ = true;
    if (onScreen) rooms_->setOnScreen(projectId_);
    if (opened) join();
}

void ProjectRealtimeViewModel::join() {
    // Dropped while the socket is down; the next connection joins.
    deps_.account->socket().emitEvent("join", projectId_);
}

void ProjectRealtimeViewModel::onConnected() {
    if (!joined_ || !project_) return;
    // The server forgets the rooms of a closed connection.
    join();
    if (std::exchange(missedEvents_, false)) fetchWhenJoined_ = true;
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

void ProjectRealtimeViewModel::onUsers(const std::set<std::string>& online) {
    if (!project_) return;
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
    if (const auto* selected = message.selection()) {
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
    if (!belongsTo(actions, projectId_, layoutsOf(*project_)))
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
