// Changes of account in one run, through the window with real input against the
// stateful test server: signing out and in again (the same account, another
// one) and a sign-out forced while sheets and dialogs are open.

#include "atrium/account/account_dialog.hpp"
#include "atrium/auth/auth_page.hpp"
#include "atrium/projects/create_project_form.hpp"
#include "atrium/projects/layouts_page.hpp"
#include "atrium/projects/project_page.hpp"

#include "atrium/projects/project_window_fixture.hpp"

#include "lumen/components/popup_menu.hpp"
#include "platform/app_links.hpp"

using namespace atriumtest;

namespace {

// Checks what a change of session leaves behind in the window, the store and the server's request
// log. A session ends either through the account menu or through an "auth:delete" event emitted by
// the server, and begins either through the sign-in page with a mailed link or directly on the
// warden. Pages are replaced along the way, so the helpers look them up again on each poll instead
// of keeping pointers. The request log grows through the whole run, so tests compare totals or
// note its size and look only at what came later.
class SessionTest : public ProjectWindowTest {
protected:
    // Null while the router shows some other page, so a non-null result also tells that the
    // sign-in page is up.
    AuthPage* authPage() const { return dynamic_cast<AuthPage*>(window->routerView().currentPage()); }

    // Returns once the location is "/auth". The step shown by the page isn't checked here, so
    // callers that depend on it wait for it themselves.
    void signOutByMenu() {
        click(page()->sidebar()->accountMenu()->trigger());
        QWidget* signOut = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (signOut = named(QStringLiteral("accountMenu:signOut"))); }));
        click(signOut);
        ASSERT_TRUE(at("/auth"));
    }
    // The sign-in page's e-mail step, then the mailed link as the scheme handler hands it over.
    void signInByMail(const std::string& email) {
        // Goes from the e-mail step to the verify step, then hands over the mail. It returns right
        // after that, before the session exists, so callers must wait for the page they expect.
        AuthPage* auth = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (auth = authPage()) && auth->step() == AuthStep::email; }));
        type(auth->emailStep()->emailField(), QString::fromStdString(email));
        enter(auth->emailStep()->emailField());
        ASSERT_TRUE(waitUntil([&] { return authPage() && authPage()->step() == AuthStep::verify; }));
        const Json mails = mailServer->control("GET", "/__control/mails");
        // Walks from the end of the list, so an address with several sign-in mails gets its last
        // one.
        for (auto it = mails.rbegin(); it != mails.rend(); ++it)
            if ((*it)["to"] == email && (*it)["purpose"] == "sign-in") {
                // The cast is unchecked and holds only while the app's link source is an
                // AppLinkInbox.
                static_cast<platform::AppLinkInbox&>(*atrium->appLinks)
                    .deliver(QString::fromStdString((*it)["text"].get<std::string>()));
                return;
            }
        FAIL() << "no sign-in mail to " << email;
    }
    // Counts over the whole log, so a second session adds to the first one's number instead of
    // starting from zero.
    std::size_t dataFetches(const std::string& projectId) {
        return requestsTo(server, "GET", "/projects/" + projectId + "/data").size();
    }
    // Null if that number of cards never shows up. The wait's own result is dropped and the
    // condition tested again, which leaves it to the caller to fail the test.
    LayoutsPage* layoutsWith(std::size_t cards) {
        LayoutsPage* layouts = nullptr;
        waitUntil([&] { return (layouts = content<LayoutsPage>()) && layouts->cards().size() == cards; });
        return layouts && layouts->cards().size() == cards ? layouts : nullptr;
    }
    // Requests made since `from` whose path names `projectId`.
    std::vector<std::string> requestsNaming(std::size_t from, const std::string& projectId) {
        // Entries read like "GET /projects/…", so a failed comparison prints the very requests
        // that shouldn't have been made.
        std::vector<std::string> out;
        const Json all = server.requests();
        for (std::size_t i = from; i < all.size(); ++i) {
            const std::string path = all[i]["path"].get<std::string>();
            if (path.find(projectId) != std::string::npos) out.push_back(all[i]["method"].get<std::string>() + " " + path);
        }
        return out;
    }
};

}  // namespace

