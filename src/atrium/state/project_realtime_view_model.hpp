#pragma once
// The other members working in one project: who is online, what each has
// selected, and the edits they send, applied to the local store. Sends the
// user's own selection and edits to them over the account client's socket.
//
// Messages of "projectData:realtime" name no project, and the socket stays in
// the rooms of every project joined during the run; so the realtime view
// models of one account share one handler (`RealtimeRooms`), which gives each
// message to the one open project it can belong to: presence to the project
// on screen when every listed user is its member, else to the only open
// project whose members they all are; a selection to the project holding its
// layout; edits to the project holding every layout they touch. That project
// then takes edits only from a member who may edit, and only to rows the
// store holds in it.
//
// A project is joined ("join") when it is opened, when it comes back on
// screen after another project, and once after each reconnection, which also
// fetches its data again: events sent while the socket was down are lost.
// Everything sent here is live and goes out only while the socket is
// connected (see `RealtimeSocket::emitEvent`).

#include "atrium/account/account.hpp"
#include "atrium/providers/state_holder.hpp"
#include "atrium/state/project_view_state.hpp"

#include "keystone/project/warden_user.hpp"
#include "keystone/project_data/realtime.hpp"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace atrium {

class ProjectDataLocalRepository;
class RealtimeRooms;

struct RealtimeMember {
    std::optional<keystone::ProjectRealtimeSelection> selection;  // none until the member sends one
    keystone::WardenUser user;

    bool operator==(const RealtimeMember&) const = default;
};

class ProjectRealtimeViewModel : public std::enable_shared_from_this<ProjectRealtimeViewModel> {
public:
    struct Deps {
        std::shared_ptr<Account> account;
        std::shared_ptr<ProjectDataLocalRepository> local;
        // The project view model's value for this project, now and after each change.
        sprig::Stream<std::optional<ProjectViewState>> project;
        // Fetches the project's data again (after missed or failed events).
        std::function<void()> refetch;
        // Where the other members' steps go once checked (the project's edit
        // road, which shows live values provisionally); the store when unset.
        std::function<void(const std::string& userId, const std::vector<keystone::ProjectDataAction>&)> receive;
        // The user ids online in the project, at every presence message.
        std::function<void(const std::set<std::string>& userIds)> online;
        // The socket dropped.
        std::function<void()> connectionLost;
    };

    static std::shared_ptr<ProjectRealtimeViewModel> create(std::string projectId, Deps deps);
    ProjectRealtimeViewModel(std::string projectId, Deps deps);
    ~ProjectRealtimeViewModel();
    ProjectRealtimeViewModel(const ProjectRealtimeViewModel&) = delete;
    ProjectRealtimeViewModel& operator=(const ProjectRealtimeViewModel&) = delete;

    const std::string& projectId() const { return projectId_; }
    // The other members online, in the order they came.
    const std::vector<RealtimeMember>& state() const { return state_.state(); }
    sprig::Stream<std::vector<RealtimeMember>> changes() const { return state_.changes(); }

    // The project is open: joins its room unless it is joined already and
    // stays where it was (on screen, or not). A project on screen is the one
    // whose room's presence lists are preferred.
    void initialize(bool onScreen = true);
    // Sends the user's applied edit to the others; nothing while the own
    // membership is unknown or may not edit.
    void transact(const std::vector<keystone::ProjectDataAction>& actions);
    // Sends the user's selection. While the own membership is unknown the
    // latest one waits and goes out once it is known; a member who comes
    // online later is sent the latest one again.
    void selection(const keystone::ProjectRealtimeSelection& selection);

private:
    friend class RealtimeRooms;

    void start();
    void join();
    void follow(const std::optional<ProjectViewState>& project);
    void onUsers(const std::set<std::string>& online);
    void onMemberMessage(const std::string& sender, const keystone::ProjectRealtime& message);
    void apply(std::string sender, std::vector<keystone::ProjectDataAction> actions);
    void applyNext();
    void onConnected();
    std::optional<std::string> ownUserId() const;
    void sendSelection();

    std::string projectId_;
    Deps deps_;
    StateHolder<std::vector<RealtimeMember>> state_;
    std::shared_ptr<RealtimeRooms> rooms_;
    std::optional<ProjectViewState> project_;  // the latest value followed
    sprig::Subscription projectSub_;
    std::vector<RealtimeSocket::HandlerId> handlers_;
    // Received lists wait here so that each is checked against the store and
    // written before the next one is checked.
    std::deque<std::pair<std::string, std::vector<keystone::ProjectDataAction>>> pending_;
    std::optional<keystone::ProjectRealtimeSelection> selection_;  // the latest of the user's own
    bool selectionSent_ = false;
    bool applying_ = false;
    bool joined_ = false;
    bool missedEvents_ = false;
    // Rejoined after missing events: the project's data is fetched once the
    // server shows the join took (its presence list reaches this socket), so
    // nothing saved between the fetch and the join goes unseen.
    bool fetchWhenJoined_ = false;
};

}  // namespace atrium
