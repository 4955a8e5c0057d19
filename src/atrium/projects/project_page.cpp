/*
 * Builds the frame around a project's pages and keeps it in step with two sources, the session's
 * user and the project view model. Changes from both end in ProjectPage::follow(), which shows the
 * loading mark until user and state are both there, then hands the state to the top bar and shows
 * the frame. The user goes straight to the side bar. The switcher and the account button are popup
 * menus made by builder callbacks, which read the stored project or user when they run. Navigation
 * can drop the frame in the middle of a callback, so callbacks guard their widget with a QPointer
 * or copy what they need first.
 */
#include "atrium/projects/project_page.hpp"
#include "atrium/projects/qt_text.hpp"

#include "atrium/account/account.hpp"
#include "atrium/forms/dialogs.hpp"
#include "atrium/layout/layout_page.hpp"
#include "atrium/projects/create_project_form.hpp"
#include "atrium/projects/invitations_panel.hpp"
#include "atrium/repositories/preferences_repository.hpp"
#include "atrium/shell/tabs.hpp"
#include "atrium/state/atrium_services.hpp"
#include "atrium/state/notifications_view_model.hpp"
#include "atrium/state/session_sync.hpp"

#include "lumen/components/button.hpp"
#include "lumen/components/display.hpp"
#include "lumen/components/popup_menu.hpp"
#include "lumen/components/tabs.hpp"
#include "lumen/icons.hpp"
#include "lumen/loading.hpp"
#include "lumen/lumen.hpp"
#include "lumen/scroll.hpp"
#include "plinth/button.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace atrium {

namespace {

constexpr int kMenuWidth = 240;
// Caps the whole menu, not just its list: buildMenu lets the list ask for at most 100 less than
// this, which leaves room for the header and the create row.
constexpr int kSwitcherMaxHeight = 400;

// A missing picture stays missing instead of becoming an empty string, so ProfileImage can tell
// the two apart.
std::optional<QString> imageOf(const std::optional<std::string>& image) {
    return image ? std::optional(fromStd(*image)) : std::nullopt;
}

// Text interaction is off because these labels sit inside buttons and menu rows, where selecting
// text would compete with the tap. The style is a function of the widget, so fonts and colours
// come from the theme around the label.
lumen::LumenText* textIn(const QString& text, lumen::LumenText::Style style, QWidget* parent) {
    auto* label = new lumen::LumenText(text, std::move(style), parent);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

// Callers pass circle as false for projects and true for users. The size is fixed, so a long name
// or a large picture can't stretch the row that holds it. The image cache is borrowed, and the
// pointer may be null when a builder runs without its owner.
lumen::ProfileImage* avatar(const QString& name, const std::optional<std::string>& image, bool circle, int side,
                            keystone::preview::ImageCache* pictures, QWidget* parent) {
    auto* picture = new lumen::ProfileImage(name, imageOf(image), circle, pictures, parent);
    picture->setFixedSize(side, side);
    return picture;
}

// A row of the switcher's menu that fades to the hover colour.
class ProjectRow : public plinth::NoFocusButton {
public:
    ProjectRow(const keystone::Project& project, keystone::preview::ImageCache* pictures, QWidget* parent)
        : plinth::NoFocusButton(parent) {
        // The id makes each row findable on its own: project "p1" gives "switcher:p1".
        setObjectName(QStringLiteral("switcher:") + fromStd(project.id));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 8, 12, 8);
        row->setSpacing(8);
        row->addWidget(avatar(fromStd(project.name), project.image, false, 24, pictures, this));
        row->addWidget(textIn(fromStd(project.name), [](const QWidget* w) { return lumen::Lumen::text(w).textSmall; }, this),
                       1);
        // paintEvent reads hovered() at paint time, so a hover change shows only if a repaint is
        // asked for here.
        connect(this, &plinth::HoverDetector::stateChanged, this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (hovered()) QPainter(this).fillRect(rect(), lumen::Lumen::colors(this).widget.hover);
    }
};

}  // namespace

// The switcher's trigger: picture, name and the menu glyph, stronger under the pointer.
class SwitcherButton : public plinth::NoFocusButton {
public:
    SwitcherButton(keystone::preview::ImageCache* pictures, QWidget* parent)
        : plinth::NoFocusButton(parent), pictures_(pictures) {
        setObjectName(QStringLiteral("switcher"));
        row_ = new QHBoxLayout(this);
        row_->setContentsMargins(8, 6, 8, 6);
        row_->setSpacing(8);
        // The name stays empty and there is no picture until setProject() fills both in.
        name_ = textIn({}, [](const QWidget* w) { return lumen::Lumen::text(w).labelMedium; }, this);
        glyph_ = new lumen::LumenIcon(lumen::icons::switcher, 14, this);
        row_->addWidget(name_);
        row_->addWidget(glyph_);
        connect(this, &plinth::HoverDetector::stateChanged, this, [this] { restyle(); });
        restyle();
    }
    // Can be called again for each new state. Deleting the old picture also takes it out of the
    // row, so inserting at index 0 puts the new one before the name and the glyph and leaves no
    // second picture behind. On the first call picture_ is null and the delete does nothing.
    void setProject(const keystone::Project& project) {
        delete picture_;
        picture_ = avatar(fromStd(project.name), project.image, false, 28, pictures_, this);
        row_->insertWidget(0, picture_);
        name_->setText(fromStd(project.name));
    }
    QString name() const { return name_->text(); }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!hovered()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(lumen::Lumen::colors(this).widget.hover);
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }

private:
    // The lambda captures the hover state by value, so the glyph keeps this colour until the next
    // hover change calls restyle() again. The update() is for the rounded background, which
    // paintEvent draws only while hovered.
    void restyle() {
        const bool strong = hovered();
        glyph_->setColorRole([strong](const lumen::LumenColors& c) { return strong ? c.text.primary : c.text.secondary; });
        update();
    }