TEST_F(SessionTest, SigningOutAndInAgainShowsTheLayoutsStoredAgainFetchingThemOnce) {
    ASSERT_NO_FATAL_FAILURE(boot());
    // Stored before the layouts page opens, so the page's first fetch already brings "Storefront".
    ASSERT_TRUE(await(api->projectDataTransaction(shop.id, newLayoutSteps(shop.id, "Storefront"))).has_value());
    ASSERT_NO_FATAL_FAILURE(go(LayoutsRoute{shop.id}.location()));
    ASSERT_NE(layoutsWith(1), nullptr);
    EXPECT_EQ(dataFetches(shop.id), 1u);

    // Sign out: the sign-in page starts at the e-mail step, not at a stale verify step.
    ASSERT_NO_FATAL_FAILURE(signOutByMenu());
    ASSERT_TRUE(waitUntil([&] { return authPage() && authPage()->step() == AuthStep::email; }));
    // The right step may show for a moment and then change, so twenty rounds of events give a late
    // change the chance to happen before the second check.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(authPage()->step(), AuthStep::email);

    // The same account again: the last project opens with its layout, stored
    // again from one fetch made once its project is back in the store.
    ASSERT_NO_FATAL_FAILURE(signInByMail("ada@example.com"));
    ASSERT_TRUE(at(LayoutsRoute{shop.id}.location()));
    LayoutsPage* layouts = layoutsWith(1);
    ASSERT_NE(layouts, nullptr);
    EXPECT_EQ(layouts->emptyState(), nullptr);
    // Two levels have to be told apart: the outer one fails when the read fails, the inner one is
    // empty when the project has no stored data. The wait ends only when both hold something.
    sprig::Result<std::optional<keystone::ProjectData>> stored = std::nullopt;
    ASSERT_TRUE(waitUntil([&] {
        stored = await(projectData->local->getProjectData(shop.id));
        return stored.has_value() && stored->has_value();
    }));
    ASSERT_EQ((*stored)->layouts.size(), 1u);
    EXPECT_EQ((*stored)->layouts[0].name, "Storefront");
    // One fetch from the first session and one from the second; a third would mean the layouts
    // were asked for twice after signing in.
    EXPECT_EQ(dataFetches(shop.id), 2u);
    // rfind with position 0 can match only at the start, so this rejects toasts of the error kind
    // but not a text that merely contains the word.
    for (const auto& t : toastTexts()) EXPECT_EQ(t.rfind("error:", 0), std::string::npos) << t;
}

TEST_F(SessionTest, AnotherAccountSeesNoneOfTheFirstOnesProjectsAndGetsItsOwnOnceNamed) {
    ASSERT_NO_FATAL_FAILURE(boot());
    ASSERT_NO_FATAL_FAILURE(go(LayoutsRoute{shop.id}.location()));
    // Gives Ada an open tab, so that the empty tab list checked for Bob at the end means
    // something.
    await(atrium->tabs->addTab(FeedbacksRoute{shop.id}.location(), "Feedbacks", TabType::presentation));
    ASSERT_TRUE(at(FeedbacksRoute{shop.id}.location()));
    ASSERT_TRUE(waitUntil([&] { return page() && page()->showsState(); }));

    ASSERT_NO_FATAL_FAILURE(signOutByMenu());
    // Taken after Ada's sign-out and before Bob's sign-in, so the requests counted from here
    // include everything done for Bob.
    const std::size_t from = server.requests().size();
    ASSERT_NO_FATAL_FAILURE(signInByMail("bob@example.com"));
    AuthPage* auth = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (auth = authPage()) && auth->step() == AuthStep::name; }));

    // On the name step nothing is made for Bob, however long he takes.
    for (int i = 0; i < 5; ++i) {
        // Five steps of 1000 ms pass on the fake clock, with ten rounds of events after each, so
        // work due within those five seconds gets to run.
        clock.advance(sprig::Millis(1000));
        for (int j = 0; j < 10; ++j) QCoreApplication::processEvents();
    }
    // Collects the bodies of the project creations since `from`; it reads the log afresh on each
    // call, so it serves both before and after Bob gives his name.
    auto made = [&] {
        Json out = Json::array();
        const Json all = server.requests();
        for (std::size_t i = from; i < all.size(); ++i)
            if (all[i]["method"] == "POST" && all[i]["path"] == "/projects") out.push_back(all[i]["json"]);
        return out;
    };
    EXPECT_TRUE(made().empty());

    type(auth->nameStep()->firstNameField(), "Bob");
    click(auth->nameStep()->createButton());
    ASSERT_TRUE(advanceUntil([&] {
        auto id = projectOfLocation(atrium->router->location());
        // The location must name a project that is neither of Ada's, and its page must show its
        // state, before the checks below read it.
        return id && *id != shop.id && *id != blog.id && page() && page()->showsState();
    }));
    ASSERT_EQ(made().size(), 1u);
    EXPECT_EQ(made()[0]["name"], "My Project");
    EXPECT_TRUE(tabPaths().empty());

    // Nothing of Ada's was asked for with Bob's token, and none of it shows.
    EXPECT_EQ(requestsNaming(from, shop.id), std::vector<std::string>{});
    EXPECT_EQ(requestsNaming(from, blog.id), std::vector<std::string>{});
    for (const auto& t : toastTexts()) EXPECT_EQ(t.rfind("error:", 0), std::string::npos) << t;
    // Bob's own project is the current one, so the switcher has no others to offer.
    EXPECT_EQ(page()->topBar()->switcher()->others().size(), 0u);
}

