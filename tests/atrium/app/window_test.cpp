// The whole window against the stateful test server: the composition root, the
// router, the window frame and the workspace tabs, driven with real input.

#include "atrium/app/application.hpp"
#include "atrium/app/main_window.hpp"
#include "atrium/auth/auth_page.hpp"

#include "atrium/support/state_fixture.hpp"

#include "atrium/shell/router.hpp"
#include "atrium/shell/router_view.hpp"
#include "atrium/shell/shell_controller.hpp"
#include "atrium/shell/tabs.hpp"
#include "atrium/shell/window_frame.hpp"

#include "atrium/update/update_dialog.hpp"

#include "lumen/animation.hpp"
#include "lumen/components/button.hpp"
#include "lumen/components/text_field.hpp"
#include "lumen/fonts.hpp"
#include "lumen/lumen.hpp"
#include "lumen/theme.hpp"

#include "platform/app_links.hpp"
#include "platform/updater.hpp"
#include "warden/auth/operations.hpp"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QLineEdit>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <openssl/evp.h>

using namespace atriumtest;

namespace {

// Drives the real window with synthetic mouse and key events and checks the route, the tab strip,
// the stored data and the requests that reached the server. A test first needs a composition root,
// from boot(), restart() or Atrium::create(); openWindow() then builds the window and the shell on
// it and starts the router. endRun() takes window and root down again while the stored token and
// tabs stay with the fixture, which is how a second run in the same test finds them. Most results
// arrive through the event loop, so checks wait for a condition instead of reading once.
class WindowTest : public AtriumStateTest {
protected:
    void SetUp() override {
        AtriumStateTest::SetUp();
        // A function-local static, so the fonts load once per process and later tests reuse the
        // result.
        static const bool fonts = lumen::loadFonts();
        ASSERT_TRUE(fonts);
    }
    void TearDown() override {
        // The window and the shell work on objects of the root, so they go before the base class
        // takes the root down.
        closeWindow();
        // The theme is one object for the whole process; without this a test that ends in dark
        // mode would change how the next one starts.
        lumen::Theme::instance().setMode(lumen::ThemeMode::light);
        AtriumStateTest::TearDown();
    }

