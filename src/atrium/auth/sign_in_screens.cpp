#include "atrium/auth/sign_in_screens.hpp"

#include "atrium/app/atrium.hpp"
#include "atrium/account/user_settings_view_model.hpp"
#include "atrium/auth/auth_page.hpp"
#include "atrium/auth/auth_view_model.hpp"
#include "atrium/shell/router.hpp"
#include "atrium/shell/router_view.hpp"
#include "atrium/shell/routes.hpp"

#include "platform/url_opener.hpp"

#include <QPointer>

namespace atrium {

namespace {

std::string tokenOf(const RouteMatch& route) {
    auto it = route.query.find("token");
    return it == route.query.end() ? std::string() : it->second;
}

// Leaves the verification page for `next` when nothing lies below it.
void leave(AppRouter& router, const std::string& next) {
    if (!router.canPop()) router.go(next);
}

}  // namespace

void mountSignInScreens(RouterView& view, Atrium& atrium) {
    Atrium* root = &atrium;

    view.setScreen(AuthRoute::routeName, [root](const RouteMatch&, QWidget* parent) -> QWidget* {
        auto vm = root->container->read(authViewModelProvider);
        std::weak_ptr<platform::UrlOpener> opener = root->urlOpener;
        auto* page = new AuthPage(std::move(vm),
                                  {.toasts = root->toasts,
                                   .clock = &root->clock(),
                                   .webSiteUrl = root->settings().webSiteUrl,
                                   .openUrl = [opener](const QUrl& url) {
                                       if (auto o = opener.lock()) o->open(url);
                                   }},
                                  parent);
        page->setObjectName(QString::fromUtf8(AuthRoute::routeName.data(), AuthRoute::routeName.size()));
        return page;
    });

    view.setScreen(VerificationRoute::routeName, [root](const RouteMatch& route, QWidget* parent) -> QWidget* {
        auto* page = new VerificationPage(
            [root, token = tokenOf(route)] {
                // Held by the call while it runs; the sign-in page shown next shares it.
                auto vm = root->container->read(authViewModelProvider);
                leave(*root->router, AuthRoute{}.location());
                vm->verifyEmailLink(token);
            },
            parent);
        page->setObjectName(QString::fromUtf8(VerificationRoute::routeName.data(), VerificationRoute::routeName.size()));
        return page;
    });

    const std::string workspace = LayoutsRoute{std::string(kNoProjectId)}.location();
    view.setScreen(ChangeEmailVerificationRoute::routeName,
                   [root, workspace](const RouteMatch& route, QWidget* parent) -> QWidget* {
                       auto* page = new VerificationPage(
                           [root, workspace, token = tokenOf(route)] {
                               auto verification = root->container->read(userSettingsViewModelProvider);
                               leave(*root->router, workspace);
                               verification->verifyChangeEmail(token);
                           },
                           parent);
                       page->setObjectName(QString::fromUtf8(ChangeEmailVerificationRoute::routeName.data(),
                                                             ChangeEmailVerificationRoute::routeName.size()));
                       return page;
                   });

    view.setScreen(DeleteUserVerificationRoute::routeName,
                   [root, workspace](const RouteMatch& route, QWidget* parent) -> QWidget* {
                       auto* page = new VerificationPage(
                           [root, workspace, token = tokenOf(route)] {
                               auto verification = root->container->read(userSettingsViewModelProvider);
                               leave(*root->router, workspace);
                               verification->verifyDeleteUser(token);
                           },
                           parent);
                       page->setObjectName(QString::fromUtf8(DeleteUserVerificationRoute::routeName.data(),
                                                             DeleteUserVerificationRoute::routeName.size()));
                       return page;
                   });
}

}  // namespace atrium
