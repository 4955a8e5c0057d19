// The project workspace end to end: the frame, the switcher, project
// creation, the invitations and the layouts page, in a shown window driven
// with real clicks and keys against the stateful test server.

#include "atrium/forms/atrium_form.hpp"
#include "atrium/projects/create_project_form.hpp"
#include "atrium/projects/invitations_panel.hpp"
#include "atrium/projects/layouts_page.hpp"
#include "atrium/repositories/preferences_repository.hpp"
#include "atrium/state/notifications_view_model.hpp"

#include "atrium/projects/project_window_fixture.hpp"

#include "lumen/components/display.hpp"
#include "lumen/components/popup_menu.hpp"
#include "lumen/components/tabs.hpp"
#include "lumen/icons.hpp"
#include "lumen/loading.hpp"
#include "lumen/lumen.hpp"

#include <QLabel>
#include <QScrollArea>

namespace atriumtest {
namespace {

class ProjectPageTest : public ProjectWindowTest {
protected:
    // Bea, with a project of her own that invites `email` as `role`.
    keystone::Project invitedBy(Peer& bea, const std::string& name, const std::string& email,
                                keystone::MemberRole role) {
        auto made = await(bea.api->createProject({name}));
        EXPECT_TRUE(made.has_value());
        auto invited = await(bea.api->inviteNewMembers(made->id, {{email}, role}));
        EXPECT_TRUE(invited.has_value());
        return *invited;
    }
};

TEST_F(ProjectPageTest, ThePlaceholderLandsOnAProjectAndChoosesAgainAtEveryVisit) {
    ASSERT_NO_FATAL_FAILURE(boot());
    // Signed in: the placeholder goes on to the first project, framed.
    ASSERT_TRUE(waitUntil([&] { return projectOfLocation(atrium->router->location()).has_value(); }));
    const std::string first = *projectOfLocation(atrium->router->location());
    ASSERT_TRUE(first == shop.id || first == blog.id);
    ASSERT_TRUE(waitUntil([&] { return page() && page()->showsState(); }));
    EXPECT_EQ(page()->projectId(), first);
    EXPECT_NE(content<LayoutsPage>(), nullptr);

    // The placeholder again, with the other project recorded as the last one:
    // the choice is made afresh, the placeholder shows only the loading mark.
    const std::string other = first == shop.id ? blog.id : shop.id;
    ASSERT_TRUE(await(preferences->saveProjectId(other)).has_value());
    atrium->router->go(LayoutsRoute{std::string(kNoProjectId)}.location());
    ASSERT_NE(page(), nullptr);
    EXPECT_FALSE(page()->showsState());
    ASSERT_TRUE(at(LayoutsRoute{other}.location()));
    ASSERT_TRUE(waitUntil([&] { return page() && page()->showsState(); }));
    EXPECT_EQ(page()->topBar()->switcher()->others().size(), 1u);
    EXPECT_EQ(page()->topBar()->switcher()->others().front().id, first);
}

TEST_F(ProjectPageTest, TheSideBarSwitchesBranchesAndTheCurrentEntryGoesBackToItsFirstPage) {
    ASSERT_NO_FATAL_FAILURE(boot());
    ASSERT_NO_FATAL_FAILURE(go(LayoutsRoute{shop.id}.location()));
    EXPECT_TRUE(page()->sidebar()->entry(ProjectTab::layout)->selected());
    EXPECT_FALSE(page()->sidebar()->searchEntry()->selected());

    click(page()->sidebar()->entry(ProjectTab::settings));
    ASSERT_TRUE(at(ProjectGeneralSettingsRoute{shop.id}.location()));
    ASSERT_NO_FATAL_FAILURE(go(ProjectTeamSettingsRoute{shop.id}.location()));
    EXPECT_TRUE(page()->sidebar()->entry(ProjectTab::settings)->selected());
    click(page()->sidebar()->entry(ProjectTab::settings));  // again: back to General
    ASSERT_TRUE(at(ProjectGeneralSettingsRoute{shop.id}.location()));
    ASSERT_TRUE(waitUntil([&] { return page() && page()->showsState(); }));

    click(page()->sidebar()->entry(ProjectTab::feedbacks));
    ASSERT_TRUE(at(FeedbacksRoute{shop.id}.location()));
    ASSERT_TRUE(waitUntil([&] { return page() && page()->showsState(); }));
    // No requests: the design system's empty state with its line of help.
    ASSERT_TRUE(waitUntil([&] {
        for (auto* w : page()->findChildren<QWidget*>(QStringLiteral("emptyPage"))) {
            auto* title = w->findChild<QLabel*>(QStringLiteral("empty_state_title"));
            auto* help = w->findChild<QWidget*>(QStringLiteral("empty_state_subtitle"));
            if (w->isVisible() && title && title->text() == "No Requests Yet" && help && help->height() > 0) return true;
        }
        return false;
    }));
    click(page()->sidebar()->entry(ProjectTab::layout));
    ASSERT_TRUE(at(LayoutsRoute{shop.id}.location()));
    ASSERT_TRUE(waitUntil([&] { return page() && page()->showsState(); }));
    click(page()->sidebar()->entry(ProjectTab::layout));  // the current branch stays at its start
    ASSERT_TRUE(at(LayoutsRoute{shop.id}.location()));
}

TEST_F(ProjectPageTest, InTheDarkThemeEmptyScrollingSpaceShowsTheFillUnderIt) {
    ASSERT_NO_FATAL_FAILURE(boot());
    // Stored, as the account menu does: the window keeps the theme to the stored mode.
    ASSERT_TRUE(await(preferences->saveTheme(keystone::ThemeMode::dark)).has_value());
    ASSERT_TRUE(waitUntil([&] { return lumen::Theme::instance().mode() == lumen::ThemeMode::dark; }));
    const lumen::LumenColors& dark = lumen::Lumen::darkTheme();
    const std::pair<std::string, QColor> cases[] = {
        {LayoutsRoute{shop.id}.location(), dark.background},
        {ProjectGeneralSettingsRoute{shop.id}.location(), dark.background},
        {ProjectTeamSettingsRoute{shop.id}.location(), dark.surface},  // the members table's panel
    };
    for (const auto& [location, fill] : cases) {
        ASSERT_NO_FATAL_FAILURE(go(location));
        // The page's main scrolling area: the largest one shown.
        QWidget* viewport = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            viewport = nullptr;
            for (auto* scroll : page()->findChildren<QScrollArea*>())
                if (scroll->isVisible() && scroll->viewport()->height() > 200 &&
                    (!viewport || scroll->viewport()->height() > viewport->height()))
                    viewport = scroll->viewport();
            return viewport != nullptr;
        })) << location;
        QCoreApplication::processEvents();
        const QPoint below = viewport->mapTo(window.get(), QPoint(viewport->width() / 2, viewport->height() - 8));
        EXPECT_EQ(window->grab().toImage().pixelColor(below), fill) << location;
    }
}