    // The window of this run, shown and active, with the router started as the program does.
    void openWindow() {
        // The window is built on *atrium, so a root must exist before this call.
        window = std::make_unique<MainWindow>(*atrium);
        // Made before router->start() below, so the shell is already in place when the first
        // navigation happens.
        shell = std::make_unique<ShellController>(atrium->router, atrium->tabs, atrium->currentUser,
                                                  atrium->appLinks, atrium->settings().webDomain);
        window->resize(1000, 700);
        window->show();
        window->activateWindow();
        // Typed keys and focus checks need an active window. A failed ASSERT returns from this
        // helper alone: the router then stays unstarted and the calling test goes on.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        atrium->router->start();
    }
    void closeWindow() {
        // TearDown also comes here, possibly after endRun() or in a test that made no root, hence
        // the check of both pointers.
        if (atrium && atrium->tabs) {
            // Tab work still under way is allowed to finish while the shell and the window exist,
            // so that a following run finds the final order and selection.
            EXPECT_TRUE(waitUntil([&] { return !atrium->tabs->busy(); }));
        }
        // Reverse order of openWindow().
        shell.reset();
        window.reset();
    }
    // Ends this run as the end of the process would, keeping the stored files.
    void endRun() {
        closeWindow();
        ASSERT_TRUE(releaseRun());
    }
    // The next start with the token the last run stored: start-up waits for the socket.
    void restart() {
        // The fake clock runs far ahead of the real connection on a loaded
        // machine, so the wait for it is long in fake time.
        AtriumOptions options = atriumOptions();
        options.socketWait = std::chrono::seconds{600};
        atrium = Atrium::create(std::move(options));
        // Empty until the coroutine has finished, which keeps "not done yet" apart from "done with
        // an error" in the two assertions below.
        std::optional<sprig::Result<void>> built;
        // A lambda coroutine reaches its captures through the lambda object, so start has to stay
        // in scope until built is set.
        auto start = [&]() -> QCoro::Task<void> {
            auto initializing = atrium->initialize();
            built = co_await initializing;
        };
        auto starting = start();
        ASSERT_TRUE(advanceUntil([&] { return built.has_value(); }));
        ASSERT_TRUE(built->has_value()) << (*built).error().message;
        // The fixture's shortcuts still refer to the previous run; they are pointed at the new
        // root so that helpers and tests act on this one.
        warden = atrium->warden;
        session = atrium->session;
        // A plain pointer without ownership, valid as long as this atrium lives.
        container = atrium->container.get();
    }
    // Saves the name on the server, then waits until the root's current user shows it. Tests that
    // expect to land in the workspace call this first, since a user without a name is asked for
    // one, as the mail sign-in test shows.
    void named() {
        ASSERT_TRUE(await(warden->user().updateName("Ada", std::nullopt)).has_value());
        ASSERT_TRUE(waitUntil([&] { return atrium->currentUser->value().hasFirstName(); }));
    }
    // Waits for the location and yields false if it does not come. The comparison is exact, so a
    // longer path below the expected one does not count.
    bool at(std::string_view location) {
        return waitUntil([&] { return atrium->router->location() == location; });
    }
    // Pointer input through the window system, in window coordinates.
    void move(QPoint p) { QTest::mouseMove(window->windowHandle(), p); }
    void press(QPoint p) { QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, p); }
    void release(QPoint p) { QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, p); }
    void click(QPoint p) { QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, p); }
    // Computed from the current layout, so take the point anew after chips or pages have moved.
    QPoint centreOf(QWidget* w) const { return w->mapTo(window.get(), w->rect().center()); }

    // Lists the paths in the strip's own order, so comparing the whole vector checks order as well
    // as content.
    std::vector<std::string> chipPaths() {
        std::vector<std::string> out;
        for (TabChip* chip : window->frame().bar()->strip()->chips()) out.push_back(chip->tab().path);
        return out;
    }
    // Reads the repository and not the strip, so a test can tell what was saved from what is
    // merely shown.
    std::vector<std::string> storedPaths() {
        std::vector<std::string> out;
        const auto tabs = await(atrium->tabsRepository->getTabs()).value();
        for (const Tab& t : tabs) out.push_back(t.path);
        return out;
    }

    // The program's own router and tabs in the root, as a run has them.
    void bootOwnRouter(const std::string& email) {
        // Cleared before boot(), which would otherwise build the root around the fixture's own
        // objects.
        router = nullptr;
        tabs = nullptr;
        boot(email);
    }
    // Null while another kind of page is shown. Navigation can replace the page, so fetch it again
    // after a route change and do not keep the old pointer.
    AuthPage* authPage() { return dynamic_cast<AuthPage*>(window->routerView().currentPage()); }
    // The click gives the field the focus; the keys then add to the text already there, so a field
    // to be retyped must be cleared first.
    void type(lumen::LumenTextField* field, const QString& text) {
        click(centreOf(field->lineEdit()));
        QTest::keyClicks(field->lineEdit(), text);
    }
    void enter(lumen::LumenTextField* field) { QTest::keyClick(field->lineEdit(), Qt::Key_Return); }
    // The mailed link as the mail has it, handed over as the scheme handler would.
    void openMailedLink(const std::string& to, const std::string& purpose) {
        const Json mails = mailServer->control("GET", "/__control/mails");
        // Runs from the newest mail back, so with several mails of one purpose to the same address
        // the latest link is used.
        for (auto it = mails.rbegin(); it != mails.rend(); ++it)
            if ((*it)["to"] == to && (*it)["purpose"] == purpose) {
                // The cast is unchecked: the root's appLinks has to be an AppLinkInbox, which is
                // what lets a test hand in a link by itself.
                static_cast<platform::AppLinkInbox&>(*atrium->appLinks)
                    .deliver(QString::fromStdString((*it)["text"].get<std::string>()));
                return;
            }
        // Records the failure and returns; the test goes on and its next wait fails too.
        ADD_FAILURE() << "no " << purpose << " mail to " << to;
    }
    // Parses the body of each recorded request to this path. A body that is not JSON throws, so
    // use it for endpoints that take JSON.
    Json bodies(const std::string& method, const std::string& path) {
        Json out = Json::array();
        for (const auto& r : requestsTo(server, method, path)) out.push_back(Json::parse(r["body"].get<std::string>()));
        return out;
    }
    // The text must match in full, including the kind in front, as in "success: Email changed
    // successfully".
    bool showsToast(const std::string& text) {
        return waitUntil([&] { return std::ranges::count(toastTexts(), text) > 0; });
    }

    std::unique_ptr<MainWindow> window;
    // Declared after window, so it is destroyed first even if closeWindow() did not run.
    std::unique_ptr<ShellController> shell;
};

