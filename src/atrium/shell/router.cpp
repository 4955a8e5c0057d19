/*
 * Turns location strings into matched routes and keeps the stacks of pages that back navigation
 * and branch switches work on. go(), push(), replace(), goBranch() and a change of user all pass
 * through navigate(), which matches the location, follows redirects until none applies and hands
 * the result to place(). place() writes the route to the root stack and to the branch stack of
 * each stateful shell the route sits in, and show() then publishes it as the current route.
 * maybePop() works on the same stacks directly, innermost branch first. The branch numbers in the
 * route table and in branchStart() describe the same tabs and have to be changed together.
 */
#include "atrium/shell/router.hpp"

#include <QByteArray>

#include <algorithm>
#include <stdexcept>

namespace atrium {

namespace {

// A navigation may follow five redirects; needing a sixth counts as a circle.
constexpr int kMaxRedirects = 5;

struct RouteDef {
    std::string_view name;
    std::string_view pattern;  // segments; ":name" takes a parameter
    // When set, the route matches only if the query holds a non-empty token.
    bool needsToken = false;
    // Outermost shell first: place(), shellKey() and sharedDepth() use the index in this list as
    // the nesting depth.
    std::vector<ShellPlace> shells;
};

using K = ShellKind;

// matchLocation() takes the first entry that fits. No two patterns here fit the same path, but a
// new one that overlaps an earlier entry would lose to it.
const std::vector<RouteDef>& routeTable() {
    static const std::vector<RouteDef> table{
        {SplashRoute::routeName, "/splash", false, {}},
        {ChangeEmailVerificationRoute::routeName, "/verify-change-email", true, {}},
        {DeleteUserVerificationRoute::routeName, "/verify-delete-user", true, {}},
        {AuthRoute::routeName, "/auth", false, {}},
        {VerificationRoute::routeName, "/auth/verify", true, {}},
        {ProjectShellRoute::routeName, "/projects/:projectId", false, {}},
        {LayoutsRoute::routeName, "/projects/:projectId/layouts", false, {{K::project, 0}}},
        {ProjectGeneralSettingsRoute::routeName, "/projects/:projectId/settings/general", false,
         {{K::project, 1}, {K::projectSettings, 0}}},
        {ProjectTeamSettingsRoute::routeName, "/projects/:projectId/settings/team", false,
         {{K::project, 1}, {K::projectSettings, 1}}},
        {FeedbacksRoute::routeName, "/projects/:projectId/feedbacks", false, {{K::project, 2}}},
        {LayoutShellRoute::routeName, "/projects/:projectId/layouts/:layoutId", false, {}},
        {BasePresentationRoute::routeName, "/projects/:projectId/layouts/:layoutId/presentation", false,
         {{K::layout, 0}}},
        {PresentationRoute::routeName, "/projects/:projectId/layouts/:layoutId/presentation/:id", false,
         {{K::layout, 0}}},
        {BaseStructureRoute::routeName, "/projects/:projectId/layouts/:layoutId/structures", false, {{K::layout, 1}}},
        {StructureRoute::routeName, "/projects/:projectId/layouts/:layoutId/structures/:structureId", false,
         {{K::layout, 1}}},
        {BaseApiRoute::routeName, "/projects/:projectId/layouts/:layoutId/apis", false, {{K::layout, 2}}},
        {ApiRoute::routeName, "/projects/:projectId/layouts/:layoutId/apis/:id", false, {{K::layout, 2}}},
        {FunctionRoute::routeName, "/projects/:projectId/layouts/:layoutId/functions", false, {{K::layout, 3}}},
        {CodeRoute::routeName, "/projects/:projectId/layouts/:layoutId/code", false, {{K::layout, 4}}},
        {LayoutGeneralSettingsRoute::routeName, "/projects/:projectId/layouts/:layoutId/settings/general", false,
         {{K::layout, 5}, {K::layoutSettings, 0}}},
        {LayoutAssetsSettingsRoute::routeName, "/projects/:projectId/layouts/:layoutId/settings/assets", false,
         {{K::layout, 5}, {K::layoutSettings, 1}}},
    };
    return table;
}

// Keeps empty pieces: "a//b" gives "a", "" and "b", and an empty text gives one empty piece. The
// pieces are views into the text, which has to outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        out.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return out;
        start = end + 1;
    }
}

