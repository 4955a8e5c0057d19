#include "atrium/app/screens.hpp"

#include "atrium/app/atrium.hpp"
#include "atrium/auth/sign_in_screens.hpp"
#include "atrium/editor/presentation_page.hpp"
#include "atrium/layout/layout_screens.hpp"
#include "atrium/settings/layout_settings_page.hpp"
#include "atrium/shell/router_view.hpp"

namespace atrium {

// One block per family of screens, so each family's routes are set in one place.
void mountScreens(RouterView& view, Atrium& atrium) {
    (void)view;
    (void)atrium;

    // Sign-in and account verification.
    mountSignInScreens(view, atrium);

    // Projects: workspace, layouts, project and team settings.

    // Layout: layout page, code viewer, functions, search.
    // Later blocks wrap their layout pages with `layout.framed(…)`.
    const LayoutScreens layout = mountLayoutScreens(view, atrium);

    // Visual editor: the layout's own route opens it without an item, which
    // its view model sends on to the home page.
    for (std::string_view name : {BasePresentationRoute::routeName, PresentationRoute::routeName})
        view.setScreen(name, layout.framed([&atrium](const RouteMatch& route, QWidget* parent) -> QWidget* {
            auto* page = new PresentationPage(
                *atrium.container, PresentationIds{route.ids.projectId(), route.ids.layoutId(), route.ids.get("id")},
                parent);
            page->setObjectName(QString::fromUtf8(route.name));
            return page;
        }));

    // Layout settings.
    mountLayoutSettingsScreens(view, atrium);

    // APIs and data types.
}

}  // namespace atrium