// A TCP relay in front of the test server, on a port of its own: connections
// to it are refused until it opens, then relayed both ways.
class Relay : public QObject {
public:
    explicit Relay(quint16 target) : target_(target) {
        // Listening on port 0 lets the system pick a free port. The probe closes at the end of the
        // constructor, so the number is known for url() while nobody listens there and connections
        // are refused.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port_ = probe.serverPort();
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }
    bool open() {
        connect(&listener_, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting connections, so the loop
            // takes them until none is left.
            while (QTcpSocket* in = listener_.nextPendingConnection()) {
                // The outgoing socket is a child of the incoming one, so the single deleteLater
                // below frees both.
                auto* out = new QTcpSocket(in);
                // Returns at once; Qt queues what is written to the socket while the connection is
                // still being made.
                out->connectToHost(QHostAddress::LocalHost, target_);
                QObject::connect(in, &QTcpSocket::readyRead, out, [in, out] { out->write(in->readAll()); });
                QObject::connect(out, &QTcpSocket::readyRead, in, [in, out] { in->write(out->readAll()); });
                // disconnectFromHost() first sends what is still buffered, so the end of a reply
                // is not cut off.
                QObject::connect(out, &QTcpSocket::disconnected, in, [in] { in->disconnectFromHost(); });
                QObject::connect(in, &QTcpSocket::disconnected, in, &QObject::deleteLater);
            }
        });
        // Takes the same port that url() has already given out, and returns false if it is no
        // longer free.
        return listener_.listen(QHostAddress::LocalHost, port_);
    }

private:
    QTcpServer listener_;
    quint16 target_;
    quint16 port_ = 0;
};

// The page shown: the route's placeholder carries the route name.
QString shownPage(MainWindow& w) {
    // With no page the name is empty, so a comparison with a route name fails instead of reading
    // through a null pointer.
    QWidget* page = w.routerView().currentPage();
    return page ? page->objectName() : QString();
}

}  // namespace

TEST_F(WindowTest, WithoutATokenTheWindowLandsOnSignInWithNeitherHomeButtonNorTabs) {
    boot("");
    openWindow();
    ASSERT_TRUE(at("/auth"));
    EXPECT_EQ(shownPage(*window), "AuthRoute");
    // With nobody signed in the bar loses its buttons and chips but keeps its drag area and its
    // full height.
    WindowBar* bar = window->frame().bar();
    EXPECT_FALSE(bar->homeButton()->isVisible());
    EXPECT_FALSE(bar->strip()->isVisible());
    EXPECT_TRUE(bar->dragArea()->isVisible());
    EXPECT_EQ(bar->height(), WindowBar::kHeight);
}

TEST_F(WindowTest, WithAStoredTokenTheNextStartLandsOnTheProjectsAndTabsKeepTheirDraggedOrder) {
    // This first run has no window; it exists to leave a stored token, and a named user with a
    // project on the server, for the start below.
    boot();
    named();
    const auto project = ownProject("Shop");
    endRun();

    restart();
    openWindow();
    ASSERT_TRUE(at("/projects/project/layouts"));
    EXPECT_TRUE(window->frame().bar()->homeButton()->isVisible());

    const std::string base = "/projects/" + project.id + "/layouts/";
    for (const char* layout : {"layout_a", "layout_b", "layout_c"})
        await(atrium->tabs->addTab(base + layout + "/presentation", layout, TabType::presentation));
    ASSERT_TRUE(waitUntil([&] { return chipPaths().size() == 3; }));
    // The last tab added is selected, and the shell went to it.
    ASSERT_TRUE(at(base + "layout_c/presentation"));
    EXPECT_EQ(shownPage(*window), "BasePresentationRoute");

    // A click on the first chip selects it and shows its page.
    TabStrip* strip = window->frame().bar()->strip();
    // After the three additions chip 0 is layout_a.
    click(centreOf(strip->chips()[0]));
    ASSERT_TRUE(at(base + "layout_a/presentation"));

    // Drag the first chip past the third: the order becomes b, c, a.
    const QPoint from = centreOf(strip->chips()[0]);
    // The drop point lies 10 pixels before the end of the third slot, counting kWidth for each
    // chip.
    const QPoint to = strip->mapTo(window.get(), QPoint(3 * TabChip::kWidth - 10, 20));
    press(from);
    // Ten moves instead of one jump, so the strip sees a drag in progress. Multiplying before
    // dividing makes step 10 land exactly on the release point.
    for (int step = 1; step <= 10; ++step) move(from + (to - from) * step / 10);
    release(to);
    const std::vector<std::string> moved{base + "layout_b/presentation", base + "layout_c/presentation",
                                         base + "layout_a/presentation"};
    ASSERT_TRUE(waitUntil([&] { return chipPaths() == moved; })) << chipPaths().size();

    // Closing the selected tab leaves the project's layout list.
    TabChip* selected = window->frame().bar()->strip()->chips()[2];
    ASSERT_TRUE(selected->tab().selected);
    // The pointer rests on the chip first, so a hover state is in place before the close button is
    // clicked.
    move(centreOf(selected));
    click(centreOf(selected->closeButton()));
    ASSERT_TRUE(at("/projects/" + project.id + "/layouts"));
    ASSERT_TRUE(waitUntil([&] { return chipPaths().size() == 2; }));
    // A new tab goes to the end, so b, c plus a gives the dragged order again, and the restart has
    // three tabs to restore.
    await(atrium->tabs->addTab(base + "layout_a/presentation", "layout_a", TabType::presentation));
    ASSERT_TRUE(waitUntil([&] { return chipPaths() == moved; }));
    endRun();

    // After a restart the strip comes back in the same order.
    restart();
    openWindow();
    // Checks the saved order on its own, so a failure here points at storage and a failure in the
    // next line at the strip.
    EXPECT_EQ(storedPaths(), moved);
    ASSERT_TRUE(waitUntil([&] { return chipPaths() == moved; }));

    // The home button clears the selection and shows the project's layouts.
    click(centreOf(window->frame().bar()->strip()->chips()[1]));
    ASSERT_TRUE(at(base + "layout_c/presentation"));
    click(centreOf(window->frame().bar()->homeButton()));
    ASSERT_TRUE(at("/projects/" + project.id + "/layouts"));
    // The location can change before the selection has been written, so the state is read once the
    // tabs are idle.
    ASSERT_TRUE(waitUntil([&] { return !atrium->tabs->busy(); }));
    EXPECT_FALSE(atrium->tabs->state().value.selectedTab.has_value());
}

