#pragma once
// The open project: the project with the user's own membership in it and its
// data. Built for a project id, or for none, in which case it opens the last
// project (or the first of the user's own). Each build that has the data
// tells the realtime view model the project is open (which joins its room the
// first time, and when it comes back on screen), and keeps that view model
// alive from then on.
//
// It is kept for the run, so it navigates, and stores the last project, only
// while the router shows its own place: without an id, any location outside a
// project; with an id, a location inside that project. A kept view model of a
// project the user left neither pulls them back nor changes the last project
// when its inputs change. It ends when another account signs in, like the
// project's data.

#include "atrium/providers/state_holder.hpp"
#include "atrium/state/atrium_services.hpp"
#include "atrium/state/project_view_state.hpp"

#include "keystone/core/model_state.hpp"

#include <memory>
#include <optional>
#include <string>

namespace atrium {

class ProjectViewModel : public std::enable_shared_from_this<ProjectViewModel> {
public:
    using State = keystone::FramewrightModelState<std::optional<ProjectViewState>>;

    static std::shared_ptr<ProjectViewModel> create(ProviderContainer& container, std::optional<std::string> projectId);
    ProjectViewModel(ProviderContainer& container, std::optional<std::string> projectId);
    ProjectViewModel(const ProjectViewModel&) = delete;
    ProjectViewModel& operator=(const ProjectViewModel&) = delete;

    const std::optional<std::string>& projectId() const { return projectId_; }
    const State& state() const { return state_.state(); }
    sprig::Stream<State> changes() const { return state_.changes(); }
    // The value alone, now and after every change.
    sprig::Stream<std::optional<ProjectViewState>> values() const;

    // Another account signed in after the one this was made for.
    bool ended() const { return ended_; }

    // The realtime view model once the project has been joined.
    const std::shared_ptr<ProjectRealtimeViewModel>& realtime() const { return realtime_; }

private:
    void start();
    void build();
    void setEmpty();
    void end();
    bool mayNavigate() const;

    ProviderContainer& container_;
    // Expires when the container starts to go: a build still waiting on the
    // store at the end of the run reads nothing from it then.
    std::weak_ptr<ProviderContainer> containerAlive_;
    std::optional<std::string> projectId_;
    AtriumServices services_;
    StateHolder<State> state_;
    std::optional<keystone::WardenUser> user_;
    std::optional<std::vector<keystone::Project>> projects_;
    std::shared_ptr<const keystone::ProjectData> data_;
    std::shared_ptr<ProjectDataProvider> dataProvider_;
    std::shared_ptr<ProjectRealtimeViewModel> realtime_;
    std::optional<std::string> account_;  // the first user seen
    bool ended_ = false;
    sprig::Subscription userSub_;
    sprig::Subscription projectsSub_;
    sprig::Subscription dataSub_;
    unsigned generation_ = 0;
};

// The user's own membership: the member with the user's id, else the first
// pending invitation whose e-mail matches without regard to letter case.
std::optional<keystone::Member> findOwnMember(const keystone::Project& project, const keystone::WardenUser& user);

}  // namespace atrium
