/*
 * Builds the screens of a layout's workspace, each as a LayoutPage around the page of its route. A
 * LayoutScreens gathers the shared parts from the Atrium once, and framed wraps a content builder
 * with a copy of them. mountLayoutScreens first gives the listed routes a framed placeholder, then
 * sets the pages for the code and function routes, so the loop has to stay ahead of those calls.
 */
#include "atrium/layout/layout_screens.hpp"

#include "atrium/app/atrium.hpp"
#include "atrium/code/code_page.hpp"
#include "atrium/layout/function_page.hpp"
#include "atrium/layout/layout_export.hpp"
#include "atrium/search/layout_search.hpp"
#include "atrium/shell/routes.hpp"
#include "atrium/shell/tabs.hpp"

#include <QPointer>
#include <QTimer>

namespace atrium {

// The container is kept as a plain pointer, so it must outlive these screens and the builders made
// from them. The single exporter is shared by the pages, so an export's state outlasts the page
// that started it.
LayoutScreens::LayoutScreens(Atrium& atrium) {
    deps_.container = atrium.container.get();
    deps_.router = atrium.router;
    deps_.tabs = atrium.tabs;
    deps_.exporter = std::make_shared<LayoutExport>(*atrium.codeWriter, atrium.toasts);
    ProviderContainer* container = deps_.container;
    deps_.openSearch = [container](QWidget* anchor) { LayoutSearch::open(anchor, *container); };
}

// The builder captures deps_ by value and so does not depend on this object's lifetime. The
// content is built without a parent and handed to the page; an empty content builder gives the
// page a null inner widget.
RouterView::Builder LayoutScreens::framed(RouterView::Builder content) const {
    return [deps = deps_, content = std::move(content)](const RouteMatch& route, QWidget* parent) -> QWidget* {
        QWidget* inner = content ? content(route, nullptr) : nullptr;
        auto* page = new LayoutPage(deps, route, inner, parent);
        return page;
    };
}

LayoutScreens mountLayoutScreens(RouterView& view, Atrium& atrium) {
    LayoutScreens screens(atrium);
    // The branches' routes, each framed around the route's placeholder until
    // its family gives it a page.
    for (std::string_view name :
         {BasePresentationRoute::routeName, PresentationRoute::routeName, BaseStructureRoute::routeName,
          StructureRoute::routeName, BaseApiRoute::routeName, ApiRoute::routeName, FunctionRoute::routeName,
          CodeRoute::routeName, LayoutGeneralSettingsRoute::routeName, LayoutAssetsSettingsRoute::routeName})
        view.setScreen(name, screens.framed(placeholderScreen));

    ProviderContainer* container = atrium.container.get();
    std::shared_ptr<AppRouter> router = atrium.router;
    view.setScreen(CodeRoute::routeName, screens.framed([container, router](const RouteMatch& route, QWidget*) {
        // Ids missing from the route become empty strings. An empty query value counts as no id:
        // "?id=" leaves ids.id unset, "?id=a" sets it to "a".
        CodeIds ids{route.ids.get("projectId").value_or(""), route.ids.get("layoutId").value_or(""), std::nullopt};
        if (auto id = route.query.find("id"); id != route.query.end() && !id->second.empty()) ids.id = id->second;
        return new CodePage(*container, router, std::move(ids));
    }));
    view.setScreen(FunctionRoute::routeName,
                   screens.framed([](const RouteMatch&, QWidget*) { return new FunctionPage; }));

    // The layout's own location opens its first branch.
    view.setScreen(LayoutShellRoute::routeName, screens.framed([router](const RouteMatch& route, QWidget*) {
        auto* empty = new QWidget;
        const std::string location =
            BasePresentationRoute{route.ids.get("projectId").value_or(""), route.ids.get("layoutId").value_or("")}
                .location();
        // The zero timer puts the redirect off until control is back in the event loop, after this
        // builder has returned its widget. With that widget as context, the redirect is dropped if
        // the widget is destroyed first.
        QTimer::singleShot(0, empty, [router, location] { router->replace(location); });
        return empty;
    }));
    return screens;
}

}  // namespace atrium