TEST_F(WindowTest, AStoredDarkThemePaintsTheDarkBackground) {
    boot("");
    ASSERT_TRUE(await(atrium->preferences->saveTheme(keystone::ThemeMode::dark)).has_value());
    openWindow();
    ASSERT_TRUE(at("/auth"));
    ASSERT_TRUE(waitUntil([] { return lumen::Theme::instance().mode() == lumen::ThemeMode::dark; }));
    // The sample point is taken from the image size, because a grab on a scaled screen has more
    // pixels than the window. Unscaled, 1000 by 700 gives the point 750, 695.
    const QImage shot = window->grab().toImage();
    const QColor dark = lumen::Lumen::darkTheme().background;
    // The right half of the sign-in page is the bare background.
    EXPECT_EQ(shot.pixelColor(shot.width() * 3 / 4, shot.height() - 5), dark);
    // Pins the colour itself, since the comparison above would also pass if the theme's own value
    // changed. name() leaves out the alpha part, so #1d1d1d is compared.
    EXPECT_EQ(QColor(dark).name(), QColor(0xFF1D1D1D).name());

    ASSERT_TRUE(await(atrium->preferences->saveTheme(keystone::ThemeMode::light)).has_value());
    ASSERT_TRUE(waitUntil([] { return lumen::Theme::instance().mode() == lumen::ThemeMode::light; }));
    EXPECT_EQ(window->frame().themeFade(), nullptr);  // animations off: at once
    const QImage light = window->grab().toImage();
    EXPECT_EQ(light.pixelColor(light.width() * 3 / 4, light.height() - 5).name(), QColor(0xFFFAFAFA).name());

    // With animations on, the light look fades out over the dark one.
    lumen::setAnimationsEnabled(true);
    ASSERT_TRUE(await(atrium->preferences->saveTheme(keystone::ThemeMode::dark)).has_value());
    // The first wait sees the fade appear and the second sees it go; && keeps the second from
    // passing at once when no fade ever started.
    const bool faded = waitUntil([&] { return window->frame().themeFade() != nullptr; }) &&
                       waitUntil([&] { return window->frame().themeFade() == nullptr; });
    // The switch is global, so it is turned back before the assertion; otherwise a failure would
    // leave animations on for later tests.
    lumen::setAnimationsEnabled(false);
    ASSERT_TRUE(faded);
    EXPECT_EQ(lumen::Theme::instance().mode(), lumen::ThemeMode::dark);
    const QImage after = window->grab().toImage();
    EXPECT_EQ(after.pixelColor(after.width() * 3 / 4, after.height() - 5), dark);
}

