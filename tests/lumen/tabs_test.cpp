/*
 * Exercises the tab bar in a real window through clicks, arrow keys and painted pixels, with the
 * test standing in for the owner of the value. A choice leaves the bar through the change
 * callback, which logs it in a list shared with the test and, unless answering is turned off,
 * hands it back with setValue. That split lets a test tell a reported choice from a shown one. The
 * bar is built before the window is shown, and its geometry and pixels are read after that.
 */
#include "lumen/components/tabs.hpp"
#include "lumen/icons.hpp"
#include "lumen/lumen.hpp"
#include "plinth/tabs.hpp"
#include "window_fixture.hpp"

#include <QVBoxLayout>

namespace {

using namespace lumen;

// A bar of three tabs whose caller keeps the value and answers every choice.
class TabsTest : public LumenWindowTest {
protected:
    LumenTabs* make(bool filled, QVariant value, bool enabled = true) {
        std::vector<LumenTabItem> items = {LumenTabItem::label(0, "Pages"), LumenTabItem::label(1, "Components"),
                                           LumenTabItem::icon(2, icons::grid)};
        // The callback looks up the tabs member when it runs, so it can be made before the bar it
        // will update exists.
        auto onChanged = [this](const QVariant& v) {
            asked.push_back(v);
            if (answer) tabs->setValue(v);
        };
        // Just one branch of the conditional runs, so the items are moved from once.
        tabs = filled ? LumenTabs::filled(std::move(items), onChanged, value, {.enabled = enabled})
                      : new LumenTabs(std::move(items), value, onChanged, {.enabled = enabled});
        tabs->setParent(window.get());
        tabs->move(20, 20);
        // The filled bar gets a fixed 300 so that its tabs have a width to share, while the
        // underlined one keeps its own hint.
        tabs->resize(filled ? 300 : tabs->sizeHint().width(), tabs->sizeHint().height());
        return tabs;
    }
    QColor background() const { return window->palette().color(QPalette::Window); }
    // The label's strongest ink against the colour behind it.
    QColor labelInk(int i, const QColor& behind) {
        LumenButton* t = tabs->tab(i);
        // The inset of 4 keeps the underline, which is 2 high, out of the search for ink.
        return inkIn(boxOf(t).adjusted(4, 4, -4, -4), behind);
    }
    // The colour just above the bottom edge of tab i (the underline's row).
    QColor underlineAt(int i) {
        LumenButton* t = tabs->tab(i);
        // Rows count from 0, so height() - 1 is the last row inside the tab.
        return pixel(t, {t->width() / 2, t->height() - 1});
    }

    LumenTabs* tabs = nullptr;
    std::vector<QVariant> asked;
    bool answer = true;
};

TEST_F(TabsTest, UnderlinedClickReportsAndTheCallersValueMovesTheUnderline) {
    answer = false;
    make(false, 0);
    showWindow();
    const LumenColors& c = Lumen::lightTheme();
    EXPECT_EQ(underlineAt(0), c.primary.base);
    EXPECT_NE(underlineAt(1), c.primary.base);
    EXPECT_TRUE(near(labelInk(0, background()), c.text.primary)) << "selected label";

    click(tabs->tab(1));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], QVariant(1));
    EXPECT_EQ(underlineAt(0), c.primary.base) << "the caller has not answered yet";

    tabs->setValue(1);  // e.g. from a stored setting
    EXPECT_EQ(underlineAt(1), c.primary.base);
    EXPECT_NE(underlineAt(0), c.primary.base);
    EXPECT_EQ(tabs->tab(1)->height(), tabs->tab(0)->height());
    // The indicator is optional and empty when no tab matches the value, so dereferencing it
    // relies on value 1 having been set above.
    const QRect indicator = *tabs->row()->indicator();
    EXPECT_EQ(indicator.height(), 2);
    EXPECT_EQ(indicator.width(), tabs->tab(1)->width()) << "as wide as the selected tab";
}