    keystone::preview::ImageCache* pictures_;
    QHBoxLayout* row_;
    lumen::ProfileImage* picture_ = nullptr;
    lumen::LumenText* name_;
    lumen::LumenIcon* glyph_;
};

// The account button: the user's round picture; it never takes the keyboard.
class AvatarButton : public plinth::NoFocusButton {
public:
    AvatarButton(keystone::preview::ImageCache* pictures, QWidget* parent)
        : plinth::NoFocusButton(parent), pictures_(pictures) {
        setObjectName(QStringLiteral("sidebar:account"));
        setFixedSize(36, 36);
        layout_ = new QVBoxLayout(this);
        layout_->setContentsMargins(0, 0, 0, 0);
    }
    // Replaces the picture as a whole, since name and image are given to it on construction. The
    // layout has no margins, so the 36 pixel picture fills the button exactly.
    void setUser(const keystone::WardenUser& user) {
        delete picture_;
        picture_ = avatar(fromStd(user.name()), user.image, true, 36, pictures_, this);
        layout_->addWidget(picture_);
    }

private:
    keystone::preview::ImageCache* pictures_;
    QVBoxLayout* layout_;
    lumen::ProfileImage* picture_ = nullptr;
};

// --- ProjectsSwitcher ---

ProjectsSwitcher::ProjectsSwitcher(ProjectFrameDeps deps, QWidget* parent) : QWidget(parent), deps_(std::move(deps)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The menu keeps both builders and may run them later, so they check this pointer before they
    // touch the switcher.
    QPointer<ProjectsSwitcher> self(this);
    menu_ = lumen::LumenPopupMenu::basic(
        [self](std::function<void()> toggle) -> QWidget* {
            auto* b = new SwitcherButton(self ? self->deps_.pictures.get() : nullptr, nullptr);
            b->setOnTap(toggle);
            // setProjects() reaches the trigger through this pointer, which stays null until the
            // builder has run.
            if (self) self->button_ = b;
            return b;
        },
        [self](std::function<void()> toggle) -> QWidget* { return self ? self->buildMenu(std::move(toggle)) : nullptr; },
        {.align = plinth::MenuAlign::bottomLeft, .width = kMenuWidth});
    menu_->setParent(this);
    layout->addWidget(menu_);
}

