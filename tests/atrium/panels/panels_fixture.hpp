#pragma once
// The editor page in a shown, active window over the stateful test server,
// driven by real input events, for the panels beside the canvas.

#include "atrium/editor/editor_fixture.hpp"
#include "atrium/editor/presentation_page.hpp"
#include "atrium/forms/atrium_form.hpp"
#include "atrium/panels/assets_panel.hpp"
#include "atrium/panels/files_panel.hpp"
#include "atrium/panels/panel_operations.hpp"

#include "lumen/animation.hpp"
#include "lumen/components/context_menu.hpp"
#include "lumen/components/popup_menu.hpp"
#include "lumen/fonts.hpp"

#include <QApplication>
#include <QTest>

namespace atriumtest {

class PanelsTest : public EditorTest {
protected:
    std::unique_ptr<QWidget> window;
    PresentationPage* page = nullptr;
    std::shared_ptr<PresentationDetailsModel> details;
    std::shared_ptr<PanelOperations> ops;

    void TearDown() override {
        window.reset();
        ops.reset();
        details.reset();
        EditorTest::TearDown();
    }

    void showPage() {
        lumen::loadFonts();
        // Menus and dialogs open and close at once: no barrier lingers over the next click.
        lumen::setAnimationsEnabled(false);
        details = container->read(presentationDetailsModelProvider);
        ops = container->read(panelOperationsProvider, form->ids());
        window = std::make_unique<QWidget>();
        window->resize(1440, 900);
        page = new PresentationPage(*container, form->ids(), window.get());
        page->setGeometry(window->rect());
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        ASSERT_TRUE(waitUntil([&] { return !page->isLoading(); }));
        QApplication::processEvents();
    }

    FilesPanel* files() const { return page->filesPanel(); }
    QWindow* handle() const { return window->windowHandle(); }
    QPoint centreOf(QWidget* w) const { return w->mapTo(window.get(), w->rect().center()); }
    // A few turns of the event loop: overlays and new rows take their places.
    static void settle() {
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    void click(QWidget* w, Qt::MouseButton button = Qt::LeftButton) {
        settle();
        const QPoint at = centreOf(w);
        QTest::mouseMove(handle(), at);
        QTest::mouseClick(handle(), button, {}, at);
        settle();
    }
    // The entry with this title of the menu open now, or null.
    lumen::LumenMenuEntry* entry(const QString& title) const {
        for (auto* e : window->findChildren<lumen::LumenMenuEntry*>())
            if (e->isVisible() && e->item().title() == title) return e;
        return nullptr;
    }
    // Opens the row's context menu and taps the entry.
    void menuOn(QWidget* row, const QString& title) {
        click(row, Qt::RightButton);
        lumen::LumenMenuEntry* e = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (e = entry(title)) != nullptr; })) << title.toStdString();
        click(e);
    }
    DeleteDialog* deleteDialog() const {
        // The dialog is no QObject class of its own: found by its C++ type.
        for (auto* w : window->findChildren<QWidget*>())
            if (auto* d = dynamic_cast<DeleteDialog*>(w); d && d->isVisible()) return d;
        return nullptr;
    }
    // Drags one row onto another in steps, through the in-window drag.
    void drag(QWidget* from, QWidget* to) {
        const QPoint a = centreOf(from);
        QTest::mouseMove(handle(), a);
        QTest::mousePress(handle(), Qt::LeftButton, {}, a);
        QTest::mouseMove(handle(), a + QPoint(0, 30));
        // The dragged row is hidden now and the rows below it move up once laid out.
        settle();
        const QPoint b = centreOf(to);
        QTest::mouseMove(handle(), (a + b) / 2);
        QTest::mouseMove(handle(), b);
        settle();
        const QPoint c = centreOf(to);
        QTest::mouseMove(handle(), c);
        QTest::mouseRelease(handle(), Qt::LeftButton, {}, c);
        QApplication::processEvents();
    }

    std::vector<keystone::ProjectDataAction> lastSent() {
        return keystone::projectDataActionsFromJson(transactions().back());
    }
    keystone::Layout serverLayout() { return await(api->getProjectData(project.id)).value().layouts.front(); }
    const keystone::Layout& shownLayout() const { return *view->state().value->layout; }
    bool hasToast(const std::string& text) const {
        const auto all = toastTexts();
        return std::ranges::find(all, text) != all.end();
    }
};

}  // namespace atriumtest
