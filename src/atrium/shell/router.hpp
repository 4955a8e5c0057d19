#pragma once
// The program's router: the route table, the redirect by sign-in state, and the
// navigation stacks. The root stack holds the pages pushed over each other;
// each stateful shell (per project or layout it shows) keeps one stack per
// branch, so switching back to a branch shows the page last shown there.
// Every navigation runs the redirect first; a change of the signed-in user
// runs it again for the current location.

#include "atrium/account/current_user.hpp"
#include "atrium/providers/provider_container.hpp"
#include "atrium/providers/state_holder.hpp"
#include "atrium/shell/shell.hpp"

#include "sprig/stream.hpp"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace atrium {

// The stateful shells; the plain root shell wraps every route.
enum class ShellKind { project, projectSettings, layout, layoutSettings };

struct ShellPlace {
    ShellKind shell;
    int branch;
    bool operator==(const ShellPlace&) const = default;
};

// The path parameters of a route, decoded.
struct RouteIds {
    std::map<std::string, std::string> params;

    std::optional<std::string> get(const std::string& name) const;
    // Throw std::out_of_range when the route has no such parameter.
    const std::string& projectId() const;
    const std::string& layoutId() const;
    bool operator==(const RouteIds&) const = default;
};

struct RouteMatch {
    std::string_view name;  // the route name; empty when no route matched
    std::string location;   // path and query as navigated to
    std::string path;       // the path alone, as the redirect sees it
    RouteIds ids;
    std::map<std::string, std::string> query;  // decoded
    std::vector<ShellPlace> shells;            // stateful shells, outermost first

    bool matched() const { return !name.empty(); }
    bool operator==(const RouteMatch&) const = default;
};

// The route `location` leads to, or an unmatched RouteMatch (empty name) for a
// location no route takes, or one that lacks a required parameter.
RouteMatch matchLocation(std::string_view location);

// Where the redirect sends `path` (a location without its query), or none to
// stay.
std::optional<std::string> redirectFor(const UserValue& user, std::string_view path);

// Whether a location carries a one-time token in its query: such locations
// replace the current page, and are never kept in a tab.
bool carriesToken(std::string_view location);

// The location of branch `branch` of `shell` before anything was shown there.
std::optional<std::string> branchStart(ShellKind shell, int branch, const RouteIds& ids);

class AppRouter final : public Router {
public:
    static constexpr std::string_view kStartLocation = "/splash";

    // Follows `user`, re-running the redirect whenever it changes.
    explicit AppRouter(std::shared_ptr<CurrentUser> user);
    AppRouter(const AppRouter&) = delete;
    AppRouter& operator=(const AppRouter&) = delete;

    // Goes to the start location; until then the router shows nothing.
    void start();

    void go(const std::string& location) override;
    // Shows `location` over the current page: in the current branch when the
    // route belongs to it, otherwise on the root stack.
    void push(const std::string& location);
    // Shows `location` in place of the current page, which leaves the history.
    void replace(const std::string& location);
    void maybePop() override;
    bool canPop() const;
    std::string location() const override { return current().location; }

    // Shows branch `branch` of the current route's `shell`: the page last shown
    // there, or the branch's first page. Nothing when the current route is not
    // inside such a shell.
    void goBranch(ShellKind shell, int branch);
    // The branch of `shell` the current route is in, or none.
    std::optional<int> currentBranch(ShellKind shell) const;

    const RouteMatch& current() const { return current_.state(); }
    // The current route now, then after every navigation (also one to the same place).
    sprig::Stream<RouteMatch> changes() const { return current_.changes(); }

    // Every location held in a stack: the pages a view may keep built.
    std::vector<std::string> liveLocations() const;

private:
    enum class Mode { go, push, replace, show };
    struct ShellState {
        std::map<int, std::vector<RouteMatch>> stacks;
    };

    void navigate(std::string location, Mode mode);
    void place(RouteMatch match, Mode mode);
    void show(RouteMatch match);
    std::string shellKey(const RouteMatch& match, std::size_t depth) const;
    // How many leading stateful shells (kind, branch and parameters) two routes share.
    std::size_t sharedDepth(const RouteMatch& a, const RouteMatch& b) const;

    std::shared_ptr<CurrentUser> user_;
    std::vector<RouteMatch> root_;
    std::map<std::string, ShellState> shells_;
    StateHolder<RouteMatch> current_;
    sprig::Subscription userSub_;
    bool started_ = false;
};

extern const Provider<AppRouter> routerProvider;

}  // namespace atrium
