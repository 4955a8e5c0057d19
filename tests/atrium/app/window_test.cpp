// The whole window against the stateful test server: the composition root, the
// router, the window frame and the workspace tabs, driven with real input.

#include "atrium/app/main_window.hpp"

#include "atrium/support/state_fixture.hpp"

#include "atrium/shell/router.hpp"
#include "atrium/shell/router_view.hpp"
#include "atrium/shell/shell_controller.hpp"
#include "atrium/shell/tabs.hpp"
#include "atrium/shell/window_frame.hpp"

#include "lumen/fonts.hpp"
#include "lumen/lumen.hpp"
#include "lumen/theme.hpp"

#include <QTest>

using namespace atriumtest;

namespace {

class WindowTest : public AtriumStateTest {
protected:
    void SetUp() override {
        AtriumStateTest::SetUp();
        static const bool fonts = lumen::loadFonts();
        ASSERT_TRUE(fonts);
    }
    void TearDown() override {
        closeWindow();
        lumen::Theme::instance().setMode(lumen::ThemeMode::light);
        AtriumStateTest::TearDown();
    }

    // The window of this run, shown and active, with the router started as the program does.
    void openWindow() {
        window = std::make_unique<MainWindow>(*atrium);
        shell = std::make_unique<ShellController>(atrium->router, atrium->tabs, atrium->currentUser,
                                                  atrium->appLinks, atrium->settings().webDomain);
        window->resize(1000, 700);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        atrium->router->start();
    }
    void closeWindow() {
        if (atrium && atrium->tabs) {
            EXPECT_TRUE(waitUntil([&] { return !atrium->tabs->busy(); }));
        }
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
        atrium = Atrium::create(atriumOptions());
        std::optional<sprig::Result<void>> built;
        auto start = [&]() -> QCoro::Task<void> {
            auto initializing = atrium->initialize();
            built = co_await initializing;
        };
        auto starting = start();
        ASSERT_TRUE(advanceUntil([&] { return built.has_value(); }));
        ASSERT_TRUE(built->has_value()) << (*built).error().message;
        warden = atrium->warden;
        session = atrium->session;
        container = atrium->container.get();
    }
    void named() {
        ASSERT_TRUE(await(warden->user().updateName("Ada", std::nullopt)).has_value());
        ASSERT_TRUE(waitUntil([&] { return atrium->currentUser->value().hasFirstName(); }));
    }
    bool at(std::string_view location) {
        return waitUntil([&] { return atrium->router->location() == location; });
    }
    // Pointer input through the window system, in window coordinates.
    void move(QPoint p) { QTest::mouseMove(window->windowHandle(), p); }
    void press(QPoint p) { QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, p); }
    void release(QPoint p) { QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, p); }
    void click(QPoint p) { QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, p); }
    QPoint centreOf(QWidget* w) const { return w->mapTo(window.get(), w->rect().center()); }

    std::vector<std::string> chipPaths() {
        std::vector<std::string> out;
        for (TabChip* chip : window->frame().bar()->strip()->chips()) out.push_back(chip->tab().path);
        return out;
    }
    std::vector<std::string> storedPaths() {
        std::vector<std::string> out;
        const auto tabs = await(atrium->tabsRepository->getTabs()).value();
        for (const Tab& t : tabs) out.push_back(t.path);
        return out;
    }

    std::unique_ptr<MainWindow> window;
    std::unique_ptr<ShellController> shell;
};

// The page shown: the route's placeholder carries the route name.
QString shownPage(MainWindow& w) {
    QWidget* page = w.routerView().currentPage();
    return page ? page->objectName() : QString();
}

}  // namespace

TEST_F(WindowTest, WithoutATokenTheWindowLandsOnSignInWithNeitherHomeButtonNorTabs) {
    boot("");
    openWindow();
    ASSERT_TRUE(at("/auth"));
    EXPECT_EQ(shownPage(*window), "AuthRoute");
    WindowBar* bar = window->frame().bar();
    EXPECT_FALSE(bar->homeButton()->isVisible());
    EXPECT_FALSE(bar->strip()->isVisible());
    EXPECT_TRUE(bar->dragArea()->isVisible());
    EXPECT_EQ(bar->height(), WindowBar::kHeight);
}

TEST_F(WindowTest, WithAStoredTokenTheNextStartLandsOnTheProjectsAndTabsKeepTheirDraggedOrder) {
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
    click(centreOf(strip->chips()[0]));
    ASSERT_TRUE(at(base + "layout_a/presentation"));

    // Drag the first chip past the third: the order becomes b, c, a.
    const QPoint from = centreOf(strip->chips()[0]);
    const QPoint to = strip->mapTo(window.get(), QPoint(3 * TabChip::kWidth - 10, 20));
    press(from);
    for (int step = 1; step <= 10; ++step) move(from + (to - from) * step / 10);
    release(to);
    const std::vector<std::string> moved{base + "layout_b/presentation", base + "layout_c/presentation",
                                         base + "layout_a/presentation"};
    ASSERT_TRUE(waitUntil([&] { return chipPaths() == moved; })) << chipPaths().size();

    // Closing the selected tab leaves the project's layout list.
    TabChip* selected = window->frame().bar()->strip()->chips()[2];
    ASSERT_TRUE(selected->tab().selected);
    move(centreOf(selected));
    click(centreOf(selected->closeButton()));
    ASSERT_TRUE(at("/projects/" + project.id + "/layouts"));
    ASSERT_TRUE(waitUntil([&] { return chipPaths().size() == 2; }));
    await(atrium->tabs->addTab(base + "layout_a/presentation", "layout_a", TabType::presentation));
    ASSERT_TRUE(waitUntil([&] { return chipPaths() == moved; }));
    endRun();

    // After a restart the strip comes back in the same order.
    restart();
    openWindow();
    EXPECT_EQ(storedPaths(), moved);
    ASSERT_TRUE(waitUntil([&] { return chipPaths() == moved; }));

    // The home button clears the selection and shows the project's layouts.
    click(centreOf(window->frame().bar()->strip()->chips()[1]));
    ASSERT_TRUE(at(base + "layout_c/presentation"));
    click(centreOf(window->frame().bar()->homeButton()));
    ASSERT_TRUE(at("/projects/" + project.id + "/layouts"));
    ASSERT_TRUE(waitUntil([&] { return !atrium->tabs->busy(); }));
    EXPECT_FALSE(atrium->tabs->state().value.selectedTab.has_value());
}

TEST_F(WindowTest, AStoredDarkThemePaintsTheDarkBackground) {
    boot("");
    ASSERT_TRUE(await(atrium->preferences->saveTheme(keystone::ThemeMode::dark)).has_value());
    openWindow();
    ASSERT_TRUE(at("/auth"));
    ASSERT_TRUE(waitUntil([] { return lumen::Theme::instance().mode() == lumen::ThemeMode::dark; }));
    const QImage shot = window->grab().toImage();
    const QColor dark = lumen::Lumen::darkTheme().background;
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() - 5), dark);
    EXPECT_EQ(QColor(dark).name(), QColor(0xFF1D1D1D).name());

    ASSERT_TRUE(await(atrium->preferences->saveTheme(keystone::ThemeMode::light)).has_value());
    ASSERT_TRUE(waitUntil([] { return lumen::Theme::instance().mode() == lumen::ThemeMode::light; }));
    const QImage light = window->grab().toImage();
    EXPECT_EQ(light.pixelColor(light.width() / 2, light.height() - 5).name(), QColor(0xFFFAFAFA).name());
}
