#pragma once
// The signed-in user's projects, invitations included: fetched from the
// server while the store holds none, and otherwise streamed from the store.
// When a list shows no project of the user's own, "My Project" is created one
// second later (not before the user has left the sign-in page), but only once
// a successful fetch from the server has confirmed that there is none: a
// failed first fetch shows its error, keeps the list loading and is tried
// again, less often each time, until the server answers.

#include "atrium/providers/state_holder.hpp"
#include "atrium/state/atrium_services.hpp"

#include "keystone/project/project.hpp"
#include "sprig/clock.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace atrium {

inline constexpr char kMyProjectName[] = "My Project";

class ProjectsProvider : public std::enable_shared_from_this<ProjectsProvider> {
public:
    using Value = std::optional<std::vector<keystone::Project>>;  // none while loading

    static std::shared_ptr<ProjectsProvider> create(AtriumServices services);
    explicit ProjectsProvider(AtriumServices services);
    ProjectsProvider(const ProjectsProvider&) = delete;
    ProjectsProvider& operator=(const ProjectsProvider&) = delete;

    const Value& state() const { return state_.state(); }
    sprig::Stream<Value> changes() const { return state_.changes(); }

private:
    // What this build's first fetch told, for the first check that needs it.
    enum class Fetched { nothing, noOwnProject };

    void start();
    void rebuild(const std::optional<keystone::WardenUser>& user);
    void load(unsigned generation, sprig::Millis retry);
    bool onSignInPage() const;
    void enqueue(unsigned generation, std::vector<keystone::Project> projects);
    bool current(unsigned generation) const { return generation == generation_; }

    AtriumServices services_;
    StateHolder<Value> state_;
    sprig::Subscription userSub_;
    sprig::Subscription storeSub_;
    std::unique_ptr<sprig::TimerHandle> retry_;  // the next try of a failed first fetch
    std::optional<std::string> email_;
    bool seen_ = false;
    unsigned generation_ = 0;
    Fetched fetched_ = Fetched::nothing;
    std::optional<std::vector<keystone::Project>> pending_;  // the newest list not yet checked
    bool checking_ = false;
};

// Whether `project` holds an invitation of `email` not yet accepted. E-mails are
// compared without regard to letter case, as when the own member is looked up,
// so an invitation is never counted as one of the user's own projects. A
// project in which the user has an accepted membership (by `userId` when
// given, else by e-mail) is never an invitation, even with a second pending
// row of the same address.
bool isInvitation(const keystone::Project& project, const std::string& email,
                  const std::optional<std::string>& userId = std::nullopt);

// The projects of the list that are not invitations of `email`, in list order.
std::vector<keystone::Project> ownProjects(const std::vector<keystone::Project>& projects, const std::string& email,
                                          const std::optional<std::string>& userId = std::nullopt);

}  // namespace atrium