// Decodes %XX sequences only; a plus sign stays a plus and does not become a space.
std::string decode(std::string_view text) {
    return QByteArray::fromPercentEncoding(QByteArray(text.data(), static_cast<qsizetype>(text.size()))).toStdString();
}

// Splits before decoding, so an encoded "&" or "=" stays part of its key or value. "a=1&a=2&b"
// gives a = "1" and b = "".
std::map<std::string, std::string> parseQuery(std::string_view query) {
    std::map<std::string, std::string> out;
    if (query.empty()) return out;
    for (std::string_view item : split(query, '&')) {
        if (item.empty()) continue;
        // Only the first "=" separates, so a value may contain more of them. Without one, the
        // whole item is the key and its value is empty.
        const std::size_t eq = item.find('=');
        std::string key = decode(item.substr(0, eq));
        std::string value = eq == std::string_view::npos ? std::string() : decode(item.substr(eq + 1));
        out.try_emplace(std::move(key), std::move(value));  // the first one counts
    }
    return out;
}

// The slash in the prefix matters: "/auth/verify" counts, "/authors" does not.
bool isAuthPath(std::string_view path) { return path == "/auth" || path.starts_with("/auth/"); }

}  // namespace

std::optional<std::string> RouteIds::get(const std::string& name) const {
    auto it = params.find(name);
    return it == params.end() ? std::nullopt : std::optional(it->second);
}

const std::string& RouteIds::projectId() const {
    auto it = params.find("projectId");
    if (it == params.end()) throw std::out_of_range("The current route has no project id");
    return it->second;
}

const std::string& RouteIds::layoutId() const {
    auto it = params.find("layoutId");
    if (it == params.end()) throw std::out_of_range("The current route has no layout id");
    return it->second;
}

// For example, "/projects/7/layouts/?x=1#top" loses its fragment and trailing slash: path becomes
// "/projects/7/layouts", location "/projects/7/layouts?x=1", and the match is LayoutsRoute with
// projectId "7" in branch 0 of the project shell.
RouteMatch matchLocation(std::string_view location) {
    RouteMatch match;
    // The fragment goes first, so that a "?" inside it is not taken for the start of the query.
    location = location.substr(0, location.find('#'));
    const std::size_t q = location.find('?');
    std::string_view path = location.substr(0, q);
    const std::string_view query = q == std::string_view::npos ? std::string_view() : location.substr(q + 1);
    while (path.size() > 1 && path.ends_with('/')) path.remove_suffix(1);
    // Built from the trimmed path, so "/auth" and "/auth/" end up as the same location and share
    // one page in the view.
    match.path = std::string(path);
    match.location = match.path + (query.empty() ? std::string() : "?" + std::string(query));
    // An empty or relative path stops here unmatched; path.substr(1) below would throw on an empty
    // one.
    if (!path.starts_with('/')) return match;
    match.query = parseQuery(query);

    const auto segments = split(path.substr(1), '/');
    for (const RouteDef& def : routeTable()) {
        const auto pattern = split(def.pattern.substr(1), '/');
        // A parameter takes exactly one segment, so patterns and paths of different lengths cannot
        // fit.
        if (pattern.size() != segments.size()) continue;
        RouteIds ids;
        bool fits = true;
        for (std::size_t i = 0; i < pattern.size() && fits; ++i) {
            if (pattern[i].starts_with(':')) {
                // Decoded after the split, so "a%2Fb" is a single parameter "a/b" and adds no
                // segment. Fixed segments are compared as written, without decoding.
                std::string value = decode(segments[i]);
                // An empty parameter does not fit: "/projects//layouts" matches no route.
                if (value.empty()) fits = false;
                ids.params[std::string(pattern[i].substr(1))] = std::move(value);
            } else {
                fits = pattern[i] == segments[i];
            }
        }
        if (!fits) continue;
        if (def.needsToken) {
            auto token = match.query.find("token");
            // Ends the whole search instead of trying later entries. The result has no name, but
            // path, location and query are already filled in.
            if (token == match.query.end() || token->second.empty()) return match;  // cannot be built
        }
        match.name = def.name;
        match.ids = std::move(ids);
        match.shells = def.shells;
        return match;
    }
    return match;
}

