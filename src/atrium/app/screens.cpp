#include "atrium/app/screens.hpp"

#include "atrium/api/api_page.hpp"
#include "atrium/app/atrium.hpp"
#include "atrium/auth/sign_in_screens.hpp"
#include "atrium/editor/presentation_page.hpp"
#include "atrium/properties/properties_column.hpp"
#include "atrium/layout/layout_screens.hpp"
#include "atrium/projects/project_screens.hpp"
#include "atrium/settings/layout_settings_page.hpp"
#include "atrium/structure/structure_page.hpp"
#include "atrium/shell/router_view.hpp"
#include "atrium/shell/routes.hpp"

#include "platform/url_opener.hpp"
#include "platform/web_fonts.hpp"

namespace atrium {

// One block per family of screens, so each family's routes are set in one place.
void mountScreens(RouterView& view, Atrium& atrium) {
    (void)view;
    (void)atrium;

    // The splash, which says so while a saved sign-in waits for the server.
    view.setScreen(SplashRoute::routeName, [&atrium](const RouteMatch&, QWidget* parent) {
        return splashPage(parent, atrium.warden->restoringChanges());
    });

    // Sign-in and account verification.
    mountSignInScreens(view, atrium);

    // Projects: workspace, layouts, project and team settings.
    mountProjectScreens(view, atrium);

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
            // The font list shows each family in its typeface; its footer opens the catalogue.
            auto* column = page->propertiesColumn();
            if (platform::WebFonts* fonts = atrium.webFonts.get()) {
                column->setFontSource([fonts](const QString& family, int weight) { return fonts->font(family, weight); });
                QObject::connect(fonts, &platform::WebFonts::fontLoaded, column,
                                 [column](const QString& family, int) { column->fontArrived(family); });
            }
            if (auto opener = atrium.urlOpener) column->setUrlOpener([opener](const QUrl& url) { opener->open(url); });
            return page;
        }));

    // Layout settings.
    mountLayoutSettingsScreens(view, atrium, layout);

    // APIs and data types.
    mountStructureScreens(view, atrium, layout);
    mountApiScreens(view, atrium, layout);
}

}  // namespace atrium
