/*
 * Checks routing on two levels. The first tests use plain functions: routes build locations,
 * matchLocation() reads them back into a name, ids, a query and shells, and redirectFor() decides
 * from the user's state whether a path may be shown. The later tests drive an AppRouter fed by a
 * stream of accounts, where each new account or navigation passes through those redirects and
 * every shell branch keeps a stack of its own. Account changes take effect at once, so locations
 * are read right after them without running an event loop.
 */
#include "atrium/shell/router.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace atrium;

namespace {

// The first name decides whether sign-in counts as finished, so it is the only part that varies.
keystone::WardenUser user(std::optional<std::string> firstName) {
    keystone::WardenUser u;
    u.id = "user_1";
    u.email = "ada@example.com";
    u.firstName = std::move(firstName);
    return u;
}

// The four states that redirects depend on. Loading has no value at all, while signed out is a
// known value that holds no user; the two lead to different pages. The redirect table keeps
// pointers to these constants.
const UserValue kLoading{};
const UserValue kSignedOut = UserValue::of(std::nullopt);
const UserValue kUnnamed = UserValue::of(user(std::nullopt));
const UserValue kNamed = UserValue::of(user("Ada"));

}  // namespace

// A round trip: each route is turned into a location, compared with the text expected and then
// matched again.
TEST(Routes, EveryRouteBuildsItsLocationAndIsFoundThereWithItsIds) {
    const std::string p = "project_1", l = "layout_1";
    // The name is the one the match reports, which is not always the name of the type:
    // ProjectShellRoute is found as "ProjectRoute" and DeleteUserVerificationRoute as
    // "DeleteAccountVerificationRoute".
    const struct {
        std::string location;
        std::string expected;
        std::string_view name;
    } cases[] = {
        {SplashRoute{}.location(), "/splash", "SplashRoute"},
        {AuthRoute{}.location(), "/auth", "AuthRoute"},
        {VerificationRoute{"T"}.location(), "/auth/verify?token=T", "VerificationRoute"},
        {ChangeEmailVerificationRoute{"T"}.location(), "/verify-change-email?token=T", "ChangeEmailVerificationRoute"},
        {DeleteUserVerificationRoute{"T"}.location(), "/verify-delete-user?token=T", "DeleteAccountVerificationRoute"},
        {ProjectShellRoute{p}.location(), "/projects/project_1", "ProjectRoute"},
        {LayoutsRoute{p}.location(), "/projects/project_1/layouts", "LayoutsRoute"},
        {ProjectGeneralSettingsRoute{p}.location(), "/projects/project_1/settings/general", "ProjectGeneralSettingsRoute"},
        {ProjectTeamSettingsRoute{p}.location(), "/projects/project_1/settings/team", "ProjectTeamSettingsRoute"},
        {FeedbacksRoute{p}.location(), "/projects/project_1/feedbacks", "FeedbacksRoute"},
        {LayoutShellRoute{p, l}.location(), "/projects/project_1/layouts/layout_1", "LayoutRoute"},
        {BasePresentationRoute{p, l}.location(), "/projects/project_1/layouts/layout_1/presentation",
         "BasePresentationRoute"},
        {PresentationRoute{p, l, "page_1"}.location(), "/projects/project_1/layouts/layout_1/presentation/page_1",
         "PresentationRoute"},
        {BaseStructureRoute{p, l}.location(), "/projects/project_1/layouts/layout_1/structures", "BaseStructureRoute"},
        {StructureRoute{p, l, "struct_1"}.location(), "/projects/project_1/layouts/layout_1/structures/struct_1",
         "StructureRoute"},
        {BaseApiRoute{p, l}.location(), "/projects/project_1/layouts/layout_1/apis", "BaseApiRoute"},
        {ApiRoute{p, l, "api_1"}.location(), "/projects/project_1/layouts/layout_1/apis/api_1", "ApiRoute"},
        {FunctionRoute{p, l}.location(), "/projects/project_1/layouts/layout_1/functions", "FunctionRoute"},
        {CodeRoute{p, l, std::nullopt}.location(), "/projects/project_1/layouts/layout_1/code", "CodeRoute"},
        {CodeRoute{p, l, "X"}.location(), "/projects/project_1/layouts/layout_1/code?id=X", "CodeRoute"},
        {LayoutGeneralSettingsRoute{p, l}.location(), "/projects/project_1/layouts/layout_1/settings/general",
         "LayoutGeneralSettingsRoute"},
        {LayoutAssetsSettingsRoute{p, l}.location(), "/projects/project_1/layouts/layout_1/settings/assets",
         "LayoutAssetsSettingsRoute"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.location, c.expected);
        const RouteMatch m = matchLocation(c.location);
        EXPECT_EQ(m.name, c.name) << c.location;
        // Account pages have no project id and asking for one throws, so ids are compared only
        // where the location has them.
        if (c.location.find("/projects/") == 0) {
            EXPECT_EQ(m.ids.projectId(), p) << c.location;
        }
        // The slash at the end matters: "/projects/project_1/layouts" is the list of layouts and
        // has no layout id.
        if (c.location.find("/layouts/") != std::string::npos) {
            EXPECT_EQ(m.ids.layoutId(), l) << c.location;
        }
    }
    // The code page has its id in the query, whereas the presentation page has it in the path, so
    // they are read from different places.
    EXPECT_EQ(matchLocation(CodeRoute{p, l, "X"}.location()).query.at("id"), "X");
    EXPECT_EQ(matchLocation(PresentationRoute{p, l, "page_1"}.location()).ids.get("id"), "page_1");
    // An id that the route does not have is an error and not an empty string.
    EXPECT_THROW((void)matchLocation("/auth").ids.projectId(), std::out_of_range);
}