TEST_F(ProjectPageTest, TheAccountMenuShowsTheUserStoresTheThemeAndSignsOut) {
    ASSERT_NO_FATAL_FAILURE(boot());
    ASSERT_NO_FATAL_FAILURE(go(LayoutsRoute{shop.id}.location()));
    click(page()->sidebar()->accountMenu()->trigger());
    auto* email = named<lumen::LumenText>(QStringLiteral("accountMenu:email"));
    ASSERT_TRUE(waitUntil([&] { return (email = named<lumen::LumenText>(QStringLiteral("accountMenu:email"))); }));
    EXPECT_EQ(email->text(), "ada@example.com");
    auto* theme = named<lumen::LumenTabs>(QStringLiteral("accountMenu:theme"));
    ASSERT_NE(theme, nullptr);
    EXPECT_EQ(theme->value().toInt(), int(keystone::ThemeMode::system));  // nothing stored yet
    click(theme->tab(1));
    ASSERT_TRUE(waitUntil([&] { return lumen::Theme::instance().mode() == lumen::ThemeMode::dark; }));
    // The menu hears the stored choice on its own subscription, maybe a turn later.
    EXPECT_TRUE(waitUntil([&] { return theme->value().toInt() == int(keystone::ThemeMode::dark); }));

    click(named<QWidget>(QStringLiteral("accountMenu:signOut")));
    ASSERT_TRUE(at("/auth"));
    EXPECT_FALSE(atrium->currentUser->value().user.has_value());
}

TEST_F(ProjectPageTest, ThePickedProjectOpensAfterTheTabsAreCleared) {
    ASSERT_NO_FATAL_FAILURE(boot());
    ASSERT_NO_FATAL_FAILURE(go(LayoutsRoute{shop.id}.location()));
    await(atrium->tabs->addTab(FeedbacksRoute{shop.id}.location(), "Feedbacks", TabType::presentation));
    ASSERT_TRUE(at(FeedbacksRoute{shop.id}.location()));
    ASSERT_TRUE(waitUntil([&] { return page() && page()->showsState(); }));
    ASSERT_EQ(tabPaths().size(), 1u);

    ProjectsSwitcher* switcher = page()->topBar()->switcher();
    ASSERT_EQ(switcher->others().size(), 1u);  // the current project is never listed
    EXPECT_EQ(switcher->others().front().id, blog.id);
    // Escape closes the switcher's menu.
    click(switcher->button());
    ASSERT_TRUE(waitUntil([&] { return switcher->menu()->isOpen(); }));
    QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !switcher->menu()->isOpen(); }));

    click(switcher->button());
    QWidget* row = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (row = named(QStringLiteral("switcher:") + QString::fromStdString(blog.id))); }));
    EXPECT_EQ(named(QStringLiteral("switcher:") + QString::fromStdString(shop.id)), nullptr);
    click(row);
    ASSERT_TRUE(at(LayoutsRoute{blog.id}.location()));
    EXPECT_TRUE(tabPaths().empty());

    // The switcher's menu went with the page it was opened on: the first click
    // on the other project's side bar is not taken by what it left behind.
    ASSERT_TRUE(waitUntil([&] { return page() && page()->showsState(); }));
    click(page()->sidebar()->entry(ProjectTab::settings));
    EXPECT_TRUE(at(ProjectGeneralSettingsRoute{blog.id}.location()));
}

