// The layout top bar over the visual editor, driven with real clicks in the
// shown window: the breakpoint tabs and the device select change the canvas's
// device frame, and nothing of it reaches the server.

#include "layout_window_fixture.hpp"

#include "atrium/editor/editor_canvas.hpp"
#include "atrium/editor/presentation_details_model.hpp"
#include "atrium/editor/presentation_page.hpp"

#include "lumen/components/select.hpp"
#include "lumen/components/tabs.hpp"

using namespace atriumtest;

namespace {

class LayoutTopBarTest : public LayoutWindowTest {
protected:
    void openEditor() {
        ASSERT_NO_FATAL_FAILURE(open());
        atrium->router->go(BasePresentationRoute{project.id, layout.id}.location());
        ASSERT_TRUE(waitUntil([&] { return editor() && editor()->canvas()->isVisible() && page()->showsState(); }));
        details = container->read(presentationDetailsModelProvider);
        ASSERT_TRUE(waitUntil([&] { return tabs() && select() && tabs()->isVisible(); }));
        // What the opening sent (the open page announced) is over before the bar is used.
        settleTraffic();
    }

    PresentationPage* editor() const { return content<PresentationPage>(); }
    lumen::LumenTabs* tabs() const {
        return page() ? page()->topBar()->centre()->findChild<lumen::LumenTabs*>(QStringLiteral("breakpointTabs"))
                      : nullptr;
    }
    lumen::SelectControl* select() const {
        return page() ? page()->topBar()->centre()->findChild<lumen::SelectControl*>(QStringLiteral("deviceSelect"))
                      : nullptr;
    }
    // The device frame the canvas draws, in page pixels.
    QSizeF frame() const {
        const QSizeF shown = editor()->canvas()->frameRect().size();
        const double scale = details->state().scale();
        return {std::round(shown.width() / scale), std::round(shown.height() / scale)};
    }
    std::string breakpoint() const { return details->state().uiState.at("breakpoint"); }

    // Waits until the server has heard nothing new for a while; returns what it heard.
    std::size_t settleTraffic() {
        std::size_t heard = traffic();
        for (int quiet = 0; quiet < 3;) {
            waitUntil([] { return false; }, 150);
            const std::size_t now = traffic();
            quiet = now == heard ? quiet + 1 : 0;
            heard = now;
        }
        return heard;
    }
    std::size_t traffic() { return server.requests().size() + server.events().size(); }

    // Opens the device list; its entries' labels, in order.
    QStringList openList() {
        click(select());
        if (!waitUntil([&] { return select()->list() && select()->list()->isVisible(); })) return {};
        QStringList out;
        for (int r = 0; r < int(select()->list()->rows().size()); ++r) out << select()->list()->rowText(r);
        return out;
    }
    void pickListed(const QString& label) {
        lumen::SelectList* list = select()->list();
        ASSERT_TRUE(list && list->isVisible());
        for (int r = 0; r < int(list->rows().size()); ++r)
            if (list->rowText(r) == label) {
                QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                                  list->mapTo(window.get(), list->rowRect(r).center()));
                ASSERT_TRUE(waitUntil([&] { return !select()->list() || !select()->list()->isVisible(); }));
                return;
            }
        FAIL() << "no entry " << label.toStdString();
    }

    std::shared_ptr<PresentationDetailsModel> details;
};

}  // namespace

TEST_F(LayoutTopBarTest, TheTabletTabResizesTheFrameAndOffersTheTabletsWithoutTellingTheServer) {
    ASSERT_NO_FATAL_FAILURE(openEditor());
    EXPECT_EQ(tabs()->value().toString(), "mobile");
    EXPECT_EQ(select()->label(), "iPhone 16 Pro Max");
    EXPECT_EQ(frame(), QSizeF(430, 932));
    const std::size_t before = traffic();

    click(tabs()->tab(1));
    ASSERT_TRUE(waitUntil([&] { return frame() == QSizeF(1133, 744); })) << frame().width() << "x" << frame().height();
    EXPECT_EQ(breakpoint(), "tablet");
    EXPECT_EQ(tabs()->value().toString(), "tablet");
    EXPECT_EQ(select()->label(), "iPad Mini 8.3");
    EXPECT_EQ(openList(), (QStringList{"iPad Pro 12.9", "iPad Pro 11", "iPad Mini 8.3"}));
    ASSERT_NO_FATAL_FAILURE(pickListed("iPad Pro 11"));
    ASSERT_TRUE(waitUntil([&] { return frame() == QSizeF(1194, 834); }));
    EXPECT_EQ(breakpoint(), "tablet");  // a device of the same breakpoint keeps it
    EXPECT_EQ(select()->label(), "iPad Pro 11");

    // Back to desktop: its default frame and its own list.
    click(tabs()->tab(2));
    ASSERT_TRUE(waitUntil([&] { return frame() == QSizeF(1280, 832); }));
    EXPECT_EQ(select()->label(), "MacBook Air");

    // The preview's size is the editor's own business: no request, no socket event.
    EXPECT_EQ(settleTraffic(), before);
}

TEST_F(LayoutTopBarTest, ADeviceOfTheSelectChangesOnlyTheFrame) {
    ASSERT_NO_FATAL_FAILURE(openEditor());
    const std::size_t before = traffic();
    EXPECT_EQ(openList(), (QStringList{"iPhone 16 Pro Max", "iPhone 16 Pro", "iPhone 16", "iPhone 16 Plus",
                                       "iPhone 13 Mini"}));
    ASSERT_NO_FATAL_FAILURE(pickListed("iPhone 13 Mini"));
    ASSERT_TRUE(waitUntil([&] { return frame() == QSizeF(375, 812); }));
    EXPECT_EQ(details->state().pageSize, QSizeF(375, 812));
    EXPECT_EQ(breakpoint(), "mobile");
    EXPECT_EQ(tabs()->value().toString(), "mobile");
    EXPECT_EQ(select()->label(), "iPhone 13 Mini");
    EXPECT_EQ(settleTraffic(), before);

    // Off the editor the bar keeps only the names and the buttons.
    click(page()->sidebar()->entry(LayoutTab::structure));
    ASSERT_TRUE(waitUntil([&] { return page() && page()->currentTab() == LayoutTab::structure && page()->showsState(); }));
    EXPECT_FALSE(page()->topBar()->centre()->isVisible());
    EXPECT_EQ(page()->topBar()->projectName(), "Shop");
}