// Ids may hold characters that have a meaning in a location. Unencoded, the slash in this one
// would add a segment and the question mark would start a query.
TEST(Routes, ReservedCharactersAreEncodedAndComeBackDecoded) {
    const std::string odd = "a/b?c#d e%&=";
    const std::string location = StructureRoute{odd, "layout_1", odd}.location();
    // The percent sign is not in this list because encoding itself writes it.
    EXPECT_EQ(location.find_first_of(" ?#&="), std::string::npos) << location;
    // Six are the route's own, two for each of projects, layouts and structures with their ids. A
    // seventh would come from an id.
    EXPECT_EQ(std::count(location.begin(), location.end(), '/'), 6) << location;
    const RouteMatch m = matchLocation(location);
    EXPECT_EQ(m.name, "StructureRoute");
    EXPECT_EQ(m.ids.projectId(), odd);
    EXPECT_EQ(m.ids.get("structureId"), odd);
    // A plus sign in a token must come back as a plus and not as a blank, and the ampersand must
    // not start a second parameter.
    EXPECT_EQ(matchLocation(VerificationRoute{"a+b&c=d"}.location()).query.at("token"), "a+b&c=d");
}

// An empty token counts as none, an empty id makes the path invalid, and a longer word such as
// "/authx" is not taken for "/auth".
TEST(Routes, LocationsNoRouteTakesAreUnmatched) {
    for (const char* location : {"/", "", "auth", "/nowhere", "/auth/verify", "/auth/verify?token=",
                                 "/verify-delete-user?id=T", "/projects//layouts", "/projects/p/layouts/l/unknown",
                                 "/projects/p/settings", "/authx"})
        EXPECT_FALSE(matchLocation(location).matched()) << location;
    // A trailing slash and a fragment do not count.
    EXPECT_EQ(matchLocation("/auth/").name, "AuthRoute");
    // The fragment is cut off before the query is read; otherwise the token would be "T#x".
    EXPECT_EQ(matchLocation("/auth/verify?token=T#x").query.at("token"), "T");
}