TEST_F(TabsTest, ArrowsWrapAtBothEndsAndFromAValueThatIsNoTab) {
    struct Case {
        QVariant start;
        Qt::Key key;
        QVariant expected;
    };
    // Value 7 matches no tab: Right then gives the first tab and Left the last, the same results
    // as wrapping from 2 and from 0.
    const Case cases[] = {
        {2, Qt::Key_Right, 0}, {0, Qt::Key_Left, 2}, {0, Qt::Key_Right, 1}, {1, Qt::Key_Left, 0},
        {7, Qt::Key_Right, 0}, {7, Qt::Key_Left, 2},
    };
    for (const Case& k : cases) {
        // The trace is the start value times ten plus 1 for Right, so 71 means value 7 with Right
        // and 70 value 7 with Left.
        SCOPED_TRACE(k.start.toInt() * 10 + int(k.key == Qt::Key_Right));
        // Replacing the window destroys the bar of the previous case, which was its child.
        window = std::make_unique<QWidget>();
        window->resize(480, 360);
        asked.clear();
        answer = false;
        make(false, k.start);
        showWindow();
        // Tab 0 gets the focus in each case, so the result must come from the value: from value 2,
        // Right gives 0, where stepping from the focused tab would give 1.
        tabs->tab(0)->setFocus(Qt::TabFocusReason);
        key(k.key);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0], k.expected);
    }
}

TEST_F(TabsTest, AValueThatIsNoTabSelectsNone) {
    make(false, 7);
    showWindow();
    for (int i = 0; i < tabs->count(); ++i) EXPECT_FALSE(tabs->tab(i)->selected());
    EXPECT_FALSE(tabs->row()->indicator().has_value());
}

TEST_F(TabsTest, FilledShareTheWidthAndShowTheChoiceOnPrimary) {
    make(true, 1);
    showWindow();
    const LumenColors& c = Lumen::lightTheme();
    LumenButton* a = tabs->tab(0);
    LumenButton* b = tabs->tab(1);
    EXPECT_NEAR(a->width(), b->width(), 1) << "the tabs share the width";
    // x() + width() is the first column past a tab, so the difference is the gap itself.
    EXPECT_EQ(b->x() - (a->x() + a->width()), 4) << "4 apart";
    EXPECT_EQ(pixel(b, {3, b->height() / 2}), c.primary.base);
    EXPECT_TRUE(near(labelInk(1, c.primary.base), c.text.onPrimary));
    EXPECT_EQ(pixel(a, {3, a->height() / 2}), c.widget.base) << "the bar's own fill";

    click(a);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(pixel(a, {3, a->height() / 2}), c.primary.base);
}

TEST_F(TabsTest, DisabledFilledIgnoresClicksAndFocusButStillMarksTheValue) {
    make(true, 0, false);
    showWindow();
    const LumenColors& c = Lumen::lightTheme();
    click(tabs->tab(1));
    EXPECT_TRUE(asked.empty());
    EXPECT_FALSE(tabs->tab(1)->hasFocus());
    EXPECT_EQ(tabs->row()->focusPolicy(), Qt::NoFocus);
    // The chosen tab keeps its primary fill when disabled, and the labels of both tabs drop to the
    // tertiary colour.
    EXPECT_EQ(pixel(tabs->tab(0), {3, tabs->tab(0)->height() / 2}), c.primary.base);
    EXPECT_TRUE(near(labelInk(1, c.widget.base), c.text.tertiary));
    EXPECT_TRUE(near(labelInk(0, c.primary.base), c.text.tertiary));
}

TEST_F(TabsTest, FollowsTheThemeAndRebuildsWhenTheCountChanges) {
    make(true, 0);
    showWindow();
    Theme::instance().setMode(ThemeMode::dark);
    const LumenColors& d = Lumen::darkTheme();
    EXPECT_EQ(pixel(tabs->tab(0), {3, tabs->tab(0)->height() / 2}), d.primary.base);
    EXPECT_EQ(pixel(tabs->tab(1), {3, tabs->tab(1)->height() / 2}), d.widget.base);

    tabs->setItems({LumenTabItem::label(0, "A"), LumenTabItem::label(1, "B")});
    EXPECT_EQ(tabs->count(), 2);
    tabs->tab(1)->setFocus(Qt::TabFocusReason);
    // With two tabs, Right from value 1 wraps to 0; a step that still counted three would give 2.
    tabs->setValue(1);
    key(Qt::Key_Right);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), QVariant(0)) << "wraps over the new count";
}

}  // namespace