TEST_F(WindowTest, TheNextStartShowsTheSplashInTheStoredThemeBeforeTheRootIsBuilt) {
    boot("");
    ASSERT_TRUE(await(atrium->preferences->saveTheme(keystone::ThemeMode::dark)).has_value());
    endRun();

    // The next start, as the program makes it, with its own router and tabs.
    router = nullptr;
    tabs = nullptr;
    // Here Application owns the run instead of the fixture's atrium, so the test destroys it
    // itself at the end.
    auto app = std::make_unique<Application>(atriumOptions());
    app->showSplash();
    // The reference is used across initialize() and show(); the address check below makes sure the
    // splash window becomes the main window and is not replaced.
    MainWindow& shown = app->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
    EXPECT_FALSE(shown.mounted());
    // The mode is already dark although no root has been built yet, so it cannot come from the
    // root's preferences.
    EXPECT_EQ(lumen::Theme::instance().mode(), lumen::ThemeMode::dark);
    const QColor dark = lumen::Lumen::darkTheme().background;
    const QImage splash = shown.grab().toImage();
    EXPECT_EQ(splash.pixelColor(splash.width() * 3 / 4, splash.height() - 5), dark);
    // The loading mark, in the middle of the page below the bar.
    const QPoint centre(splash.width() / 2, (splash.height() + WindowBar::kHeight) / 2);
    int marked = 0;
    // Looks at a square of 81 by 81 pixels, 6561 in all, and counts those that differ from the
    // background. Requiring more than 100 keeps a few stray pixels from passing as the mark.
    for (int y = centre.y() - 40; y <= centre.y() + 40; ++y)
        for (int x = centre.x() - 40; x <= centre.x() + 40; ++x) marked += splash.pixelColor(x, y) != dark;
    EXPECT_GT(marked, 100);

    ASSERT_TRUE(await(app->initialize()).has_value());
    EXPECT_EQ(&app->window(), &shown);
    EXPECT_FALSE(app->closedDuringStart());
    app->show();
    ASSERT_TRUE(shown.mounted());
    ASSERT_TRUE(waitUntil([&] { return app->atrium().router->location() == "/auth"; }));
    // The frame took the splash's place once the window laid it out.
    ASSERT_TRUE(waitUntil([&] { return shown.frame().geometry() == shown.rect(); }));
    const QImage signIn = shown.grab().toImage();
    EXPECT_EQ(signIn.pixelColor(signIn.width() * 3 / 4, signIn.height() - 5), dark);
    // Splash and page have the same theme, so there is nothing to fade.
    EXPECT_EQ(shown.frame().themeFade(), nullptr);

    // A weak pointer watches without keeping the object alive: if something still held the Warden
    // after app is gone, it would not expire. The wait leaves room for releases that go through
    // the event loop.
    std::weak_ptr<warden::Warden> gone = app->atrium().warden;
    app.reset();
    EXPECT_TRUE(waitUntil([&] { return gone.expired(); }));
}

// An Ed25519 key made for the test, to sign update manifests with.
struct SigningKey {
    // Owned by the struct and freed in its destructor, so use a SigningKey in place and do not
    // copy it.
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    ~SigningKey() { EVP_PKEY_free(key); }
    QByteArray publicKey() const {
        QByteArray out(32, '\0');
        // Goes in as the room in the buffer and comes back as the length written; a raw Ed25519
        // public key has 32 bytes.
        std::size_t size = 32;
        EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char*>(out.data()), &size);
        return out;
    }
    QByteArray sign(const QByteArray& message) const {
        QByteArray out(64, '\0');
        std::size_t size = 64;
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        // The digest stays null because Ed25519 does its own hashing. For the same reason the
        // message is signed in one EVP_DigestSign call and not fed in pieces.
        EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key);
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(out.data()), &size,
                       reinterpret_cast<const unsigned char*>(message.constData()), std::size_t(message.size()));
        EVP_MD_CTX_free(ctx);
        return out;
    }
};

