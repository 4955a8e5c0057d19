/*
 * Seeds a test server and opens the real window on it. open() boots, names the user, makes two
 * projects, sends both layouts in one transaction, then builds the window and the shell controller
 * on one shared router and tabs and waits until the layout page shows its state. The lookup
 * helpers read that live window, and the input helpers send events to its native handle, so open()
 * must have succeeded before they are used. TearDown lets tab work finish and drops the shell and
 * window before the base class cleans up.
 */
#pragma once
// The whole window with its real router and workspace tabs against the
// stateful test server, opened on a layout of Ada's: "Shop App" in the
// project "Shop", with a data type inside a nested folder, an enum, an API
// group and an API; a second layout "Admin" and a second project "Blog".

#include "atrium/app/main_window.hpp"
#include "atrium/code/code_page.hpp"
#include "atrium/layout/layout_page.hpp"
#include "atrium/layout/layout_top_bar.hpp"
#include "atrium/search/layout_search.hpp"
#include "atrium/shell/router.hpp"
#include "atrium/shell/router_view.hpp"
#include "atrium/shell/shell_controller.hpp"
#include "atrium/shell/tabs.hpp"

#include "atrium/support/state_fixture.hpp"
#include "keystone/codegen/codegen_fixture.hpp"

#include "keystone/layout/layout_element.hpp"
#include "lumen/components/button.hpp"
#include "lumen/fonts.hpp"
#include "lumen/theme.hpp"

#include <QApplication>
#include <QTest>

namespace atriumtest {

// A parent of nullopt puts the folder at the root; a parent id nests it, as "fol_inner" sits in
// "fol_outer".
inline keystone::Folder structureFolder(const std::string& id, std::optional<std::string> parent,
                                        const std::string& name, const std::string& layoutId) {
    return keystone::Folder{id, name, std::move(parent), layoutId, keystone::FolderType::structures};
}

class LayoutWindowTest : public AtriumStateTest {
protected:
    void SetUp() override {
        AtriumStateTest::SetUp();
        // Static, so the fonts load once per process and later tests check the same result.
        static const bool fonts = lumen::loadFonts();
        ASSERT_TRUE(fonts);
        // The program's own router and tabs: the window follows them.
        router.reset();
        tabs.reset();
    }
    void TearDown() override {
        // atrium may be null if the test ended before booting. Pending tab work is waited for
        // while the window still exists, and a timeout is only an EXPECT so the rest of the
        // teardown still runs.
        if (atrium && atrium->tabs) {
            EXPECT_TRUE(waitUntil([&] { return !atrium->tabs->busy(); }));
        }
        // Both were built on atrium's router and tabs, so they go before the base class tears
        // down.
        shell.reset();
        window.reset();
        // The theme is one per process; a test that switched it to dark would otherwise change the
        // next test.
        lumen::Theme::instance().setMode(lumen::ThemeMode::light);
        AtriumStateTest::TearDown();
    }

    // Ada's projects and layouts on the server and here, the window open on
    // the layout's `location` (its code page by default).
    void open(std::optional<std::string> location = std::nullopt) {
        boot();
        ASSERT_TRUE(await(warden->user().updateName("Ada", std::nullopt)).has_value());
        // The new name has to reach the signed-in user here, not only the server, before anything
        // is built on it.
        ASSERT_TRUE(waitUntil([&] { return atrium->currentUser->value().hasFirstName(); }));
        project = ownProject("Shop");
        other = ownProject("Blog");
        auto steps = newLayoutSteps(project.id, "Shop App");
        // The first step carries the layout itself. Its id is needed below, since each folder and
        // type names the layout it belongs to.
        layout = std::get<keystone::Layout>(steps.front().layoutElement()->variant());
        using namespace codegen_fixture;
        const std::string l = layout.id;
        auto person = record("struct_person", "Person", {field("name", normal(ValueType::string))});
        person.folderId = "fol_inner";
        person.layoutId = l;
        auto status = enumeration("struct_status", "Status", {"active", "blocked"});
        status.layoutId = l;
        // The outer folder goes before the inner one, and both before "Person", so each step
        // refers only to folders already listed.
        for (const auto& f : {structureFolder("fol_outer", std::nullopt, "Outer", l),
                              structureFolder("fol_inner", "fol_outer", "Inner", l)})
            steps.push_back(keystone::ProjectDataAction::save(keystone::LayoutElement(f)));
        for (const auto& s : {person, status})
            steps.push_back(keystone::ProjectDataAction::save(keystone::LayoutElement(s)));
        auto admin = newLayoutSteps(project.id, "Admin");
        adminLayout = std::get<keystone::Layout>(admin.front().layoutElement()->variant());
        // The admin layout's steps join the same list, so both layouts arrive in a single
        // transaction.
        steps.insert(steps.end(), admin.begin(), admin.end());
        ASSERT_TRUE(await(api->projectDataTransaction(project.id, steps)));
        // The projects list as the store holds it: both projects.
        std::vector<keystone::Project> both{project, other};
        ASSERT_TRUE(await(projects->local->saveProjects(both)).has_value());

        window = std::make_unique<MainWindow>(*atrium);
        shell = std::make_unique<ShellController>(atrium->router, atrium->tabs, atrium->currentUser,
                                                  atrium->appLinks, atrium->settings().webDomain);
        window->resize(1200, 800);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        atrium->router->start();
        // The router has to be past its splash location before the tab is added, so that startup
        // and the tab do not compete for the location.
        ASSERT_TRUE(waitUntil([&] { return atrium->router->location() != "/splash"; }));
        const std::string target = location ? *location : CodeRoute{project.id, layout.id, std::nullopt}.location();
        await(atrium->tabs->addTab(target, "Shop App", tabTypeOfPath(target)));
        // The location changes before the page has its data, hence a second wait for the page's
        // state.
        ASSERT_TRUE(at(target));
        ASSERT_TRUE(waitUntil([&] { return page() && page()->showsState(); }));
    }

    bool at(std::string_view location) {
        return waitUntil([&] { return atrium->router->location() == location; });
    }
    LayoutPage* page() const { return qobject_cast<LayoutPage*>(window->routerView().currentPage()); }
    template <typename T>
    T* content() const {
        // Null both when no layout page is current and when its content is of another type.
        return page() ? qobject_cast<T*>(page()->content()) : nullptr;
    }
    // Hidden search widgets are passed over, so null means that none is showing.
    LayoutSearch* palette() const {
        for (auto* s : window->findChildren<LayoutSearch*>())
            if (s->isVisible()) return s;
        return nullptr;
    }
    // Gives nullopt while the tabs have no data as well as when no tab is selected.
    std::optional<Tab> selectedTab() const {
        const auto& state = atrium->tabs->state();
        return state.status == Tabs::State::Status::data ? state.value.selectedTab : std::nullopt;
    }

    // The event goes to the window at the widget's centre, so something lying over the widget
    // would take the click. A failed assertion leaves only this helper, not the calling test.
    void click(QWidget* w) {
        ASSERT_TRUE(w && w->isVisible());
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, w->mapTo(window.get(), w->rect().center()));
    }
    void hover(QWidget* w) { QTest::mouseMove(window->windowHandle(), w->mapTo(window.get(), w->rect().center())); }
    // Through the window system, to the focused widget, shortcuts included.
    void key(int k, Qt::KeyboardModifiers mods = {}) {
        QTest::keyClick(window->windowHandle(), static_cast<Qt::Key>(k), mods);
    }

    keystone::Project project;
    keystone::Project other;
    keystone::Layout layout;
    keystone::Layout adminLayout;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<ShellController> shell;
};

}  // namespace atriumtest
