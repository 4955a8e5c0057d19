/*
 * Checks a row of tabs through clicks, arrow keys and values set from outside. The fixture plays
 * the caller that owns the value: a choice arrives in the changed callback, is logged in chosen
 * and is set back on the row, so the next arrow key starts from it. Values that a test sets
 * directly move the row without being logged.
 */
#include <QHBoxLayout>

#include "fixture.hpp"
#include "plinth/button.hpp"
#include "plinth/tabs.hpp"

namespace plinth {
namespace {

class TabsTest : public test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        tabs = new Tabs(window.get());
        tabs->setGeometry(10, 10, 300, 30);
        TabsDecoration underline;
        underline.color = Qt::blue;
        tabs->setDecoration(underline);
        tabs->setItems(items({"a", "b", "c"}));
        tabs->setValue("a");
        // The caller owns the value: it takes every choice.
        tabs->setOnChanged([this](const QVariant& v) {
            chosen.push_back(v.toString());
            tabs->setValue(v);
        });
    }
    static std::vector<Tabs::Item> items(const QStringList& values) {
        std::vector<Tabs::Item> out;
        for (const auto& v : values) {
            // The builder has to wire the given tap function into its button, or a click would
            // choose nothing. The fixed 60 px width puts tab n at x = 60 * n, which the indicator
            // checks rely on.
            out.push_back({v, [](std::function<void()> tap) {
                               auto* b = new Button;
                               b->setFixedSize(60, 30);
                               b->setOnTap(std::move(tap));
                               return b;
                           }, {}});
        }
        return out;
    }
    void key(Qt::Key k) { QTest::keyClick(handle(), k); }

    Tabs* tabs = nullptr;
    QStringList chosen;
};

TEST_F(TabsTest, ArrowsWalkTheTabsAndWrapAtTheEnds) {
    showWindow();
    click(tabs->mapTo(window.get(), tabs->tab(1)->geometry().center()));
    ASSERT_EQ(chosen, QStringList({"b"}));
    ASSERT_TRUE(tabs->tab(1)->hasFocus());
    // From b: right to c, right again wraps to a, left wraps back to c, then b, then a.
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    key(Qt::Key_Left);
    key(Qt::Key_Left);
    key(Qt::Key_Left);
    EXPECT_EQ(chosen, QStringList({"b", "c", "a", "c", "b", "a"}));

    // A value that is none of the tabs: right gives the first, left the last.
    tabs->setValue("x");
    key(Qt::Key_Right);
    tabs->setValue("x");
    key(Qt::Key_Left);
    EXPECT_EQ(chosen.mid(6), QStringList({"a", "c"}));
}

TEST_F(TabsTest, TheIndicatorFollowsTheValueAndTheTabsFollowTheirCount) {
    showWindow();
    ASSERT_TRUE(tabs->indicator());
    EXPECT_EQ(*tabs->indicator(), QRect(0, 28, 60, 2));
    tabs->setValue("c");  // set by the caller, not by a click
    EXPECT_EQ(*tabs->indicator(), QRect(120, 28, 60, 2));
    EXPECT_TRUE(tabs->tab(2)->property("selected").toBool());
    EXPECT_EQ(window->grab().toImage().pixelColor(10 + 150, 10 + 29), QColor(Qt::blue));

    tabs->setValue("gone");
    EXPECT_EQ(*tabs->indicator(), QRect(120, 28, 60, 2)) << "stays where it was";

    tabs->setItems(items({"a", "b", "c", "d"}));
    ASSERT_EQ(tabs->count(), 4);
    tabs->setValue("d");
    // Keys go to the focused widget, so the new tab needs focus first. Right from d, now the last
    // of four, wraps to a.
    tabs->tab(3)->setFocus();
    key(Qt::Key_Right);
    EXPECT_EQ(chosen.back(), "a");
}

TEST_F(TabsTest, DisabledRowTakesNoFocus) {
    tabs->setEnabled(false);
    showWindow();
    // Asked only once the window is active: in an inactive window hasFocus() would be false
    // whatever the row did.
    tabs->setFocus();
    EXPECT_FALSE(tabs->hasFocus());
    click(tabs->mapTo(window.get(), tabs->tab(1)->geometry().center()));
    EXPECT_TRUE(chosen.isEmpty());
}

}  // namespace
}  // namespace plinth
