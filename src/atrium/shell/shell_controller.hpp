#pragma once
// What the window shell does besides drawing: it follows the selected
// workspace tab with navigation, and routes incoming app links.
//
// When the selected tab changes (only while the user has a first name) the
// shell goes to the new tab's location, or to the current project's layout
// list when the selection was cleared; the navigation runs as a task of its
// own, after the change has been handled, and not once the shell is gone. The
// tab found selected when the tabs first load (the one of the last run) is
// shown too, once the user has a first name.
//
// App links are taken only once the router has left the splash screen (a link
// given at start waits until then); a link that is not one of the account
// links is ignored. A sign-in link replaces the current page, so it stays in
// no history; an e-mail change or account deletion link is opened over the
// page the user was on, to which its page goes back (before its one call).

#include "atrium/account/current_user.hpp"
#include "atrium/repositories/preferences_repository.hpp"

#include "sprig/stream.hpp"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace platform {
class AppLinks;
}

namespace atrium {

class AppRouter;
class Tabs;

class ShellController : public QObject {
    Q_OBJECT

public:
    ShellController(std::shared_ptr<AppRouter> router, std::shared_ptr<Tabs> tabs,
                    std::shared_ptr<CurrentUser> user, std::shared_ptr<platform::AppLinks> links, QString webDomain,
                    QObject* parent = nullptr);
    ~ShellController() override;

    // The home button: clears the tab selection, which shows the project's layouts.
    void home();

signals:
    // An app link was taken: the window comes to the front.
    void linkOpened();

private:
    void onSelected(std::optional<Tab> selected);
    void restore();
    void onLink(const QString& link);

    std::shared_ptr<AppRouter> router_;
    std::shared_ptr<Tabs> tabs_;
    std::shared_ptr<CurrentUser> user_;
    std::shared_ptr<platform::AppLinks> links_;
    QString webDomain_;
    std::optional<std::optional<Tab>> selected_;  // unset until the tabs have loaded
    std::optional<Tab> restoring_;                // the last run's selected tab, until shown
    bool listening_ = false;
    sprig::Subscription tabsSub_;
    sprig::Subscription routeSub_;
    sprig::Subscription userSub_;
};

}  // namespace atrium