// Each place names a shell and the index of the branch shown in it, from the outermost shell
// inwards. The team settings are branch 1 of the project shell and, inside that, branch 1 of the
// settings shell. RouterTest passes the same indexes to goBranch().
TEST(Routes, RouteShellsAndBranches) {
    using S = std::vector<ShellPlace>;
    EXPECT_EQ(matchLocation("/projects/p/layouts").shells, (S{{ShellKind::project, 0}}));
    EXPECT_EQ(matchLocation("/projects/p/settings/team").shells,
              (S{{ShellKind::project, 1}, {ShellKind::projectSettings, 1}}));
    EXPECT_EQ(matchLocation("/projects/p/feedbacks").shells, (S{{ShellKind::project, 2}}));
    EXPECT_EQ(matchLocation("/projects/p/layouts/l/code").shells, (S{{ShellKind::layout, 4}}));
    EXPECT_EQ(matchLocation("/projects/p/layouts/l/settings/assets").shells,
              (S{{ShellKind::layout, 5}, {ShellKind::layoutSettings, 1}}));
    // The bare location of a layout is matched, but it lies in no branch and so has no shells. The
    // same goes for account pages.
    EXPECT_TRUE(matchLocation("/projects/p/layouts/l").shells.empty());
    EXPECT_TRUE(matchLocation("/auth/verify?token=T").shells.empty());
}

// An empty target means that the user may stay. While the user is loading everything but the
// splash leads to the splash; a user who is signed out or has no name is led to sign-in; a named
// one is led from the splash and the sign-in pages to the home location.
TEST(Routes, RedirectBySignInState) {
    // The project id in this location is the literal word "project".
    const std::string home = "/projects/project/layouts";
    const struct {
        const UserValue* user;
        const char* path;
        std::optional<std::string> target;
    } cases[] = {
        {&kLoading, "/splash", std::nullopt},
        {&kLoading, "/auth", "/splash"},
        {&kLoading, "/projects/p/layouts", "/splash"},
        {&kSignedOut, "/splash", "/auth"},
        {&kSignedOut, "/auth", std::nullopt},
        {&kSignedOut, "/auth/verify", std::nullopt},
        {&kSignedOut, "/verify-change-email", "/auth"},
        {&kSignedOut, "/projects/p/layouts", "/auth"},
        {&kSignedOut, "/nowhere", "/auth"},
        {&kUnnamed, "/auth", std::nullopt},
        {&kUnnamed, "/auth/verify", std::nullopt},
        {&kUnnamed, "/projects/p/layouts", "/auth"},
        {&kUnnamed, "/splash", "/auth"},
        {&kNamed, "/splash", home},
        {&kNamed, "/auth", home},
        {&kNamed, "/auth/verify", home},
        {&kNamed, "/verify-change-email", std::nullopt},
        {&kNamed, "/verify-delete-user", std::nullopt},
        {&kNamed, "/projects/p/layouts/l/apis", std::nullopt},
        {&kNamed, home.c_str(), std::nullopt},
    };
    // Only paths are passed here, without their query, so the decision does not depend on a token
    // being there.
    for (const auto& c : cases) EXPECT_EQ(redirectFor(*c.user, c.path), c.target) << c.path;
    // A user whose first name is empty has not finished signing in.
    EXPECT_EQ(redirectFor(UserValue::of(user("")), "/projects/p/layouts"), "/auth");
}

// What counts is a query parameter called token, on any path, even with an empty value. The word
// in a path segment or as the value of another parameter does not count.
TEST(Routes, TokenCarryingLocations) {
    EXPECT_TRUE(carriesToken("/auth/verify?token=T"));
    EXPECT_TRUE(carriesToken("/verify-delete-user?x=1&token="));
    EXPECT_TRUE(carriesToken("/projects/p/layouts?token=T"));
    EXPECT_FALSE(carriesToken("/auth/verify"));
    EXPECT_FALSE(carriesToken("/projects/token/layouts"));
    EXPECT_FALSE(carriesToken("/projects/p/layouts/l/code?id=token"));
}

