#include "atrium/projects/project_screens.hpp"

#include "atrium/account/account_dialog.hpp"
#include "atrium/app/atrium.hpp"
#include "atrium/projects/feedbacks_page.hpp"
#include "atrium/projects/layouts_page.hpp"
#include "atrium/projects/project_settings_page.hpp"
#include "atrium/projects/team_settings_page.hpp"
#include "atrium/search/layout_search.hpp"
#include "atrium/shell/routes.hpp"
#include "atrium/shell/tabs.hpp"

#include <QTimer>

namespace atrium {

ProjectFrameDeps projectFrameDeps(Atrium& atrium) {
    ProjectFrameDeps deps;
    deps.container = atrium.container.get();
    deps.router = atrium.router;
    deps.tabs = atrium.tabs;
    deps.account = atrium.account;
    deps.preferences = atrium.preferences;
    deps.pictures = atrium.pictures;
    ProviderContainer* container = deps.container;
    deps.openSearch = [container](QWidget* anchor) { LayoutSearch::open(anchor, *container); };
    deps.openAccountSettings = [&atrium](QWidget* anchor) { showAccountDialog(anchor, atrium); };
    return deps;
}

namespace {

RouterView::Builder framed(ProjectFrameDeps deps, RouterView::Builder content) {
    return [deps = std::move(deps), content = std::move(content)](const RouteMatch& route, QWidget* parent) -> QWidget* {
        QWidget* inner = content ? content(route, nullptr) : nullptr;
        return new ProjectPage(deps, route, inner, parent);
    };
}

}  // namespace

void mountProjectScreens(RouterView& view, Atrium& atrium) {
    const ProjectFrameDeps deps = projectFrameDeps(atrium);
    ProviderContainer* container = deps.container;
    std::shared_ptr<Tabs> tabs = atrium.tabs;
    view.setScreen(LayoutsRoute::routeName,
                   framed(deps, [container, tabs](const RouteMatch& route, QWidget*) -> QWidget* {
                       const std::string id = route.ids.get("projectId").value_or("");
                       // The placeholder project has no layouts of its own.
                       if (id == kNoProjectId) return nullptr;
                       return new LayoutsPage(*container, tabs, id);
                   }));
    view.setScreen(FeedbacksRoute::routeName,
                   framed(deps, [](const RouteMatch&, QWidget*) -> QWidget* { return new FeedbacksPage; }));

    std::shared_ptr<AppRouter> settingsRouter = atrium.router;
    view.setScreen(ProjectGeneralSettingsRoute::routeName,
                   framed(deps, [container, settingsRouter](const RouteMatch& route, QWidget*) -> QWidget* {
                       const std::string id = route.ids.get("projectId").value_or("");
                       return new ProjectSettingsPage(settingsRouter, route.ids, SettingsTabKind::general,
                                                      new ProjectGeneralSettingsPage(*container, id));
                   }));
    view.setScreen(ProjectTeamSettingsRoute::routeName,
                   framed(deps, [container, settingsRouter](const RouteMatch& route, QWidget*) -> QWidget* {
                       const std::string id = route.ids.get("projectId").value_or("");
                       return new ProjectSettingsPage(settingsRouter, route.ids, SettingsTabKind::team,
                                                      new ProjectTeamSettingsPage(*container, id));
                   }));

    // The project's own location opens its first branch.
    std::shared_ptr<AppRouter> router = atrium.router;
    view.setScreen(ProjectShellRoute::routeName, [router](const RouteMatch& route, QWidget* parent) -> QWidget* {
        auto* empty = new QWidget(parent);
        const std::string location = LayoutsRoute{route.ids.get("projectId").value_or("")}.location();
        QTimer::singleShot(0, empty, [router, location] { router->replace(location); });
        return empty;
    });
}

}  // namespace atrium