TEST_F(ProjectPageTest, ABlankNameSendsNothingAndATrimmedNameCreatesOneProjectWhateverTheEnters) {
    ASSERT_NO_FATAL_FAILURE(boot());
    ASSERT_NO_FATAL_FAILURE(go(LayoutsRoute{shop.id}.location()));
    const std::size_t made = requestsTo(server, "POST", "/projects").size();
    click(page()->topBar()->switcher()->button());
    QWidget* create = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (create = named(QStringLiteral("switcher:create"))); }));
    click(create);
    CreateProjectForm* form = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (form = openDialogContent<CreateProjectForm>()); }));

    type(form->nameField(), "   ");
    enter(form->nameField());
    ASSERT_TRUE(waitUntil([&] { return form->nameField()->errorText().has_value(); }));
    EXPECT_EQ(*form->nameField()->errorText(), "Enter a project name");
    EXPECT_EQ(requestsTo(server, "POST", "/projects").size(), made);

    form->nameField()->controller()->clear();
    type(form->nameField(), "  Shop  ");
    hold("POST", "/projects");
    enter(form->nameField());
    enter(form->nameField());  // while the first runs
    click(form->form()->submitButton());
    EXPECT_TRUE(showsToast("loading: Creating project..."));
    ASSERT_TRUE(showsToast("success: Project created"));
    const Json sent = bodies("POST", "/projects");
    ASSERT_EQ(sent.size(), made + 1);
    EXPECT_EQ(sent.back()["name"], "Shop");

    // The new project's empty layouts page, with an empty tab strip.
    ASSERT_TRUE(waitUntil([&] {
        auto id = projectOfLocation(atrium->router->location());
        return id && *id != shop.id && *id != blog.id && page() && page()->showsState();
    }));
    EXPECT_TRUE(tabPaths().empty());
    EXPECT_EQ(openDialogContent<CreateProjectForm>(), nullptr);
    auto* layouts = content<LayoutsPage>();
    ASSERT_TRUE(waitUntil([&] { return (layouts = content<LayoutsPage>()) && layouts->emptyState(); }));
    EXPECT_NE(layouts->emptyState()->findChild<QWidget*>(QStringLiteral("empty_state_button")), nullptr);
}

TEST_F(ProjectPageTest, ALayoutIsCreatedInOneTransactionOfLayoutAndHomePageAndItsCardAppears) {
    ASSERT_NO_FATAL_FAILURE(boot());
    ASSERT_NO_FATAL_FAILURE(go(LayoutsRoute{shop.id}.location()));
    LayoutsPage* layouts = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (layouts = content<LayoutsPage>()) && layouts->emptyState(); }));
    click(layouts->emptyState()->findChild<QWidget*>(QStringLiteral("empty_state_button")));
    CreateLayoutForm* form = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (form = openDialogContent<CreateLayoutForm>()); }));
    const std::string dataPath = "/projects/" + shop.id + "/data";

    enter(form->nameField());
    ASSERT_TRUE(waitUntil([&] { return form->nameField()->errorText().has_value(); }));
    EXPECT_EQ(*form->nameField()->errorText(), "Enter a layout name");
    EXPECT_TRUE(requestsTo(server, "POST", dataPath).empty());

    type(form->nameField(), " Shop App ");
    hold("POST", dataPath);
    enter(form->nameField());
    enter(form->nameField());  // a double Enter makes one layout
    ASSERT_TRUE(showsToast("success: Layout created"));
    const Json sent = bodies("POST", dataPath);
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].size(), 2u);
    const Json layout = sent[0][0]["data"]["data"];
    const Json home = sent[0][1]["data"]["data"];
    EXPECT_EQ(layout["type"], "layout");
    EXPECT_EQ(home["type"], "page");
    EXPECT_EQ(layout["data"]["name"], "Shop App");
    EXPECT_EQ(home["data"]["name"], "Home");
    EXPECT_EQ(home["data"]["route"], "/");
    EXPECT_EQ(home["data"]["layoutId"], layout["data"]["id"]);
    EXPECT_EQ(layout["data"]["properties"]["homePageId"], home["data"]["id"]);

    ASSERT_TRUE(waitUntil([&] { return (layouts = content<LayoutsPage>()) && layouts->cards().size() == 1; }));
    EXPECT_TRUE(layouts->cards().front()->editedText().endsWith(" by You"));
    EXPECT_NE(layouts->addCard(), nullptr);
    EXPECT_EQ(openDialogContent<CreateLayoutForm>(), nullptr);

    // Built again with its layouts already stored, the page lays them out by its shown width.
    ASSERT_NO_FATAL_FAILURE(go(LayoutsRoute{blog.id}.location()));
    ASSERT_NO_FATAL_FAILURE(go(LayoutsRoute{shop.id}.location()));
    ASSERT_TRUE(waitUntil([&] { return (layouts = content<LayoutsPage>()) && layouts->cards().size() == 1; }));
    ASSERT_GE(layouts->width(), 2 * 300 + 48);
    ASSERT_TRUE(waitUntil([&] { return layouts->columns() >= 2; }));
    EXPECT_EQ(layouts->addCard()->y(), layouts->cards().front()->y());
    EXPECT_GT(layouts->addCard()->x(), layouts->cards().front()->x());
}

