#pragma once
// One project's data: read from the store, fetched from the server while the
// store holds none of it, then followed through the store's change stream.
// Nothing is read or fetched before the project's own row is stored (the
// data's rows refer to it): a project the signed-in account does not have is
// never asked for with that account's token.
// It starts over when its account signs in again, and fetches the data again
// when events may have been missed (after a reconnection) or could not be
// applied, so the store does not silently drift from the server. It ends when
// another account signs in: that account's screens get a fresh one, and the
// last account's projects are not fetched (and refused) for the new one.

#include "atrium/providers/state_holder.hpp"
#include "atrium/state/atrium_services.hpp"

#include "keystone/project/warden_user.hpp"
#include "keystone/project_data/project_data.hpp"

#include <memory>
#include <optional>
#include <string>

namespace atrium {

class ProjectDataProvider : public std::enable_shared_from_this<ProjectDataProvider> {
public:
    // None while loading. Shared: the screens keep parts of it (a layout)
    // without copying them.
    using Value = std::shared_ptr<const keystone::ProjectData>;

    static std::shared_ptr<ProjectDataProvider> create(std::string projectId, AtriumServices services);
    ProjectDataProvider(std::string projectId, AtriumServices services);
    ProjectDataProvider(const ProjectDataProvider&) = delete;
    ProjectDataProvider& operator=(const ProjectDataProvider&) = delete;

    const std::string& projectId() const { return projectId_; }
    const Value& state() const { return state_.state(); }
    sprig::Stream<Value> changes() const { return state_.changes(); }

    // Another account signed in after the one this was made for.
    bool ended() const { return ended_; }

    // Fetches the data from the server and saves it over what the store holds
    // of the project; rows the download lacks stay (a download never deletes).
    // A download that edits overtook while it was fetched is fetched again. A
    // failure is only logged: the store keeps what it has.
    void refresh();
    // The same when a screen opens the project, unless this account's data is
    // being fetched, or was, since the provider (re)started: once is enough.
    void refreshOnOpen();

private:
    void start();
    void rebuild(const std::optional<keystone::WardenUser>& user);
    void load(unsigned generation);
    // Whether the first load of this generation fetches from the server.
    enum class FirstLoad { undecided, fetches, fromStore };

    std::string projectId_;
    AtriumServices services_;
    StateHolder<Value> state_;
    sprig::Subscription userSub_;
    sprig::Subscription failureSub_;
    sprig::Subscription storeSub_;
    sprig::Subscription projectSub_;
    std::optional<std::string> userId_;
    std::optional<std::string> account_;  // the first user seen
    bool ended_ = false;
    bool seen_ = false;
    unsigned generation_ = 0;
    bool refreshing_ = false;
    bool again_ = false;  // another refresh was asked for while one ran
    unsigned loaded_ = 0;  // the generation whose load has started
    FirstLoad firstLoad_ = FirstLoad::undecided;
    bool openWaiting_ = false;  // a screen opened the project before the load decided
};

}  // namespace atrium