// While the user is loading, every path leads to the start location. After that, a user with a
// first name is moved off the start and auth pages to the layouts page and stays put elsewhere,
// while any other user may stay on auth pages only.
std::optional<std::string> redirectFor(const UserValue& user, std::string_view path) {
    std::optional<std::string> target;
    if (user.loading)
        target = std::string(AppRouter::kStartLocation);
    else if (user.hasFirstName())
        target = isAuthPath(path) || path == AppRouter::kStartLocation
                     ? std::optional(LayoutsRoute{std::string(kNoProjectId)}.location())
                     : std::nullopt;
    else
        target = isAuthPath(path) ? std::nullopt : std::optional(AuthRoute{}.location());
    // A path that is already the target needs no redirect. Without this check, navigate() would
    // loop on the splash page while the user loads, until it ran into the redirect limit.
    if (target && *target == path) return std::nullopt;
    return target;
}

// Looks for the key alone, so "?token=" counts here although matchLocation() refuses an empty
// token.
bool carriesToken(std::string_view location) {
    location = location.substr(0, location.find('#'));
    const std::size_t q = location.find('?');
    if (q == std::string_view::npos) return false;
    return parseQuery(location.substr(q + 1)).contains("token");
}

// Gives none for a branch number the shell does not have, or when the ids lack a parameter that
// the page needs.
std::optional<std::string> branchStart(ShellKind shell, int branch, const RouteIds& ids) {
    const auto project = ids.get("projectId");
    if (!project) return std::nullopt;
    const std::string& p = *project;
    switch (shell) {
    case ShellKind::project:
        if (branch == 0) return LayoutsRoute{p}.location();
        // Branch 1 of the project shell holds the projectSettings shell, so it starts on that
        // shell's first page; branch 5 of the layout shell does the same with layoutSettings.
        if (branch == 1) return ProjectGeneralSettingsRoute{p}.location();
        if (branch == 2) return FeedbacksRoute{p}.location();
        return std::nullopt;
    case ShellKind::projectSettings:
        if (branch == 0) return ProjectGeneralSettingsRoute{p}.location();
        if (branch == 1) return ProjectTeamSettingsRoute{p}.location();
        return std::nullopt;
    case ShellKind::layout:
    case ShellKind::layoutSettings: {
        const auto layout = ids.get("layoutId");
        if (!layout) return std::nullopt;
        const std::string& l = *layout;
        if (shell == ShellKind::layoutSettings) {
            if (branch == 0) return LayoutGeneralSettingsRoute{p, l}.location();
            if (branch == 1) return LayoutAssetsSettingsRoute{p, l}.location();
            return std::nullopt;
        }
        switch (branch) {
        case 0: return BasePresentationRoute{p, l}.location();
        case 1: return BaseStructureRoute{p, l}.location();
        case 2: return BaseApiRoute{p, l}.location();
        case 3: return FunctionRoute{p, l}.location();
        case 4: return CodeRoute{p, l, std::nullopt}.location();
        case 5: return LayoutGeneralSettingsRoute{p, l}.location();
        default: return std::nullopt;
        }
    }
    }
    // Each case above returns, so only a value outside the enum gets here.
    return std::nullopt;
}

// Reading this provider without an override from the composition root throws.
const Provider<AppRouter> routerProvider{
    "routerProvider", Lifetime::keepForRun, [](ProviderContainer&, const NoKey&) -> std::shared_ptr<AppRouter> {
        throw std::logic_error("routerProvider is provided by the composition root");
    }};