TEST_F(WindowTest, TheUpdaterOfTheSettingsOffersANewerVersionInTheWindow) {
    SigningKey key;
    TestServer downloads;
    // 2048 * 1024 is 2,097,152 bytes, which the dialog is expected to show as 2.00 MB.
    const QByteArray archive(2048 * 1024, 'x');
    // Kept as one byte array because the signature covers these exact bytes; writing the JSON anew
    // could change them.
    const QByteArray payload =
        QJsonDocument(QJsonObject{{"name", "Framewright"},
                                  {"version", "99.0.0"},
                                  {"mandatory", false},
                                  {"releasePage", "https://framewright.test/releases"},
                                  {"linux", QJsonObject{{"url", downloads.baseUrl() + "/archive"},
                                                        {"sha256", QString::fromLatin1(QCryptographicHash::hash(
                                                                       archive, QCryptographicHash::Sha256).toHex())},
                                                        {"size", double(archive.size())}}}})
            .toJson(QJsonDocument::Compact);
    // The payload travels as base64, so its bytes arrive unchanged inside the outer JSON. The
    // signature is made over the raw payload, not over its base64 form.
    downloads.script("GET", "/application/framewright-archive.json", 200,
                     Json{{"payload", payload.toBase64().toStdString()},
                          {"signature", key.sign(payload).toBase64().toStdString()}});

    AtriumOptions o = atriumOptions();
    o.settings.updateManifestUrl = downloads.baseUrl() + "/application/framewright-archive.json";
    // The public half of the key that signed the manifest; with another key the signature would
    // not match.
    o.settings.updatePublicKey = QString::fromLatin1(key.publicKey().toBase64());
    atrium = Atrium::create(o);
    ASSERT_TRUE(await(atrium->initialize()).has_value());
    warden = atrium->warden;
    openWindow();
    ASSERT_TRUE(waitUntil([&] { return window->updates()->dialog() != nullptr; }));
    UpdateDialogWidget* dialog = window->updates()->dialog();
    EXPECT_TRUE(dialog->message()->text().endsWith(" 2.00 MB of data."));
    EXPECT_TRUE(dialog->message()->text().startsWith("Framewright 99.0.0 is available"));
    // The manifest says mandatory is false, so the user may skip; the next test covers the
    // mandatory case.
    EXPECT_NE(dialog->skipButton(), nullptr);
}

TEST_F(WindowTest, TheRootsUpdaterStandInDrivesTheDialog) {
    auto fake = std::make_shared<platform::FakeUpdater>();
    AtriumOptions o = atriumOptions();
    // The test keeps its own shared pointer to the same object, so it can change the values later
    // and read the download count.
    o.updater = fake;
    atrium = Atrium::create(o);
    ASSERT_TRUE(await(atrium->initialize()).has_value());
    warden = atrium->warden;
    openWindow();
    EXPECT_EQ(window->updates()->dialog(), nullptr);
    fake->setValues({.updateNeeded = true, .mandatory = true, .downloadSizeKb = 2048,
                     .applicationName = "Framewright", .version = "2.1.0"});
    // Checked without a wait: the dialog is expected to exist by the time setValues() returns.
    ASSERT_NE(window->updates()->dialog(), nullptr);
    EXPECT_EQ(window->updates()->dialog()->skipButton(), nullptr);
    auto* button = window->updates()->dialog()->mainButton();
    // A button that has not been laid out has no useful centre to click, so its size is awaited
    // first.
    ASSERT_TRUE(waitUntil([&] { return button->isVisible() && button->width() > 0; }));
    QCoreApplication::processEvents();
    click(centreOf(button));
    EXPECT_EQ(fake->downloads, 1);
}

TEST_F(WindowTest, SignInByMailFromTheEmailStepToTheFirstProject) {
    bootOwnRouter("");
    openWindow();
    ASSERT_TRUE(at("/auth"));
    AuthPage* page = authPage();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->step(), AuthStep::email);

    // An invalid address sends nothing and says why.
    auto* email = page->emailStep()->emailField();
    type(email, "ada@");
    click(centreOf(page->emailStep()->startButton()));
    ASSERT_TRUE(waitUntil([&] { return email->errorText().has_value(); }));
    EXPECT_EQ(*email->errorText(), "Enter a valid email address");
    EXPECT_TRUE(bodies("POST", "/warden/sign-in/magic-link").empty());

    // type() adds to what is there, so the rejected text has to go first.
    email->controller()->clear();
    // The blanks around the address are typed on purpose; the request below must carry it without
    // them.
    type(email, " ada@example.com ");
    enter(email);
    ASSERT_TRUE(waitUntil([&] { return page->step() == AuthStep::verify; }));
    const Json sent = bodies("POST", "/warden/sign-in/magic-link");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["email"], "ada@example.com");
    EXPECT_EQ(sent[0]["device"]["type"], "linux");
    EXPECT_EQ(sent[0]["callbackUrl"], "framewright-atrium://app.example.com/auth/verify");

    // The mailed link verifies once; the sign-in page comes back on the name step.
    openMailedLink("ada@example.com", "sign-in");
    // authPage() is asked anew on each try, because the verification may put a new page in place
    // of the old one.
    ASSERT_TRUE(waitUntil([&] { return authPage() && authPage()->step() == AuthStep::name; }));
    EXPECT_EQ(requestsTo(server, "POST", "/warden/magic-link/verify").size(), 1u);
    EXPECT_EQ(atrium->router->location(), "/auth");
    // Nothing lies beneath the sign-in page, so the user cannot go back to the page that handled
    // the link.
    EXPECT_FALSE(atrium->router->canPop());
    page = authPage();
    EXPECT_EQ(page->nameStep()->emailField()->controller()->text(), "ada@example.com");

    // The same link again is refused; the name step stays.
    openMailedLink("ada@example.com", "sign-in");
    ASSERT_TRUE(showsToast("error: Login expired. Restart login process"));
    ASSERT_TRUE(waitUntil([&] { return authPage() && authPage()->step() == AuthStep::name; }));
    EXPECT_EQ(atrium->router->location(), "/auth");
    page = authPage();

    // A blank first name is refused without asking the server.
    auto* first = page->nameStep()->firstNameField();
    click(centreOf(page->nameStep()->createButton()));
    ASSERT_TRUE(waitUntil([&] { return first->errorText().has_value(); }));
    EXPECT_EQ(*first->errorText(), "Enter your first name");
    EXPECT_TRUE(requestsTo(server, "POST", "/warden/user/update-details").empty());

    type(first, "Ada");
    enter(first);
    // Return in the first field moves on to the last name instead of submitting. Return there
    // submits, and with the last name left empty the step still succeeds.
    EXPECT_TRUE(page->nameStep()->lastNameField()->lineEdit()->hasFocus());
    enter(page->nameStep()->lastNameField());
    ASSERT_TRUE(at("/projects/project/layouts"));
    const Json named = bodies("POST", "/warden/user/update-details");
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0]["firstName"], "Ada");

    // A user without projects gets "My Project" a second later, and its layouts.
    ASSERT_TRUE(advanceUntil([&] { return !requestsTo(server, "POST", "/projects").empty(); }));
    const Json made = bodies("POST", "/projects");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]["name"], "My Project");
    ASSERT_TRUE(waitUntil([&] { return projectOfLocation(atrium->router->location()).has_value(); }));
    // The expected location is built from the id in the local store, which ties the route shown to
    // the project that was saved.
    const auto stored = await(atrium->project->local->getProjects()).value();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].name, "My Project");
    EXPECT_EQ(atrium->router->location(), LayoutsRoute{stored[0].id}.location());
    EXPECT_EQ(shownPage(*window), "LayoutsRoute");
}