QWidget* ProjectsSwitcher::button() const { return button_; }

// Splits the list by id, keeping its order: with projects A, B, C and current B, the others become
// A, C. If the current project isn't in the list, the others are the whole list. A menu that is
// already built keeps its old rows, because buildMenu() reads these fields only when it runs.
void ProjectsSwitcher::setProjects(std::vector<keystone::Project> projects, keystone::Project current) {
    std::vector<keystone::Project> others;
    for (auto& p : projects)
        if (p.id != current.id) others.push_back(std::move(p));
    others_ = std::move(others);
    current_ = std::move(current);
    if (button_) button_->setProject(current_);
}

// Stacks the current project, the scrolling list of the others and the create button. The toggle
// passed in closes the menu when called from an entry, since an entry can only be tapped while the
// menu is open.
QWidget* ProjectsSwitcher::buildMenu(std::function<void()> toggle) {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("switcherMenu"));
    box->setFixedWidth(kMenuWidth);
    box->setMaximumHeight(kSwitcherMaxHeight);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(0);

    // A plain widget instead of a ProjectRow: the current project is shown for orientation and
    // can't be picked.
    auto* header = new QWidget(box);
    header->setObjectName(QStringLiteral("switcher:current"));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 8, 12, 8);
    headerRow->setSpacing(8);
    headerRow->addWidget(avatar(fromStd(current_.name), current_.image, false, 24, deps_.pictures.get(), header));
    headerRow->addWidget(
        textIn(fromStd(current_.name), [](const QWidget* w) { return lumen::Lumen::text(w).labelSmall; }, header), 1);
    column->addWidget(header);

    // With no other project the list and its divider are both left out, so the header is followed
    // directly by the create row's divider.
    if (!others_.empty()) {
        column->addWidget(new Divider(Qt::Horizontal, box));
        auto* scroll = lumen::transparentScrollArea(box);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* list = new QWidget(scroll);
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        QPointer<ProjectsSwitcher> self(this);
        for (std::size_t i = 0; i < others_.size(); ++i) {
            if (i > 0) rows->addWidget(new Divider(Qt::Horizontal, list));
            auto* row = new ProjectRow(others_[i], deps_.pictures.get(), list);
            // The callback keeps its own copy of the id, because setProjects() may replace others_
            // while this row still exists.
            const std::string id = others_[i].id;
            row->setOnTap([self, id, toggle] {
                if (!self) return;
                // The menu closes before the switch starts, as the navigation that follows may
                // drop the frame the menu belongs to.
                toggle();
                self->switchTo(id);
            });
            rows->addWidget(row);
        }
        scroll->setWidget(list);
        // A short list gets its full height and a long one scrolls: rows of 120 pixels in all ask
        // for 120, while 900 pixels ask for only 300, the 400 of the menu less 100 for the rest.
        // The height has to be measured after all rows are added.
        const int listHeight = list->sizeHint().height();
        scroll->setMinimumHeight(std::min(listHeight, kSwitcherMaxHeight - 100));
        column->addWidget(scroll, 1);
    }

    column->addWidget(new Divider(Qt::Horizontal, box));
    // Copied out so that the callback holds the container pointer itself. The container isn't
    // owned here and must outlive the menu.
    ProviderContainer* container = deps_.container;
    QPointer<ProjectsSwitcher> self(this);
    auto* create = lumen::LumenButton::text(
        QStringLiteral("Create Project"),
        [self, toggle, container] {
            if (!self) return;
            // Taken before toggle(), so the dialog is anchored to the window of the switcher and
            // not to the closing menu, and self isn't needed afterwards.
            QWidget* anchor = self->window();
            toggle();
            showFormDialog(anchor, new CreateProjectForm(*container));
        },
        {.icon = lumen::icons::add});
    create->setObjectName(QStringLiteral("switcher:create"));
    auto* createRow = new QHBoxLayout;
    createRow->setContentsMargins(12, 8, 12, 8);
    createRow->addWidget(create);
    createRow->addStretch(1);
    column->addLayout(createRow);
    return box;
}