AppRouter::AppRouter(std::shared_ptr<CurrentUser> user) : user_(std::move(user)) {
    userSub_ = user_->changes().subscribe([this](const UserValue& value) {
        // Until the first navigation there is no page to redirect from, so user changes are
        // ignored.
        if (!started_) return;
        // A redirect caused by the user goes in with Mode::go and clears the root history; when
        // none applies, the stacks are left untouched.
        if (auto target = redirectFor(value, current().path)) navigate(*target, Mode::go);
    });
}

void AppRouter::start() {
    if (started_) return;
    started_ = true;
    navigate(std::string(kStartLocation), Mode::go);
}

void AppRouter::go(const std::string& location) { navigate(location, Mode::go); }
void AppRouter::push(const std::string& location) { navigate(location, Mode::push); }
void AppRouter::replace(const std::string& location) { navigate(location, Mode::replace); }

void AppRouter::navigate(std::string location, Mode mode) {
    // A go() made before start() counts as the start, so a later start() does not replace its page
    // with the start location.
    started_ = true;
    RouteMatch match = matchLocation(location);
    int hops = 0;
    // Each target is checked again, because a redirect may lead to a path that is itself
    // redirected.
    while (auto target = redirectFor(user_->value(), match.path)) {
        if (++hops > kMaxRedirects) {  // going in circles: show the error page
            // With an empty name and no shells, this match is shown as the not-found page and
            // touches no branch stack. Its location is the bare path, without the query.
            RouteMatch error;
            error.path = match.path;
            error.location = match.path;
            match = std::move(error);
            break;
        }
        // A redirect starts afresh: the pages it leaves are no history to go back to.
        mode = Mode::go;
        match = matchLocation(*target);
    }
    place(std::move(match), mode);
}

// Names one shell instance: the layout shell of project 7 and layout 3 has the key "2|7|3", the
// project shell of project 7 has "0|7". The branch is left out because one ShellState holds the
// stacks of all branches.
std::string AppRouter::shellKey(const RouteMatch& match, std::size_t depth) const {
    const ShellKind kind = match.shells[depth].shell;
    std::string key = std::to_string(static_cast<int>(kind)) + "|" + match.ids.get("projectId").value_or("");
    if (kind == ShellKind::layout || kind == ShellKind::layoutSettings)
        key += "|" + match.ids.get("layoutId").value_or("");
    return key;
}

// Counting stops at the first difference, since an inner shell is shared only if the shells around
// it are. From the general to the team page of the same project's settings the depth is 1: same
// project branch, different projectSettings branch.
std::size_t AppRouter::sharedDepth(const RouteMatch& a, const RouteMatch& b) const {
    std::size_t depth = 0;
    while (depth < a.shells.size() && depth < b.shells.size() && a.shells[depth] == b.shells[depth] &&
           shellKey(a, depth) == shellKey(b, depth))
        ++depth;
    return depth;
}

void AppRouter::place(RouteMatch match, Mode mode) {
    // Creates the shell and the branch on first use. It reads match by reference, so match may be
    // moved from only after the last call.
    auto stack = [&](std::size_t depth) -> std::vector<RouteMatch>& {
        return shells_[shellKey(match, depth)].stacks[match.shells[depth].branch];
    };
    const std::size_t levels = match.shells.size();
    const bool hasCurrent = !root_.empty();

    if (mode == Mode::go || !hasCurrent) {
        // Only the root stack and the branches this page sits in are reset. Other branches and
        // other shells keep their stacks, so goBranch() can still return to them.
        root_ = {match};
        for (std::size_t i = 0; i < levels; ++i) stack(i) = {match};
        return show(std::move(match));
    }
    if (mode == Mode::show) {
        // A branch switch overwrites the top of each branch stack and leaves the pages below it,
        // so the branch keeps its own history. The root's top is replaced too, so switching tabs
        // adds no step to go back through.
        for (std::size_t i = 0; i < levels; ++i) {
            auto& s = stack(i);
            if (s.empty())
                s.push_back(match);
            else
                s.back() = match;
        }
        root_.back() = match;
        return show(std::move(match));
    }

    // Push or replace: into the deepest branch the current page shares with
    // the new one, else on the root stack.
    const std::size_t shared = sharedDepth(root_.back(), match);
    // Shells outside the deepest shared one gain no history; their top just follows the new page.
    // Writing i + 1 < shared keeps the unsigned arithmetic from wrapping when nothing is shared.
    for (std::size_t i = 0; i + 1 < shared; ++i) stack(i).back() = match;
    // Inner shells that the pages do not share start a fresh branch stack. Pushing team settings
    // over general settings sets the projectSettings branch 1 to one page and adds the history
    // entry to the project shell's branch 1.
    for (std::size_t i = shared; i < levels; ++i) stack(i) = {match};
    if (shared > 0) {
        auto& container = stack(shared - 1);
        if (mode == Mode::push || container.empty())
            container.push_back(match);
        else
            container.back() = match;
        root_.back() = match;
    } else if (mode == Mode::push) {
        root_.push_back(match);
    } else {
        root_.back() = match;
    }
    show(std::move(match));
}

