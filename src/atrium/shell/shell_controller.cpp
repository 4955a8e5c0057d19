#include "atrium/shell/shell_controller.hpp"

#include "atrium/shell/router.hpp"
#include "atrium/shell/tabs.hpp"

#include "platform/app_links.hpp"
#include "warden/auth/operations.hpp"

#include <QDebug>
#include <QPointer>
#include <QTimer>

#include <utility>

namespace atrium {

ShellController::ShellController(std::shared_ptr<AppRouter> router, std::shared_ptr<Tabs> tabs,
                                 std::shared_ptr<CurrentUser> user, std::shared_ptr<platform::AppLinks> links,
                                 QString webDomain, QObject* parent)
    : QObject(parent),
      router_(std::move(router)),
      tabs_(std::move(tabs)),
      user_(std::move(user)),
      links_(std::move(links)),
      webDomain_(std::move(webDomain)) {
    tabsSub_ = tabs_->changes().subscribe([this](const Tabs::State& state) {
        if (state.isLoading()) return;
        onSelected(state.value.selectedTab);
    });
    userSub_ = user_->changes().subscribe([this](const UserValue& value) {
        if (value.hasFirstName()) restore();
    });
    routeSub_ = router_->changes().subscribe([this](const RouteMatch& route) {
        if (restoring_ && !route.location.empty()) restore();
        if (listening_ || route.location.empty() || route.path == AppRouter::kStartLocation) return;
        listening_ = true;
        // Listening may hand over waiting links at once, and they navigate:
        // not from inside this change.
        QTimer::singleShot(0, this, [this] {
            links_->listen([self = QPointer<ShellController>(this)](const QString& link) {
                if (self) self->onLink(link);
            });
        });
    });
}

ShellController::~ShellController() {
    if (listening_) links_->listen(nullptr);
}

void ShellController::home() { auto selecting = tabs_->selectTab(std::nullopt); }

void ShellController::onSelected(std::optional<Tab> selected) {
    const bool first = !selected_;
    const std::optional<Tab> previous = first ? std::nullopt : *selected_;
    selected_ = selected;
    if (first) {
        restoring_ = selected;
        if (user_->value().hasFirstName()) restore();
        return;
    }
    if (previous == selected) return;
    restoring_.reset();  // a newer selection takes over
    if (!user_->value().hasFirstName()) return;
    const std::string shown = router_->current().path;
    QTimer::singleShot(0, this, [this, previous, selected, shown] {
        if (selected) {
            // The selected tab only moved: a page moves it to its own location
            // once shown, and the router may have gone on since (a change can
            // arrive late on a busy machine); following it would undo a step.
            if (previous && previous->id == selected->id) return;
            if ((!previous || previous->path != selected->path) && selected->path != shown) router_->go(selected->path);
        } else if (previous) {
            const auto project = projectOfLocation(router_->location());
            router_->go(LayoutsRoute{project.value_or(std::string(kNoProjectId))}.location());
        }
    });
}

void ShellController::restore() {
    if (!restoring_) return;
    // After the router's own redirect for the same change of user.
    QTimer::singleShot(0, this, [this] {
        if (!restoring_ || !user_->value().hasFirstName()) return;
        const std::string shown = router_->location();
        if (shown.empty() || shown == AppRouter::kStartLocation) return;  // the router's first place comes first
        const Tab tab = *std::exchange(restoring_, std::nullopt);
        if (shown != tab.path) router_->go(tab.path);
    });
}

void ShellController::onLink(const QString& link) {
    const auto location = platform::appLinkLocation(link, webDomain_);
    if (!location) {
        // The link itself may carry a token: it is not written out.
        qInfo() << "An app link that is not an account link was ignored";
        return;
    }
    const std::string target = location->toStdString();
    const std::string_view path = std::string_view(target).substr(0, target.find('?'));
    if (path == warden::kVerifyChangeEmailPath || path == warden::kVerifyDeleteUserPath)
        router_->push(target);
    else
        router_->replace(target);
    emit linkOpened();
}

}  // namespace atrium