// Starts a coroutine and returns without waiting for it. The lambda captures nothing on purpose:
// captures would live in the temporary lambda, which is gone after this statement, while
// parameters are copied into the coroutine's frame and survive the co_await. The shared pointers
// therefore keep the tabs and the router alive until it finishes.
void ProjectsSwitcher::switchTo(std::string projectId) {
    [](QPointer<ProjectsSwitcher> self, std::shared_ptr<Tabs> tabs, std::shared_ptr<AppRouter> router,
       std::string id) -> QCoro::Task<void> {
        // The strip is empty before the other project shows.
        if (tabs) {
            auto clearing = tabs->clearTabs();
            co_await clearing;
        }
        // The switcher may have been destroyed while the tabs were clearing. The user has then
        // left this frame, and navigating now would override where they went.
        if (self) router->go(LayoutsRoute{id}.location());
    }(QPointer<ProjectsSwitcher>(this), deps_.tabs, deps_.router, std::move(projectId));
}

// --- ProjectSidebar ---

ProjectSidebar::ProjectSidebar(ProjectFrameDeps deps, RouteIds ids, std::optional<int> branch, QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)), ids_(std::move(ids)), branch_(branch) {
    setObjectName(QStringLiteral("projectSidebar"));
    QVBoxLayout* column = sidebarColumn(this);
    column->addWidget(new Divider(Qt::Horizontal, this));

    struct Entry {
        ProjectTab tab;
        char32_t glyph;
        const char* name;
    };
    // Adds a button for one branch and records it in entries_. The third argument is true only for
    // the branch this frame shows: with branch_ 1 that is settings, and with no branch it is true
    // for none.
    auto add = [&](const Entry& e) {
        const ProjectTab tab = e.tab;
        auto* button =
            sidebarEntry(e.glyph, e.name, branch_ == static_cast<int>(tab), [this, tab] { navigateTo(tab); });
        column->addWidget(button, 0, Qt::AlignHCenter);
        entries_.push_back(button);
    };
    // The order of the add() calls must follow the values of ProjectTab, because entry() uses the
    // value as an index into entries_: layouts 0, settings 1, feedbacks 2. The stretch between
    // them changes only the position on screen.
    add({ProjectTab::layout, 59501, "layouts"});
    add({ProjectTab::settings, 59503, "settings"});
    column->addStretch(1);
    add({ProjectTab::feedbacks, 59406, "feedbacks"});
    // Kept out of entries_, since search opens no branch and would have no ProjectTab value.
    // Without an openSearch callback a press does nothing.
    search_ = sidebarEntry(lumen::icons::search, "search", false, [this] {
        if (deps_.openSearch) deps_.openSearch(this);
    });
    column->addWidget(search_, 0, Qt::AlignHCenter);

    QPointer<ProjectSidebar> self(this);
    account_ = lumen::LumenPopupMenu::basic(
        [self](std::function<void()> toggle) -> QWidget* {
            auto* b = new AvatarButton(self ? self->deps_.pictures.get() : nullptr, nullptr);
            b->setOnTap(toggle);
            if (self) {
                self->avatar_ = b;
                // Covers a user who arrived before the button was built. In the other order
                // setUser() finds avatar_ set and fills it there.
                if (self->user_) b->setUser(*self->user_);
            }
            return b;
        },
        [self](std::function<void()> toggle) -> QWidget* {
            return self ? self->buildAccountMenu(std::move(toggle)) : nullptr;
        },
        {.align = plinth::MenuAlign::rightBottom, .offset = QPointF(16, 0), .width = kMenuWidth});
    account_->setParent(this);
    column->addWidget(account_, 0, Qt::AlignHCenter);
}

