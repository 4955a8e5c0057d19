#pragma once
// The frame of a project's workspace outside the layout editor: the side bar
// (layouts, settings, feedbacks, search, the account menu) on the left and,
// on the right, the top bar (project switcher, invitations) above the page of
// the current branch. Every location of the project shell gets its frame
// around its own page; the router keeps one stack per branch.
//
// Until the signed-in user and the project's state are there the frame shows
// the loading mark. On the placeholder project ("project") it never has a
// state: once shown it makes the project view model without an id choose
// again (the last project, else the first), which navigates to that project.

#include "atrium/shell/router.hpp"
#include "atrium/state/project_view_model.hpp"

#include "keystone/project/warden_user.hpp"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QStackedLayout;

namespace keystone::preview {
class ImageCache;
}

namespace lumen {
class LumenButton;
class LumenPopupMenu;
class LumenTabs;
class LumenText;
class ProfileImage;
}  // namespace lumen

namespace atrium {

class Account;
class NotificationsViewModel;
class PreferencesLocalRepository;
class Tabs;

struct ProjectFrameDeps {
    ProviderContainer* container = nullptr;
    std::shared_ptr<AppRouter> router;
    std::shared_ptr<Tabs> tabs;
    std::shared_ptr<Account> account;
    std::shared_ptr<PreferencesLocalRepository> preferences;
    std::shared_ptr<keystone::preview::ImageCache> pictures;  // project and member pictures
    // Opens the workspace search over the window of the widget.
    std::function<void(QWidget*)> openSearch;
    // Opens the account settings; the menu's entry is disabled without it.
    std::function<void(QWidget*)> openAccountSettings;
};

// The side-bar entries, each the index of the branch it opens.
enum class ProjectTab { layout = 0, settings = 1, feedbacks = 2 };

// The current project's picture, name and a menu of the user's other
// projects; a pick clears the workspace tabs, then opens that project.
class ProjectsSwitcher : public QWidget {
public:
    ProjectsSwitcher(ProjectFrameDeps deps, QWidget* parent = nullptr);

    void setProjects(std::vector<keystone::Project> projects, keystone::Project current);
    lumen::LumenPopupMenu* menu() const { return menu_; }
    QWidget* button() const;
    // The other projects, in list order.
    const std::vector<keystone::Project>& others() const { return others_; }

private:
    QWidget* buildMenu(std::function<void()> toggle);
    void switchTo(std::string projectId);

    ProjectFrameDeps deps_;
    keystone::Project current_;
    std::vector<keystone::Project> others_;
    lumen::LumenPopupMenu* menu_;
    class SwitcherButton* button_ = nullptr;
};

class ProjectSidebar : public QWidget {
public:
    ProjectSidebar(ProjectFrameDeps deps, RouteIds ids, std::optional<int> branch, QWidget* parent = nullptr);

    lumen::LumenButton* entry(ProjectTab tab) const;
    lumen::LumenButton* searchEntry() const { return search_; }
    lumen::LumenPopupMenu* accountMenu() const { return account_; }
    void setUser(const keystone::WardenUser& user);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void navigateTo(ProjectTab tab);
    QWidget* buildAccountMenu(std::function<void()> toggle);

    ProjectFrameDeps deps_;
    RouteIds ids_;
    std::optional<int> branch_;
    std::vector<lumen::LumenButton*> entries_;
    lumen::LumenButton* search_ = nullptr;
    lumen::LumenPopupMenu* account_ = nullptr;
    class AvatarButton* avatar_ = nullptr;
    std::optional<keystone::WardenUser> user_;
};

class ProjectTopBar : public QWidget {
public:
    ProjectTopBar(ProjectFrameDeps deps, QWidget* parent = nullptr);

    void setState(const ProjectViewState& state);
    ProjectsSwitcher* switcher() const { return switcher_; }
    lumen::LumenButton* invitationsButton() const { return invitations_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ProjectFrameDeps deps_;
    ProjectsSwitcher* switcher_;
    lumen::LumenButton* invitations_;
    std::shared_ptr<NotificationsViewModel> notifications_;
    sprig::Subscription notificationsSub_;
};

class ProjectPage : public QWidget {
    Q_OBJECT

public:
    // Frames `content` (taken over) for the route `route`.
    ProjectPage(ProjectFrameDeps deps, RouteMatch route, QWidget* content, QWidget* parent = nullptr);
    ~ProjectPage() override;

    // The project of the path; none on the placeholder.
    const std::optional<std::string>& projectId() const { return projectId_; }
    bool showsState() const;
    ProjectSidebar* sidebar() const { return sidebar_; }
    ProjectTopBar* topBar() const { return topBar_; }
    QWidget* content() const { return content_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void follow();
    void watch(std::shared_ptr<ProjectViewModel> view);

    ProjectFrameDeps deps_;
    RouteMatch route_;
    std::optional<std::string> projectId_;
    std::shared_ptr<ProjectViewModel> view_;
    std::optional<keystone::WardenUser> user_;
    QStackedLayout* stack_;
    QWidget* loading_;
    QWidget* frame_;
    ProjectSidebar* sidebar_;
    ProjectTopBar* topBar_;
    QPointer<QWidget> content_;
    sprig::Subscription viewSub_;
    sprig::Subscription userSub_;
};

}  // namespace atrium
