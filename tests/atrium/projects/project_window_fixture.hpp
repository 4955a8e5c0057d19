#pragma once
// The whole window with its real router and workspace tabs against the
// stateful test server, signed in as Ada (named "Ada Lovelace") with her
// projects "Shop" and "Blog". Other members act through their own clients.

#include "atrium/app/main_window.hpp"
#include "atrium/forms/dialogs.hpp"
#include "atrium/projects/project_page.hpp"
#include "atrium/shell/router.hpp"
#include "atrium/shell/router_view.hpp"
#include "atrium/shell/shell_controller.hpp"
#include "atrium/shell/tabs.hpp"

#include "atrium/support/state_fixture.hpp"

#include "lumen/animation.hpp"
#include "lumen/components/button.hpp"
#include "lumen/components/select.hpp"
#include "lumen/components/text_field.hpp"
#include "lumen/fonts.hpp"
#include "lumen/theme.hpp"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace atriumtest {

class ProjectWindowTest : public AtriumStateTest {
protected:
    void SetUp() override {
        AtriumStateTest::SetUp();
        static const bool fonts = lumen::loadFonts();
        ASSERT_TRUE(fonts);
        // Whatever ran before: a closing popup's barrier would take the next click.
        lumen::setAnimationsEnabled(false);
        router.reset();  // the program's own router and tabs
        tabs.reset();
    }
    void TearDown() override {
        if (atrium && atrium->tabs) {
            EXPECT_TRUE(waitUntil([&] { return !atrium->tabs->busy(); }));
        }
        shell.reset();
        window.reset();
        lumen::Theme::instance().setMode(lumen::ThemeMode::light);
        AtriumStateTest::TearDown();
    }

    // The paths of the open tabs, none while the tabs load.
    std::vector<std::string> tabPaths() {
        std::vector<std::string> out;
        const auto& state = atrium->tabs->state();
        if (state.status == Tabs::State::Status::data)
            for (const auto& t : state.value.tabs) out.push_back(t.path);
        return out;
    }

    // Signs Ada in with her two projects, then opens the window and starts
    // the router, which lands on the placeholder project and goes on.
    void boot(std::optional<std::string> lastProject = std::nullopt, bool withProjects = true) {
        AtriumStateTest::boot();
        ASSERT_TRUE(await(warden->user().updateName("Ada", std::string("Lovelace"))).has_value());
        ASSERT_TRUE(waitUntil([&] { return atrium->currentUser->value().hasFirstName(); }));
        if (withProjects) {
            shop = ownProject("Shop");
            blog = ownProject("Blog");
        }
        if (lastProject) {
            ASSERT_TRUE(await(preferences->saveProjectId(*lastProject)).has_value());
        }
        window = std::make_unique<MainWindow>(*atrium);
        shell = std::make_unique<ShellController>(atrium->router, atrium->tabs, atrium->currentUser,
                                                  atrium->appLinks, atrium->settings().webDomain);
        window->resize(1200, 800);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        atrium->router->start();
        ASSERT_TRUE(waitUntil([&] { return atrium->router->location() != "/splash"; }));
    }
    // Opens `location` and waits for its frame.
    void go(const std::string& location) {
        atrium->router->go(location);
        ASSERT_TRUE(at(location));
        ASSERT_TRUE(waitUntil([&] { return page() && page()->showsState(); }));
    }

    bool at(std::string_view location) {
        return waitUntil([&] { return atrium->router->location() == location; });
    }
    ProjectPage* page() const { return qobject_cast<ProjectPage*>(window->routerView().currentPage()); }
    template <typename T>
    T* content() const {
        return page() ? dynamic_cast<T*>(page()->content()) : nullptr;
    }
    template <typename T>
    T* openDialogContent() const {
        for (Dialog* d : openDialogs(window.get()))
            if (!d->closing())
                if (auto* c = dynamic_cast<T*>(d->content())) return c;
        return nullptr;
    }
    // A widget of the window (menus and dialogs included) by object name.
    template <typename T = QWidget>
    T* named(const QString& name) const {
        for (auto* w : window->findChildren<T*>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }

    void click(QWidget* w) {
        ASSERT_TRUE(w && w->isVisible()) << (w ? w->objectName().toStdString() : "null");
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, w->mapTo(window.get(), w->rect().center()));
        QCoreApplication::processEvents();
    }
    void type(lumen::LumenTextField* field, const QString& text) {
        ASSERT_NE(field, nullptr);
        click(field->lineEdit());
        QTest::keyClicks(field->lineEdit(), text);
    }
    void enter(lumen::LumenTextField* field) { QTest::keyClick(field->lineEdit(), Qt::Key_Return); }
    void retype(lumen::LumenTextField* field, const QString& text) {
        ASSERT_NE(field, nullptr);
        click(field->lineEdit());
        QTest::keyClick(field->lineEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field->lineEdit(), Qt::Key_Delete);
        QTest::keyClicks(field->lineEdit(), text);
    }
    // Opens the select and clicks the entry shown as `label`.
    void choose(lumen::SelectControl* select, const QString& label) {
        click(select);
        ASSERT_TRUE(waitUntil([&] { return select->list() && select->list()->isVisible(); }));
        lumen::SelectList* list = select->list();
        for (int row = 0; row < int(list->rows().size()); ++row)
            if (list->rowText(row) == label) {
                QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                                  list->mapTo(window.get(), list->rowRect(row).center()));
                QCoreApplication::processEvents();
                return;
            }
        FAIL() << "no entry " << label.toStdString();
    }
    // The socket stays down from now on: only HTTP answers reach the program.
    void cutRealtime() {
        server.control("POST", "/__control/engine", Json{{"accept", false}});
        server.control("POST", "/__control/drop");
        ASSERT_TRUE(waitUntil([&] { return !warden->socket().connected(); }));
    }

    bool showsToast(const std::string& text) {
        return waitUntil([&] {
            const auto all = toastTexts();
            return std::ranges::find(all, text) != all.end();
        });
    }
    Json bodies(const std::string& method, const std::string& path) {
        Json out = Json::array();
        for (const auto& r : requestsTo(server, method, path)) out.push_back(r["json"]);
        return out;
    }
    // Holds the next call of `method` `path` for `ms`, then lets the server answer it.
    void hold(const std::string& method, const std::string& path, int ms = 400) {
        server.scriptJson({{"method", method}, {"path", path}, {"pass", true}, {"delayMs", ms}, {"times", 1}});
    }
    void refuse(const std::string& method, const std::string& path, int status, const std::string& code) {
        server.scriptJson({{"method", method}, {"path", path}, {"status", status}, {"body", code}, {"times", 1}});
    }

    keystone::Project shop;
    keystone::Project blog;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<ShellController> shell;
};

}  // namespace atriumtest