// The at() call throws std::out_of_range for a tab that has no entry, instead of reading past the
// end.
lumen::LumenButton* ProjectSidebar::entry(ProjectTab tab) const { return entries_.at(static_cast<std::size_t>(tab)); }

// An equal user returns early, so a repeated delivery doesn't rebuild the picture. The first user
// always gets through, because an empty optional is not equal to any value.
void ProjectSidebar::setUser(const keystone::WardenUser& user) {
    if (user_ == user) return;
    user_ = user;
    if (avatar_) avatar_->setUser(user);
}

void ProjectSidebar::navigateTo(ProjectTab tab) {
    // From a callback of this frame's button: the router may drop this frame.
    std::shared_ptr<AppRouter> router = deps_.router;
    openBranch(*router, ShellKind::project, static_cast<int>(tab), branch_, ids_);
}

QWidget* ProjectSidebar::buildAccountMenu(std::function<void()> toggle) {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("accountMenu"));
    box->setFixedWidth(kMenuWidth);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 16, 0, 8);
    column->setSpacing(0);
    // A copy taken when the menu is built, so a later setUser() changes the avatar button but not
    // this menu. Without a user the defaults are shown.
    const keystone::WardenUser user = user_.value_or(keystone::WardenUser{});
    column->addWidget(avatar(fromStd(user.name()), user.image, true, 60, deps_.pictures.get(), box), 0, Qt::AlignHCenter);
    column->addSpacing(8);
    auto* name = textIn(fromStd(user.name()), [](const QWidget* w) { return lumen::Lumen::text(w).labelMedium; }, box);
    name->setAlignment(Qt::AlignHCenter);
    column->addWidget(name);
    auto* email = textIn(fromStd(user.email),
                         [](const QWidget* w) {
                             return lumen::Lumen::text(w).textSmall.withColor(lumen::Lumen::colors(w).text.secondary);
                         },
                         box);
    email->setAlignment(Qt::AlignHCenter);
    email->setObjectName(QStringLiteral("accountMenu:email"));
    column->addWidget(email);
    column->addSpacing(24);

    // Puts a divider above each entry, and the stretch keeps the button at its natural width on
    // the left.
    auto entryRow = [&](QWidget* button) {
        column->addWidget(new Divider(Qt::Horizontal, box));
        auto* row = new QHBoxLayout;
        row->setContentsMargins(16, 10, 16, 10);
        row->addWidget(button);
        row->addStretch(1);
        column->addLayout(row);
    };
    QPointer<ProjectSidebar> self(this);
    auto* settings = lumen::LumenButton::text(
        QStringLiteral("Settings"),
        [self, toggle] {
            if (!self) return;
            QWidget* anchor = self->window();
            // The callback and the anchor are copied before toggle(), so nothing is read from the
            // side bar once the menu has begun to close.
            auto open = self->deps_.openAccountSettings;
            toggle();
            if (open) open(anchor);
        },
        {.icon = 59503});
    settings->setObjectName(QStringLiteral("accountMenu:settings"));
    // An std::function is false when empty, so the entry is enabled exactly when there is
    // something to open.
    settings->setEnabled(bool(deps_.openAccountSettings));
    entryRow(settings);
    std::shared_ptr<Account> account = deps_.account;
    // Captures the account itself and not the side bar, so signing out doesn't depend on the frame
    // still being there after toggle().
    auto* signOut = lumen::LumenButton::text(
        QStringLiteral("Sign Out"),
        [toggle, account] {
            toggle();
            // The router's redirect takes the user to the sign-in page.
            if (account) account->signOut();
        },
        {.icon = lumen::icons::signOut});
    signOut->setObjectName(QStringLiteral("accountMenu:signOut"));
    entryRow(signOut);

    column->addWidget(new Divider(Qt::Horizontal, box));
    std::shared_ptr<PreferencesLocalRepository> preferences = deps_.preferences;
    // Each tab carries the integer of its ThemeMode, which the callback casts back. System is
    // selected until the subscription below delivers the stored choice, and it stays the initial
    // value when there are no preferences.
    auto* theme = lumen::LumenTabs::filled(
        {lumen::LumenTabItem::icon(int(keystone::ThemeMode::light), 59506),
         lumen::LumenTabItem::icon(int(keystone::ThemeMode::dark), 59505),
         lumen::LumenTabItem::icon(int(keystone::ThemeMode::system), 59507)},
        [preferences](const QVariant& value) {
            if (!preferences) return;
            // The save is started and not awaited, so the click returns at once.
            auto saving = preferences->saveTheme(static_cast<keystone::ThemeMode>(value.toInt()));
        },
        int(keystone::ThemeMode::system));
    theme->setObjectName(QStringLiteral("accountMenu:theme"));
    // The stored choice, now and after each change, while the menu is open.
    if (preferences) {
        // The subscription has to last as long as the theme tabs and not as long as the side bar,
        // so the handler of their destroyed signal shares it and resets it there. The QPointer
        // covers a change delivered while the tabs are going away.
        auto sub = std::make_shared<sprig::Subscription>();
        QPointer<lumen::LumenTabs> tabs(theme);
        *sub = preferences->getThemeChanges().subscribe([tabs](const keystone::ThemeMode& mode) {
            if (tabs) tabs->setValue(int(mode));
        });
        QObject::connect(theme, &QObject::destroyed, [sub] { sub->reset(); });
    }
    auto* themeRow = new QHBoxLayout;
    themeRow->setContentsMargins(16, 10, 16, 4);
    themeRow->addWidget(theme);
    column->addLayout(themeRow);
    return box;
}