TEST_F(WindowTest, AccountLinksConfirmAndLeaveNoLoadingPageBehind) {
    bootOwnRouter("ada@example.com");
    named();
    ownProject("Shop");
    openWindow();
    ASSERT_TRUE(waitUntil([&] { return projectOfLocation(atrium->router->location()).has_value(); }));

    ASSERT_TRUE(await(warden->user().changeEmail("ada.l@example.com")).has_value());
    // The mail is looked up under the new address, which is where the confirmation is sent.
    openMailedLink("ada.l@example.com", "change-email");
    ASSERT_TRUE(showsToast("success: Email changed successfully"));
    // Back in the workspace: the link's page is gone, and with it its token.
    ASSERT_TRUE(waitUntil([&] { return atrium->router->location().starts_with("/projects/"); }));
    EXPECT_FALSE(carriesToken(atrium->router->location()));
    EXPECT_NE(shownPage(*window), "ChangeEmailVerificationRoute");
    EXPECT_TRUE(waitUntil([&] { return warden->cachedUser() && warden->cachedUser()->email == "ada.l@example.com"; }));

    ASSERT_TRUE(await(warden->user().deleteUser()).has_value());
    // The mail is again looked up under the new address, so this step also depends on the earlier
    // change having reached the server.
    openMailedLink("ada.l@example.com", "delete-user");
    ASSERT_TRUE(showsToast("success: Account deleted successfully"));
    ASSERT_TRUE(at("/auth"));
    EXPECT_EQ(shownPage(*window), "AuthRoute");
}

TEST_F(WindowTest, AfterARestartTheSelectedTabsPageShowsAgain) {
    boot();
    named();
    const auto project = ownProject("Shop");
    openWindow();
    ASSERT_TRUE(at("/projects/project/layouts"));
    const std::string base = "/projects/" + project.id + "/layouts/";
    await(atrium->tabs->addTab(base + "layout_a/presentation", "layout_a", TabType::presentation));
    // A tab of another type than the first, so the two pages have different route names and a
    // mix-up would show.
    await(atrium->tabs->addTab(base + "layout_b/structures", "layout_b", TabType::structures));
    ASSERT_TRUE(at(base + "layout_b/structures"));
    endRun();

    restart();
    openWindow();
    ASSERT_TRUE(at(base + "layout_b/structures"));
    EXPECT_EQ(shownPage(*window), "BaseStructureRoute");
    ASSERT_TRUE(waitUntil([&] { return chipPaths().size() == 2; }));
    // The selection itself must come back too, not just the page: the second chip was the last one
    // added.
    EXPECT_TRUE(window->frame().bar()->strip()->chips()[1]->tab().selected);

    // The other chip and back: each shows its page.
    click(centreOf(window->frame().bar()->strip()->chips()[0]));
    ASSERT_TRUE(at(base + "layout_a/presentation"));
    click(centreOf(window->frame().bar()->strip()->chips()[1]));
    ASSERT_TRUE(at(base + "layout_b/structures"));
}