namespace {

// Builds a router that is not started yet, so a test can choose whether the account is known
// before start() or arrives later. The members depend on one another in the order they are
// declared: the account stream, the user, the router and then the subscription.
class RouterTest : public ::testing::Test {
protected:
    sprig::Subject<std::optional<keystone::WardenUser>> accounts;
    std::shared_ptr<CurrentUser> current = std::make_shared<CurrentUser>(accounts.stream());
    AppRouter router{current};
    std::vector<std::string> seen;
    // Declared after seen, so it ends before the list it writes to is destroyed. Matches without a
    // location are left out, so the list holds only places that were really shown.
    sprig::Subscription sub = router.changes().subscribe([this](const RouteMatch& m) {
        if (!m.location.empty()) seen.push_back(m.location);
    });

    // Passing an empty optional signs in a user who still has to give a name.
    void signIn(std::optional<std::string> name = "Ada") { accounts.add(user(std::move(name))); }
};

}  // namespace

// Takes one user from the splash through sign-in, naming and signing out, checking the place after
// each step and the whole sequence at the end.
TEST_F(RouterTest, StartsOnTheSplashAndFollowsTheSignedInUser) {
    router.start();
    EXPECT_EQ(router.location(), "/splash");
    accounts.add(std::nullopt);
    EXPECT_EQ(router.location(), "/auth");
    signIn(std::nullopt);  // first sign-in: the name is still to be given
    EXPECT_EQ(router.location(), "/auth");
    // A user without a name is led back to sign-in from project pages, yet may open the
    // verification page below.
    router.go("/projects/p/layouts");
    EXPECT_EQ(router.location(), "/auth");
    router.go("/auth/verify?token=T");
    EXPECT_EQ(router.location(), "/auth/verify?token=T");
    signIn("Ada");
    EXPECT_EQ(router.location(), "/projects/project/layouts");
    router.go("/verify-change-email?token=T");
    EXPECT_EQ(router.current().name, "ChangeEmailVerificationRoute");
    accounts.add(std::nullopt);  // signed out anywhere: back to sign-in
    EXPECT_EQ(router.location(), "/auth");
    // Signing out drops the pages below, so nobody can go back to a page of the former user.
    EXPECT_FALSE(router.canPop());
    // Signing in without a name and the redirected go() both end on "/auth" while already there,
    // yet together they add only one more entry.
    EXPECT_EQ(seen, (std::vector<std::string>{"/splash", "/auth", "/auth", "/auth/verify?token=T",
                                              "/projects/project/layouts", "/verify-change-email?token=T", "/auth"}));
}

// With the account known before start(), the router goes straight to sign-in. Push keeps the page
// below, pop returns to it, and popping the last page changes nothing.
TEST_F(RouterTest, PushAndPopOnTheRootStackAndReplaceLeavesNoHistory) {
    accounts.add(std::nullopt);
    router.start();
    router.push("/auth/verify?token=T");
    EXPECT_EQ(router.location(), "/auth/verify?token=T");
    EXPECT_TRUE(router.canPop());
    router.maybePop();
    EXPECT_EQ(router.location(), "/auth");
    EXPECT_FALSE(router.canPop());
    router.maybePop();  // nothing to go back to
    EXPECT_EQ(router.location(), "/auth");

    router.replace("/auth/verify?token=T");
    EXPECT_EQ(router.location(), "/auth/verify?token=T");
    EXPECT_FALSE(router.canPop());
    // The list of live locations shows that the replaced page is really gone, not merely out of
    // reach.
    EXPECT_EQ(router.liveLocations(), std::vector<std::string>{"/auth/verify?token=T"});

    // An unknown place shows the error page, which can be left again.
    router.push("/projects/p/layouts");  // redirected: signed out
    EXPECT_EQ(router.location(), "/auth");
    // Signing in moves the router from "/auth" to the home location, which is why the pop below
    // ends there.
    signIn();
    router.push("/nowhere");
    EXPECT_FALSE(router.current().matched());
    router.maybePop();
    EXPECT_EQ(router.location(), "/projects/project/layouts");
}