void ProjectSidebar::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), lumen::Lumen::colors(this).background); }

// --- ProjectTopBar ---

ProjectTopBar::ProjectTopBar(ProjectFrameDeps deps, QWidget* parent) : QWidget(parent), deps_(std::move(deps)) {
    setObjectName(QStringLiteral("projectTopBar"));
    setFixedHeight(60);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 16, 0);
    row->setSpacing(8);
    switcher_ = new ProjectsSwitcher(deps_, this);
    row->addWidget(switcher_);
    row->addStretch(1);
    ProviderContainer* container = deps_.container;
    QPointer<ProjectTopBar> self(this);
    invitations_ = lumen::LumenButton::iconOutline(
        lumen::icons::invitationsNone,
        [self, container] {
            if (self) showFormDialog(self, new InvitationsPanel(*container));
        },
        lumen::WidgetSize::small);
    invitations_->setObjectName(QStringLiteral("invitations"));
    row->addWidget(invitations_);
    // Only the button follows the invitations.
    notifications_ = container->read(notificationsViewModelProvider);
    // An unset value counts as no invitations, so the plain icon shows while the state is still
    // loading. Two pending invites, or just one, give the pending icon, and an empty list brings
    // the plain one back.
    notificationsSub_ = notifications_->changes().subscribe([self](const NotificationsViewModel::State& state) {
        if (!self) return;
        const bool any = state.value && !state.value->invites.empty();
        self->invitations_->setIcon(any ? lumen::icons::invitationsPending : lumen::icons::invitationsNone);
    });
}

// The state's list and project are passed as copies, which lets setProjects() move entries out
// without touching the view model's state.
void ProjectTopBar::setState(const ProjectViewState& state) { switcher_->setProjects(state.projects, state.project); }

void ProjectTopBar::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), lumen::Lumen::colors(this).background); }

// --- ProjectPage ---