TEST_F(ProjectPageTest, AViewerSeesNoCreateButtonAndAnInviteeAcceptsOnceFromThePanel) {
    ASSERT_NO_FATAL_FAILURE(boot());
    auto bea = peer("bea@example.com");
    // Invited in another letter case; Ada's own projects are there already.
    const auto team = invitedBy(*bea, "Team", "ADA@example.com", keystone::MemberRole::viewer);
    ASSERT_NO_FATAL_FAILURE(go(LayoutsRoute{shop.id}.location()));
    auto* button = page()->topBar()->invitationsButton();
    ASSERT_TRUE(waitUntil([&] { return button->iconCodePoint() == lumen::icons::invitationsPending; }));

    click(button);
    InvitationsPanel* panel = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (panel = openDialogContent<InvitationsPanel>()) && panel->loaded(); }));
    ASSERT_EQ(panel->shownProjects(), std::vector<std::string>{team.id});
    EXPECT_EQ(panel->line(team.id)->plainText(), "bea@example.com invited you to join Team project.");
    hold("POST", "/projects/" + team.id + "/members/accept");
    click(panel->acceptButton(team.id));
    click(panel->acceptButton(team.id));  // while the first runs
    ASSERT_TRUE(showsToast("success: Invite accepted"));
    ASSERT_TRUE(waitUntil([&] { return panel->shownProjects().empty(); }));
    EXPECT_EQ(requestsTo(server, "POST", "/projects/" + team.id + "/members/accept").size(), 1u);
    ASSERT_TRUE(waitUntil([&] { return button->iconCodePoint() == lumen::icons::invitationsNone; }));
    ASSERT_TRUE(waitUntil([&] { return page()->topBar()->switcher()->others().size() == 2; }));

    // As a viewer of the accepted project: no layouts and nothing to create them with.
    closeDialog(panel);
    ASSERT_NO_FATAL_FAILURE(go(LayoutsRoute{team.id}.location()));
    LayoutsPage* layouts = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (layouts = content<LayoutsPage>()) && layouts->emptyState(); }));
    EXPECT_EQ(layouts->emptyText(), "There are no layouts in this project.");
    EXPECT_EQ(layouts->emptyState()->findChild<QWidget*>(QStringLiteral("empty_state_button")), nullptr);
}

TEST(LayoutsGridTest, ColumnsAndTheLastEditorsLabel) {
    for (auto [width, columns] : std::initializer_list<std::pair<int, int>>{{0, 1}, {299, 1}, {600, 2}, {1199, 3}})
        EXPECT_EQ(layoutColumns(width), columns) << width;

    keystone::Member me, bea, pending;
    me.id = "member_me";
    bea.id = "member_bea";
    bea.user = keystone::WardenUser{};
    bea.user->firstName = "Bea";
    bea.user->lastName = "Smith";
    pending.id = "member_new";
    struct Case {
        std::optional<std::string> editor;
        QString label;
    };
    for (const auto& c : {Case{std::nullopt, "You"}, Case{"member_me", "You"}, Case{"member_bea", "Bea Smith"},
                          Case{"member_new", "You"}, Case{"member_gone", "a former member"}}) {
        keystone::Layout layout;
        layout.lastEditedById = c.editor;
        EXPECT_EQ(lastEditorLabel(layout, me, {me, bea, pending}), c.label) << c.editor.value_or("none");
    }
}

}  // namespace
}  // namespace atriumtest