// Walks through the branches of a layout shell and checks that each one remembers its own pages,
// that shells can be nested and that every layout is kept apart.
TEST_F(RouterTest, EachBranchKeepsItsOwnStack) {
    signIn();
    router.start();
    const std::string p = "project_1", l = "layout_1";
    router.go(BasePresentationRoute{p, l}.location());
    router.push(PresentationRoute{p, l, "page_2"}.location());
    EXPECT_TRUE(router.canPop());
    // Pushing a page of the same branch adds to that branch's stack and leaves its index
    // unchanged.
    EXPECT_EQ(router.currentBranch(ShellKind::layout), 0);

    // A branch not shown before opens on its first page; going back to the
    // presentation branch shows the page last shown there.
    router.goBranch(ShellKind::layout, 2);
    EXPECT_EQ(router.location(), (BaseApiRoute{p, l}.location()));
    router.push(ApiRoute{p, l, "api_1"}.location());
    router.goBranch(ShellKind::layout, 0);
    EXPECT_EQ(router.location(), (PresentationRoute{p, l, "page_2"}.location()));
    // This pop shortens only the presentation stack. The API branch still has its pushed page, as
    // the next switch shows.
    router.maybePop();
    EXPECT_EQ(router.location(), (BasePresentationRoute{p, l}.location()));
    router.goBranch(ShellKind::layout, 2);
    EXPECT_EQ(router.location(), (ApiRoute{p, l, "api_1"}.location()));

    // The settings branch holds a shell of its own.
    router.goBranch(ShellKind::layout, 5);
    EXPECT_EQ(router.location(), (LayoutGeneralSettingsRoute{p, l}.location()));
    // Choosing the assets tab is remembered by the inner shell, so leaving for the code branch and
    // coming back shows assets again and not the first tab.
    router.goBranch(ShellKind::layoutSettings, 1);
    EXPECT_EQ(router.location(), (LayoutAssetsSettingsRoute{p, l}.location()));
    router.goBranch(ShellKind::layout, 4);
    EXPECT_EQ(router.location(), (CodeRoute{p, l, std::nullopt}.location()));
    router.goBranch(ShellKind::layout, 5);
    EXPECT_EQ(router.location(), (LayoutAssetsSettingsRoute{p, l}.location()));

    // Another layout has stacks of its own.
    router.go(BaseApiRoute{p, "layout_2"}.location());
    // The presentation branch of layout_2 opens on its own base page, built with the ids of the
    // layout now shown.
    router.goBranch(ShellKind::layout, 0);
    EXPECT_EQ(router.location(), (BasePresentationRoute{p, "layout_2"}.location()));

    // Replace swaps the page in its branch.
    router.push(PresentationRoute{p, "layout_2", "page_1"}.location());
    router.replace(PresentationRoute{p, "layout_2", "page_3"}.location());
    // The stack was base and page_1; the replacement made it base and page_3, so one pop gives
    // base and page_1 does not turn up again.
    router.maybePop();
    EXPECT_EQ(router.location(), (BasePresentationRoute{p, "layout_2"}.location()));

    // Outside such a shell, switching branches does nothing.
    router.go("/verify-change-email?token=T");
    router.goBranch(ShellKind::layout, 1);
    EXPECT_EQ(router.location(), "/verify-change-email?token=T");
}

// An account page has no shell and so lies over the whole project shell. Going back must bring up
// the shell with the branch it had, here the team settings.
TEST_F(RouterTest, APageOverABranchGoesBackToTheBranchPage) {
    signIn();
    router.start();
    router.go(ProjectTeamSettingsRoute{"project_1"}.location());
    router.push("/verify-change-email?token=T");
    EXPECT_TRUE(router.canPop());
    router.maybePop();
    EXPECT_EQ(router.location(), (ProjectTeamSettingsRoute{"project_1"}.location()));
    // The settings shell is moved to its general page before it is left, and coming back through
    // the project shell must show that page and not the team page opened first.
    router.goBranch(ShellKind::projectSettings, 0);
    router.goBranch(ShellKind::project, 0);
    EXPECT_EQ(router.location(), (LayoutsRoute{"project_1"}.location()));
    router.goBranch(ShellKind::project, 1);
    EXPECT_EQ(router.location(), (ProjectGeneralSettingsRoute{"project_1"}.location()));
}