ProjectPage::ProjectPage(ProjectFrameDeps deps, RouteMatch route, QWidget* content, QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)), route_(std::move(route)), content_(content) {
    // Built from pointer and length, so the route name needn't end in a null character.
    setObjectName(QString::fromUtf8(route_.name.data(), static_cast<qsizetype>(route_.name.size())));
    setFocusPolicy(Qt::StrongFocus);
    projectId_ = route_.ids.get("projectId");
    // The placeholder's id becomes an empty optional here, and the rest of the class tests only
    // for that: the view model is read without an id and showEvent() makes it choose again.
    if (projectId_ == kNoProjectId) projectId_.reset();

    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    loading_ = new lumen::LoadingIndicator(this);
    stack_->addWidget(loading_);

    // The whole frame is built up front, behind the loading mark, so the subscriptions below
    // already have a side bar and a top bar to write to.
    frame_ = new QWidget(this);
    sidebar_ = new ProjectSidebar(deps_, route_.ids, branchOf(route_, ShellKind::project), frame_);
    topBar_ = new ProjectTopBar(deps_, frame_);
    // A route without a page gets a blank widget, so the frame always has something to lay out.
    if (!content_) content_ = new QWidget;
    layOutFrame(frame_, sidebar_, topBar_, content_);
    stack_->addWidget(frame_);
    stack_->setCurrentWidget(loading_);

    addSearchShortcut(this, [this] {
        // The shortcut belongs to the page and exists while it is loading too, so it is ignored
        // until the frame shows.
        if (showsState() && deps_.openSearch) deps_.openSearch(this);
    });

    QPointer<ProjectPage> self(this);
    auto services = deps_.container->read(atriumProvider);
    // The callback may run during subscribe(), so this has to come after the side bar and the
    // stack are made. An empty user is stored as well: the side bar keeps the last one, but
    // follow() goes back to the loading mark.
    userSub_ = services->session->users().subscribe([self](const std::optional<keystone::WardenUser>& user) {
        if (!self) return;
        self->user_ = user;
        if (user) self->sidebar_->setUser(*user);
        self->follow();
    });
    watch(deps_.container->read(projectViewModelProvider, projectId_));
}

ProjectPage::~ProjectPage() = default;

// Used for the first view model and again when the placeholder chooses anew; assigning viewSub_
// replaces the subscription to the former one. view_ is set before subscribing because follow()
// reads the state from view_ and ignores the one delivered.
void ProjectPage::watch(std::shared_ptr<ProjectViewModel> view) {
    view_ = std::move(view);
    QPointer<ProjectPage> self(this);
    viewSub_ = view_->changes().subscribe([self](const ProjectViewModel::State&) {
        if (self) self->follow();
    });
}

bool ProjectPage::showsState() const { return stack_->currentWidget() == frame_; }

// Can be called at any time and in any order of arrival, as it works everything out from user_ and
// view_. With only one of the two there it keeps the loading mark, and it returns to that mark if
// either is lost later.
void ProjectPage::follow() {
    if (!view_) return;  // the user arrives first, while the page is being made
    const auto& state = view_->state();
    if (!user_ || !state.value) {
        stack_->setCurrentWidget(loading_);
        return;
    }
    // The top bar is filled before the frame is raised, so it doesn't appear with the former
    // project's name.
    topBar_->setState(*state.value);
    stack_->setCurrentWidget(frame_);
}

void ProjectPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    QPointer<ProjectPage> self(this);
    // On the placeholder, at every visit (the router may keep this page for
    // the next one): the view model without an id chooses again. It is kept
    // for the run and has chosen for an earlier visit, so it would otherwise
    // leave the page on the loading mark.
    if (!projectId_)
        QTimer::singleShot(0, this, [self] {
            // This runs once control is back in the event loop, by which time the page may be gone
            // or hidden. Choosing again for a hidden page would navigate the user away from where
            // they are now.
            if (!self || !self->isVisible()) return;
            // Invalidating has to come before the read, which would otherwise return the kept view
            // model that has already chosen. watch() then moves the page over to the new one.
            self->deps_.container->invalidate(projectViewModelProvider, std::optional<std::string>{});
            self->watch(self->deps_.container->read(projectViewModelProvider, std::optional<std::string>{}));
        });
    // Done at every showing, with or without a project, and not only on the placeholder.
    focusOnceShown(this);
}

}  // namespace atrium