TEST_F(SessionTest, AForcedSignOutClosesTheOpenSheetAndTheAccountDialog) {
    ASSERT_NO_FATAL_FAILURE(boot());
    ASSERT_NO_FATAL_FAILURE(go(LayoutsRoute{shop.id}.location()));

    // Create Project is open with a name typed when the server ends the session.
    click(page()->topBar()->switcher()->button());
    QWidget* create = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (create = named(QStringLiteral("switcher:create"))); }));
    click(create);
    // A QPointer turns null when its widget is deleted, so the form can still be asked about after
    // the sign-out has removed it.
    QPointer<CreateProjectForm> form;
    ASSERT_TRUE(waitUntil([&] { return (form = openDialogContent<CreateProjectForm>()); }));
    type(form->nameField(), "Late");
    // Noted before the event and compared afterwards, to show that the typed name was never sent
    // as a new project.
    const std::size_t posts = requestsTo(server, "POST", "/projects").size();
    server.emitEvent("auth:delete", Json::array());
    ASSERT_TRUE(at("/auth"));
    ASSERT_TRUE(waitUntil([&] { return openDialogs(window.get()).empty(); }));
    // A closed sheet may be deleted an event turn later.
    EXPECT_TRUE(waitUntil([&] { return form.isNull() || !form->isVisible(); }));
    EXPECT_EQ(requestsTo(server, "POST", "/projects").size(), posts);

    // Signed in again, the account dialog is open when the session is revoked elsewhere.
    signIn(*warden, "ada@example.com");
    // Signing in on the warden bypasses the sign-in page, so the test waits for the router to
    // reach a project and then for the page to show its state.
    ASSERT_TRUE(waitUntil([&] { return projectOfLocation(atrium->router->location()).has_value(); }))
        << atrium->router->location();
    ASSERT_TRUE(waitUntil([&] { return page() && page()->showsState(); }));
    click(page()->sidebar()->accountMenu()->trigger());
    QWidget* settings = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (settings = named(QStringLiteral("accountMenu:settings"))); }));
    click(settings);
    QPointer<UserSettings> dialog;
    ASSERT_TRUE(waitUntil([&] { return (dialog = openDialogContent<UserSettings>()); }));
    server.emitEvent("auth:delete", Json::array());
    ASSERT_TRUE(at("/auth"));
    ASSERT_TRUE(waitUntil([&] { return openDialogs(window.get()).empty(); }));
    EXPECT_TRUE(dialog.isNull() || !dialog->isVisible());
    // After a forced sign-out the page must start over at the e-mail step too, just as it does
    // after one from the menu.
    EXPECT_TRUE(waitUntil([&] { return authPage() && authPage()->step() == AuthStep::email; }));
}

TEST_F(SessionTest, AForcedSignOutClosesTheOpenMenusAndNothingTheyOfferActsAfterwards) {
    ASSERT_NO_FATAL_FAILURE(boot());
    ASSERT_NO_FATAL_FAILURE(go(LayoutsRoute{shop.id}.location()));
    // The menu is given as a function of the page because each round runs on the page of a new
    // session; a pointer taken once would belong to the old one.
    struct Case {
        const char* what;
        std::function<lumen::LumenPopupMenu*(ProjectPage&)> menu;
        QString entry;
    };
    const Case cases[] = {
        {"projects switcher", [](ProjectPage& p) { return p.topBar()->switcher()->menu(); }, "switcher:create"},
        {"account menu", [](ProjectPage& p) { return p.sidebar()->accountMenu(); }, "accountMenu:settings"},
    };
    // Each round expects to start signed in, so it ends by signing in again and waiting for a
    // project.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(waitUntil([&] { return page() && page()->showsState(); }));
        lumen::LumenPopupMenu* menu = c.menu(*page());
        // Taken before the menu opens and held weakly, since the sign-out may either close the
        // popup or delete it; the wait below accepts both.
        QPointer<plinth::PopupMenu> popup = menu->popup();
        click(menu->trigger());
        QPointer<QWidget> entry;
        ASSERT_TRUE(waitUntil([&] { return (entry = named(c.entry)); }));

        server.emitEvent("auth:delete", Json::array());
        ASSERT_TRUE(at("/auth"));
        ASSERT_TRUE(waitUntil([&] { return popup.isNull() || !popup->isOpen(); }));
        // Its entries are gone with it: none is left to act without a session.
        EXPECT_TRUE(waitUntil([&] { return entry.isNull(); }));
        // An action still queued from the menu would open its sheet or dialog during these rounds,
        // so the check for open dialogs comes after them.
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
        EXPECT_TRUE(openDialogs(window.get()).empty());

        signIn(*warden, "ada@example.com");
        ASSERT_TRUE(waitUntil([&] { return projectOfLocation(atrium->router->location()).has_value(); }))
            << atrium->router->location();
    }
}