// Runs after the stacks are updated, because RouterView answers the change by reading
// liveLocations() to decide which pages to drop.
void AppRouter::show(RouteMatch match) { current_.setState(std::move(match)); }

// Has to agree with maybePop(): true when the root stack, or a branch stack the top page sits in,
// holds more than one page. It uses find() so that asking creates no empty stacks.
bool AppRouter::canPop() const {
    if (root_.size() > 1) return true;
    if (root_.empty()) return false;
    const RouteMatch& top = root_.back();
    for (std::size_t i = 0; i < top.shells.size(); ++i) {
        auto shell = shells_.find(shellKey(top, i));
        if (shell == shells_.end()) continue;
        auto s = shell->second.stacks.find(top.shells[i].branch);
        if (s != shell->second.stacks.end() && s->second.size() > 1) return true;
    }
    return false;
}

void AppRouter::maybePop() {
    if (root_.empty()) return;
    const RouteMatch top = root_.back();
    // Innermost shell first, so going back undoes the step made deepest in the page before it
    // leaves an outer branch.
    for (std::size_t i = top.shells.size(); i-- > 0;) {
        auto& s = shells_[shellKey(top, i)].stacks[top.shells[i].branch];
        if (s.size() <= 1) continue;
        s.pop_back();
        RouteMatch next = s.back();
        // The shells outside the popped one must show the same page on top, or a later goBranch()
        // would bring back the page just left.
        for (std::size_t j = 0; j < i; ++j) shells_[shellKey(top, j)].stacks[top.shells[j].branch].back() = next;
        root_.back() = next;
        return show(std::move(next));
    }
    // The last root page stays; with nothing to go back to, the call does nothing.
    if (root_.size() <= 1) return;
    root_.pop_back();
    show(root_.back());
}

std::optional<int> AppRouter::currentBranch(ShellKind shell) const {
    for (const auto& place : current().shells)
        if (place.shell == shell) return place.branch;
    return std::nullopt;
}

void AppRouter::goBranch(ShellKind shell, int branch) {
    const RouteMatch& now = current();
    for (std::size_t i = 0; i < now.shells.size(); ++i) {
        if (now.shells[i].shell != shell) continue;
        auto& stacks = shells_[shellKey(now, i)].stacks;
        auto s = stacks.find(branch);
        std::optional<std::string> target;
        if (s != stacks.end() && !s->second.empty())
            target = s->second.back().location;
        else
            target = branchStart(shell, branch, now.ids);
        // The target is navigated to as a location, so it is matched and checked for redirects
        // again. This replaces the route that now refers to, hence the return straight after.
        if (target) navigate(*target, Mode::show);
        return;
    }
}

// Lists each location once, root pages first. Hidden branches and the shells of other projects and
// layouts count too, which keeps their pages built.
std::vector<std::string> AppRouter::liveLocations() const {
    std::vector<std::string> out;
    auto add = [&](const RouteMatch& m) {
        if (std::ranges::find(out, m.location) == out.end()) out.push_back(m.location);
    };
    for (const auto& m : root_) add(m);
    for (const auto& [key, shell] : shells_)
        for (const auto& [branch, stack] : shell.stacks)
            for (const auto& m : stack) add(m);
    return out;
}

}  // namespace atrium