TEST_F(WindowTest, AnOfflineStartWaitsWithItsSignInAndTabsAndGoesOnOnceTheServerAnswers) {
    boot();
    named();
    const auto project = ownProject("Shop");
    openWindow();
    ASSERT_TRUE(at("/projects/project/layouts"));
    const std::string tab = "/projects/" + project.id + "/layouts/layout_a/structures";
    await(atrium->tabs->addTab(tab, "layout_a", TabType::structures));
    ASSERT_TRUE(at(tab));
    endRun();

    // The next start, where the server cannot be reached.
    Relay relay(server.port());
    AtriumOptions options = atriumOptions();
    // Requests and the socket both go through the relay, so neither reaches the server early.
    options.settings.serverUrl = relay.url();
    options.settings.socketUrl = relay.url();
    atrium = Atrium::create(std::move(options));
    // Must succeed without a server: being offline is a state the window shows, not a failed
    // start.
    ASSERT_TRUE(await(atrium->initialize()).has_value());
    warden = atrium->warden;
    session = atrium->session;
    container = atrium->container.get();
    toasts = atrium->toasts;
    openWindow();
    QLabel* note = nullptr;
    // The predicate also stores the label it finds, so note is set once the wait succeeds; until
    // the splash page has such a label findChild gives null.
    ASSERT_TRUE(waitUntil([&] { return (note = window->findChild<QLabel*>("serverUnreachable")) && note->isVisible(); }));
    EXPECT_EQ(note->text(), QString::fromUtf8(kServerUnreachable));
    // A QPointer turns null when the label is deleted, so the last check can tell "gone" from
    // "hidden" without touching freed memory.
    QPointer<QLabel> unreachable(note);  // goes with the splash page
    EXPECT_EQ(atrium->router->location(), "/splash");
    // 12 steps of 5000 ms make 60 seconds on the fake clock. The event rounds after each step let
    // refused connections and the retries they cause run before time moves again.
    for (int i = 0; i < 12; ++i) {  // a minute of retries
        clock.advance(sprig::Millis(5000));
        for (int j = 0; j < 20; ++j) QCoreApplication::processEvents();
    }
    EXPECT_EQ(atrium->router->location(), "/splash");
    // A server that does not answer says nothing about the token, so a minute of failures must
    // leave the sign-in and the tabs stored.
    EXPECT_TRUE(credentials->secrets.contains("token"));
    EXPECT_EQ(storedPaths(), std::vector<std::string>{tab});

    // The server answers: signed in, on the tab's page, without a restart.
    ASSERT_TRUE(relay.open());
    ASSERT_TRUE(advanceUntil([&] { return atrium->router->location() == tab; }));
    EXPECT_EQ(shownPage(*window), "BaseStructureRoute");
    EXPECT_EQ(storedPaths(), std::vector<std::string>{tab});
    ASSERT_TRUE(advanceUntil([&] { return warden->socket().connected(); }));
    // The label may have been deleted with its page or merely hidden; both count as no longer
    // shown.
    EXPECT_TRUE(!unreachable || !unreachable->isVisible());
}

TEST_F(WindowTest, WithoutAKeyringTheUserIsToldOnceThatTheSignInLastsThisRunOnly) {
    const std::string told = std::string("warning: ") + kRunOnlySignIn;
    // Set before boot(), since the message is expected from the sign-in made there.
    credentials->runOnly = true;
    boot();
    ASSERT_TRUE(showsToast(told));
    // Signing out and in again within the same run is the case in which the message could wrongly
    // come twice.
    await(warden->signOut());
    ASSERT_TRUE(waitUntil([&] { return !session->user(); }));
    signIn(*warden, "ada@example.com");
    settle();
    // That a second toast stays away cannot be waited for, so a fixed number of event rounds gives
    // a late one the chance to appear.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(std::ranges::count(toastTexts(), told), 1);
}

TEST_F(WindowTest, WithAKeyringNothingIsSaidAboutWhereTheSignInIsKept) {
    boot();
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    // rfind with position 0 can match at the start of the text alone, so this asks whether the
    // toast begins with the warning kind; other toasts are allowed.
    for (const auto& t : toastTexts()) EXPECT_EQ(t.rfind("warning:", 0), std::string::npos) << t;
}
