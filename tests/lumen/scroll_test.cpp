// Transparent scroll areas: whatever lies under them shows through their
// empty space, in the dark theme too, however their content is set; their
// bars are a themed handle over the same page.

#include "lumen/lumen.hpp"
#include "lumen/scroll.hpp"

#include "window_fixture.hpp"

#include <QPainter>
#include <QScrollBar>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Paints the theme's background, as a page does.
class Backdrop : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), lumen::Lumen::colors(this).background);
    }
};

class ScrollTest : public LumenWindowTest {
protected:
    // A short column at the top of `scroll`, leaving empty space below it.
    static QWidget* shortContent() {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        auto* line = new QWidget;
        line->setFixedHeight(20);
        column->addWidget(line);
        column->addStretch(1);
        return content;
    }
};

TEST_F(ScrollTest, TheEmptySpaceShowsWhatLiesUnderInBothThemesHoweverTheContentIsSet) {
    auto* backdrop = new Backdrop(window.get());
    backdrop->setGeometry(window->rect());
    auto* layout = new QVBoxLayout(backdrop);

    // Made transparent, then given its content (the usual order).
    auto* after = lumen::transparentScrollArea(backdrop);
    after->setWidget(shortContent());
    // Given its content first, then made transparent.
    auto* before = new QScrollArea(backdrop);
    before->setWidgetResizable(true);
    before->setWidget(shortContent());
    lumen::makeScrollTransparent(before);
    // Its content replaced once shown.
    auto* replaced = lumen::transparentScrollArea(backdrop);
    replaced->setWidget(shortContent());
    for (auto* s : {after, before, replaced}) layout->addWidget(s);
    ASSERT_NO_FATAL_FAILURE(showWindow());
    replaced->setWidget(shortContent());
    QCoreApplication::processEvents();

    const std::pair<lumen::ThemeMode, const lumen::LumenColors*> themes[] = {
        {lumen::ThemeMode::light, &lumen::Lumen::lightTheme()},
        {lumen::ThemeMode::dark, &lumen::Lumen::darkTheme()},
    };
    for (const auto& [mode, colors] : themes) {
        lumen::Theme::instance().setMode(mode);
        QCoreApplication::processEvents();
        for (auto* s : {after, before, replaced}) {
            ASSERT_GT(s->height(), 60);
            EXPECT_EQ(pixel(s, {s->width() / 2, s->height() - 10}), colors->background)
                << "scroll " << (s == after ? "after" : s == before ? "before" : "replaced") << " in "
                << (mode == lumen::ThemeMode::dark ? "dark" : "light");
        }
    }
}

TEST_F(ScrollTest, AWidgetInsideThatFillsItselfKeepsItsFill) {
    auto* backdrop = new Backdrop(window.get());
    backdrop->setGeometry(window->rect());
    auto* scroll = lumen::transparentScrollArea(backdrop);
    scroll->setGeometry(backdrop->rect());
    auto* content = shortContent();
    auto* filled = new QWidget(content);
    filled->setGeometry(10, 100, 40, 40);
    filled->setAutoFillBackground(true);
    QPalette palette = filled->palette();
    palette.setColor(QPalette::Window, QColor(0, 0x99, 0xFF));
    filled->setPalette(palette);
    scroll->setWidget(content);
    ASSERT_NO_FATAL_FAILURE(showWindow());
    lumen::Theme::instance().setMode(lumen::ThemeMode::dark);
    QCoreApplication::processEvents();
    EXPECT_EQ(pixel(filled, {20, 20}), QColor(0, 0x99, 0xFF));
    EXPECT_EQ(pixel(content, {200, 200}), lumen::Lumen::darkTheme().background);
}

TEST_F(ScrollTest, TheScrollBarIsAThemedHandleOverThePageAndStillDragsAndPages) {
    auto* backdrop = new Backdrop(window.get());
    backdrop->setGeometry(window->rect());
    auto* scroll = lumen::transparentScrollArea(backdrop);
    scroll->setGeometry(backdrop->rect());
    auto* content = new QWidget;
    content->setMinimumHeight(window->height() * 4);
    scroll->setWidget(content);
    ASSERT_NO_FATAL_FAILURE(showWindow());
    lumen::Theme::instance().setMode(lumen::ThemeMode::dark);
    QCoreApplication::processEvents();
    const lumen::LumenColors& dark = lumen::Lumen::darkTheme();

    QScrollBar* bar = scroll->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->width(), 12);
    // The handle sits at the very top (no arrow button above it) in the border colour; the track shows the page.
    EXPECT_EQ(pixel(bar, {6, 12}), dark.border.medium);
    EXPECT_EQ(pixel(bar, {6, bar->height() - 2}), dark.background);
    EXPECT_EQ(pixel(bar, {1, 12}), dark.background);

    // The bar's last pixels page down, as there is no arrow there.
    click(bar->mapTo(window.get(), QPoint(6, bar->height() - 2)));
    EXPECT_EQ(bar->value(), bar->pageStep());

    // Dragging the handle by a quarter of the free track moves a quarter of the range.
    bar->setValue(0);
    QCoreApplication::processEvents();
    const int knob = bar->height() * bar->pageStep() / (bar->maximum() + bar->pageStep());
    const int free = bar->height() - knob;
    const QPoint from = bar->mapTo(window.get(), QPoint(6, knob / 2));
    QTest::mousePress(handle(), Qt::LeftButton, {}, from);
    QTest::mouseMove(handle(), from + QPoint(0, free / 4));
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, from + QPoint(0, free / 4));
    EXPECT_NEAR(bar->value(), bar->maximum() / 4, bar->maximum() / 50);
}

}  // namespace
