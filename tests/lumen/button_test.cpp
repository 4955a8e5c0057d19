/*
 * Checks how LumenButton looks, measures and reacts by showing it in a small window, sending it
 * events and reading back pixels, colours and size hints. A test places its buttons in the window
 * first, then calls show(), which activates the window and parks the pointer in the far corner,
 * and only then acts on them. Callbacks count into the fixture's taps, so a delivered tap can be
 * told from an ignored one. Painted colours are read from a fresh grab of the window each time.
 * The pure size checks use buttons without a window.
 */
#include "lumen/components/button.hpp"
#include "lumen/icons.hpp"
#include "lumen/loading.hpp"
#include "lumen/lumen.hpp"
#include "lumen_fixture.hpp"

#include <QFontMetricsF>

#include <memory>

namespace {

using namespace lumen;

// A shown, active window holding the button under test, driven by real
// pointer and key events through the window system.
class ButtonTest : public LumenTest {
protected:
    void SetUp() override {
        LumenTest::SetUp();
        window = std::make_unique<QWidget>();
        window->resize(400, 200);
    }
    // The window goes before the base class is torn down, and the buttons parented to it go with
    // it.
    void TearDown() override {
        window.reset();
        LumenTest::TearDown();
    }
    // The window becomes the owner, and the size is set by hand because no layout does it. Call
    // this before show(): Qt shows the children a window already has, but a child parented to a
    // visible window stays hidden until shown itself.
    template <typename B>
    B* place(B* button, QPoint at = {20, 20}) {
        button->setParent(window.get());
        button->move(at);
        button->resize(button->sizeHint());
        return button;
    }
    // (399, 199) is the last pixel of the 400 x 200 window. Moving there makes the start
    // independent of where an earlier test left the pointer.
    void show() {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        move({399, 199});
    }
    // Null until the window has a native window behind it, so the pointer helpers work only after
    // show(). Events sent here pass through Qt's own search for the widget under the point.
    QWindow* handle() const { return window->windowHandle(); }
    void move(QPoint at) { QTest::mouseMove(handle(), at); }
    void click(QWidget* w) { QTest::mouseClick(handle(), Qt::LeftButton, {}, centre(w)); }
    QPoint centre(QWidget* w) const { return w->mapTo(window.get(), w->rect().center()); }
    // The colour painted at `local` inside `w`.
    QColor pixel(QWidget* w, QPoint local) {
        // grab() renders the widgets itself, so a change of state can be read at once, without
        // waiting for a paint event.
        const QImage image = window->grab().toImage();
        return image.pixelColor(w->mapTo(window.get(), local));
    }
    // A pixel of the fill: inside the border, clear of the rounded corners and the label.
    QColor fillOf(QWidget* w) { return pixel(w, {3, w->height() / 2}); }
    // The strongest ink of the label area against the fill.
    QColor inkOf(QWidget* w, const QColor& fill) {
        // The searched area is inset by 4 on each side to leave the border out, so a 16 x 16 icon
        // is searched in its middle 8 x 8.
        const QImage image = window->grab().toImage();
        return strongestInk(image, fill, QRect(w->mapTo(window.get(), QPoint(4, 4)), w->size() - QSize(8, 8)));
    }
    // Antialiased glyphs may not reach the exact label colour in a single pixel, so ink gets a
    // tolerance while flat fills are compared exactly.
    static bool near(const QColor& a, const QColor& b, int tolerance = 40) { return distance(a, b) <= tolerance; }

    std::unique_ptr<QWidget> window;
    int taps = 0;
};

TEST_F(ButtonTest, FillFollowsTypeUnderThePointerAndWhilePressed) {
    const LumenColors& c = Lumen::lightTheme();
    struct Case {
        ButtonType type;
        QColor rest, hover, label;
    };
    const Case cases[] = {
        {ButtonType::basic, c.primary.base, c.primary.hover, c.text.onPrimary},
        {ButtonType::properties, c.primary.base, c.primary.hover, c.text.onPrimary},
        {ButtonType::bland, c.widget.base, c.widget.hover, c.text.primary},
        {ButtonType::danger, c.basic.red, c.basic.red, c.basic.white},  // red under the pointer too
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.type));
        // Replacing the window deletes the previous one with its button, so no hover or press
        // carries over between types. The tap count does carry over, as it belongs to the fixture.
        window = std::make_unique<QWidget>();
        window->resize(400, 200);
        auto* b = place(new LumenButton("Save", {.onTap = [this] { ++taps; }, .type = k.type}));
        show();
        EXPECT_EQ(fillOf(b), k.rest);
        EXPECT_TRUE(near(inkOf(b, k.rest), k.label));
        move(centre(b));
        EXPECT_EQ(fillOf(b), k.hover);
        // Press and release are sent apart so that the fill can be read while the button is held
        // down. The release over the same button completes the tap.
        QTest::mousePress(handle(), Qt::LeftButton, {}, centre(b));
        EXPECT_EQ(fillOf(b), k.hover);
        QTest::mouseRelease(handle(), Qt::LeftButton, {}, centre(b));
        // After the release the pointer is still over the button, so it has to leave before the
        // resting fill can return.
        move({399, 199});
        EXPECT_EQ(fillOf(b), k.rest);
    }
    EXPECT_EQ(taps, 4);
}

TEST_F(ButtonTest, DisabledBlandShowsTertiaryLabelOnDisabledFillAndIgnoresTaps) {
    const LumenColors& c = Lumen::lightTheme();
    auto* b = place(new LumenButton("Cancel", {.enabled = false, .onTap = [this] { ++taps; }, .type = ButtonType::bland}));
    show();
    EXPECT_EQ(fillOf(b), c.widget.disabled);
    EXPECT_EQ(pixel(b, {0, b->height() / 2}), c.border.base);
    EXPECT_TRUE(near(inkOf(b, c.widget.disabled), c.text.tertiary));
    // This click is ignored but leaves the pointer over the button, which the hover check further
    // down depends on. keyClick() hands the key to the button directly.
    click(b);
    QTest::keyClick(b, Qt::Key_Return);
    EXPECT_EQ(taps, 0);
    // Enabled again under the pointer, it shows its hover fill at once.
    b->setEnabled(true);
    EXPECT_EQ(fillOf(b), c.widget.hover);
    click(b);
    EXPECT_EQ(taps, 1);
}

TEST_F(ButtonTest, LoadingShowsSpinnerBySizeAndIgnoresClickAndEnter) {
    const LumenColors& c = Lumen::lightTheme();
    struct Case {
        WidgetSize size;
        int side;
    };
    // The spinner exists as soon as the button is constructed, so no window is needed here. These
    // buttons have no parent and are deleted by hand.
    for (const Case& k : {Case{WidgetSize::small, 18}, Case{WidgetSize::medium, 22}, Case{WidgetSize::large, 26}}) {
        auto* b = new LumenButton("Go", {.size = k.size, .loading = true});
        ASSERT_NE(b->spinner(), nullptr);
        EXPECT_EQ(b->spinner()->size(), QSize(k.side, k.side));
        delete b;
    }

    auto* b = place(new LumenButton("Publish", {.onTap = [this] { ++taps; }, .loading = true, .progress = 0.4}));
    show();
    ASSERT_NE(b->spinner(), nullptr);
    EXPECT_EQ(b->spinner()->progress(), 0.4);
    EXPECT_EQ(b->spinner()->color(), c.text.tertiary);
    EXPECT_EQ(fillOf(b), c.widget.disabled);
    EXPECT_EQ(pixel(b, {0, b->height() / 2}), c.border.base);
    click(b);
    b->setFocus();
    QTest::keyClick(b, Qt::Key_Return);
    EXPECT_EQ(taps, 0);

    // The caller turning enabled on during loading does not make it usable.
    b->setEnabled(true);
    // Loading outranks the enabled flag: isEnabled() stays false until loading ends, whatever the
    // caller sets meanwhile.
    EXPECT_FALSE(b->isEnabled());
    click(b);
    EXPECT_EQ(taps, 0);

    b->setLoading(false);
    EXPECT_EQ(b->spinner(), nullptr);
    // Dropping the spinner can change the hint, and no layout follows it, so the size is set again
    // before the click aims at the centre.
    b->resize(b->sizeHint());
    click(b);
    EXPECT_EQ(taps, 1);

    // Disabled stays disabled across a loading spell.
    b->setEnabled(false);
    b->setLoading(true);
    b->setLoading(false);
    EXPECT_FALSE(b->isEnabled());
}

TEST_F(ButtonTest, SizesFollowPaddingBorderAndText) {
    // Expected hint: text plus padding on both sides plus a 1 px border on both sides, rounded up.
    // Text 40 wide with padding 16 gives 40 + 32 + 2 = 74. Taking off 1e-6 keeps floating-point
    // noise such as 74.0000001 from rounding up to 75.
    const auto hint = [](const QFont& font, const QString& text, qreal padX, qreal padY) {
        const QFontMetricsF m(font);
        return QSize(int(std::ceil(m.horizontalAdvance(text) + 2 * padX + 2 - 1e-6)),
                     int(std::ceil(m.height() + 2 * padY + 2 - 1e-6)));
    };
    const LumenTypography t = Lumen::text(Brightness::light);
    // The property padding at every size, with the large size's text.
    LumenButton large("Apply", {.size = WidgetSize::large, .type = ButtonType::properties});
    EXPECT_EQ(large.sizeHint(), hint(t.textLarge.font, "Apply", 8, 5.5));
    LumenButton medium("Apply", {.size = WidgetSize::medium});
    EXPECT_EQ(medium.sizeHint(), hint(t.textMedium.font, "Apply", 16, 12));
    LumenButton small("Apply", {.size = WidgetSize::small});
    EXPECT_EQ(small.sizeHint(), hint(t.textSmall.font, "Apply", 8, 8));

    // Icon buttons: 36 with a box, 30 in property panels, the bare 16 px icon without.
    std::unique_ptr<LumenButton> boxed(LumenButton::icon(icons::close, {}));
    std::unique_ptr<LumenButton> properties(LumenButton::icon(icons::close, {}, {.properties = true}));
    std::unique_ptr<LumenButton> bare(LumenButton::icon(icons::close, {}, {.background = false}));
    EXPECT_EQ(boxed->sizeHint(), QSize(36, 36));
    EXPECT_EQ(properties->sizeHint(), QSize(30, 30));
    EXPECT_EQ(bare->sizeHint(), QSize(16, 16));
    std::unique_ptr<LumenButton> outlined(LumenButton::iconOutline(icons::add, {}, WidgetSize::large));
    EXPECT_EQ(outlined->sizeHint(), QSize(44, 44));

    // A prefix and a suffix icon each add the icon and an 8 gap.
    LumenButton withIcons("Next", {.size = WidgetSize::medium,
                                   .suffixPrefix = {.prefix = icons::add, .suffix = icons::next}});
    // Two icons of 20 with a gap of 8 make 56, the side padding of 16 makes 32 and the border 2,
    // so the width is the text plus 90.
    EXPECT_EQ(withIcons.sizeHint().width(),
              int(std::ceil(QFontMetricsF(t.textMedium.font).horizontalAdvance("Next") + 2 * (20 + 8) + 32 + 2 - 1e-6)));
}

TEST_F(ButtonTest, BareIconReactsToClickAndEnterAndColoursByHover) {
    const LumenColors& c = Lumen::lightTheme();
    auto* b = place(LumenButton::icon(icons::close, [this] { ++taps; }, {.background = false}));
    show();
    EXPECT_EQ(b->foregroundColor(), c.text.secondary);
    // Without a background the icon sits straight on the window, so its ink is measured against
    // the window's colour.
    EXPECT_TRUE(near(inkOf(b, window->palette().window().color()), c.text.secondary, 60));
    move(centre(b));
    EXPECT_EQ(b->foregroundColor(), c.text.primary);
    click(b);
    EXPECT_EQ(taps, 1);
    QTest::keyClick(b, Qt::Key_Return);
    EXPECT_EQ(taps, 2);
    // The pointer is still over the icon here, so this also shows that the disabled colour wins
    // over the hover colour.
    b->setEnabled(false);
    EXPECT_EQ(b->foregroundColor(), c.text.tertiary);
}

TEST_F(ButtonTest, FocusBordersOfOutlineIconAndNavigation) {
    const LumenColors& c = Lumen::lightTheme();
    auto* outline = place(LumenButton::outline("Continue with Google", {.onTap = [this] { ++taps; }}), {10, 10});
    outline->resize(300, outline->sizeHint().height());
    auto* icon = place(LumenButton::icon(icons::close, {}), {10, 80});
    auto* selected = place(LumenButton::navigation(icons::home, true, {}), {60, 80});
    auto* other = place(LumenButton::navigation(icons::settings, false, {}), {110, 80});
    show();
    window->setFocus();  // the window gives its first control the focus when activated
    EXPECT_EQ(pixel(outline, {0, outline->height() / 2}), c.border.base);
    move(centre(outline));
    EXPECT_EQ(pixel(outline, {0, outline->height() / 2}), c.border.medium);
    EXPECT_EQ(fillOf(outline), c.widget.hover);
    // The pointer leaves first, so that the strong border can come only from the focus and not
    // from hovering.
    move({399, 199});
    outline->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(pixel(outline, {0, outline->height() / 2}), c.border.strong);

    icon->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(pixel(icon, {0, icon->height() / 2}), c.border.strong);

    // A selected entry shows no focus border; another one does.
    selected->setFocus(Qt::TabFocusReason);
    // Focus is confirmed first; otherwise a missing border could simply mean that the focus never
    // arrived. The border column then has the same colour as the fill.
    EXPECT_TRUE(selected->hasFocus());
    EXPECT_EQ(pixel(selected, {0, selected->height() / 2}), c.widget.disabled);
    EXPECT_EQ(fillOf(selected), c.widget.disabled);
    other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(pixel(other, {0, other->height() / 2}), c.border.strong);
}

TEST_F(ButtonTest, TabLabelColours) {
    const LumenColors& c = Lumen::lightTheme();
    struct Case {
        bool selected, enabled, filled, hovered;
        QColor expected;
    };
    // Disabled wins over selected and filled in the last case, and hovering lifts an unselected
    // label to the colour of a selected, unfilled one.
    const Case cases[] = {
        {true, true, true, false, c.text.onPrimary}, {true, true, false, false, c.text.primary},
        {false, true, false, false, c.text.secondary}, {false, true, false, true, c.text.primary},
        {true, false, true, false, c.text.tertiary},
    };
    for (const Case& k : cases) {
        window = std::make_unique<QWidget>();
        window->resize(400, 200);
        auto* b = place(LumenButton::tab("Layouts", k.selected, k.enabled, k.filled, {}, WidgetSize::medium));
        show();
        if (k.hovered) move(centre(b));
        EXPECT_EQ(b->foregroundColor(), k.expected) << k.selected << k.enabled << k.filled << k.hovered;
        EXPECT_TRUE(near(inkOf(b, window->palette().window().color()), k.expected, 60));
    }
    // Property tabs: icon tabs drop the side padding, widget tabs keep it.
    std::unique_ptr<LumenButton> iconTab(LumenButton::tabIcon(icons::grid, false, true, false, {}, WidgetSize::small, true));
    EXPECT_EQ(iconTab->sizeHint(), QSize(16, 30));
    int builds = 0;
    // A plain QWidget has no size hint of its own, so the expected width of 32 comes from the tab,
    // not its content. The builder runs once, and asking for the hint does not run it again.
    std::unique_ptr<LumenButton> widgetTab(LumenButton::tabWidget(
        [&](bool) {
            ++builds;
            return new QWidget;
        },
        true, {}, WidgetSize::small, true));
    EXPECT_EQ(widgetTab->sizeHint(), QSize(32, 30));
    EXPECT_EQ(builds, 1);
}

TEST_F(ButtonTest, TabWidgetRebuildsItsContentWhenHoverChanges) {
    std::vector<bool> built;
    auto* b = place(LumenButton::tabWidget(
        [&](bool hovered) {
            built.push_back(hovered);
            return new QWidget;
        },
        true, [this] { ++taps; }, WidgetSize::medium));
    show();
    move(centre(b));
    click(b);
    // The content is built once unhovered at construction and once more when the pointer enters.
    // The click brings no further build.
    EXPECT_EQ(built, (std::vector<bool>{false, true}));
    EXPECT_EQ(taps, 1) << "taps on the content reach the button";
}

TEST_F(ButtonTest, TextLinkTapsWithoutTakingFocusAndFillsOnlyWithAnIcon) {
    const LumenColors& c = Lumen::lightTheme();
    auto* link = place(LumenButton::text("Forgot password?", [this] { ++taps; }, {.underline = true}), {10, 10});
    auto* menu = place(LumenButton::text("Delete project", [this] { ++taps; }, {.icon = icons::close}), {10, 60});
    show();
    click(link);
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(link->hasFocus());
    // The click has left the pointer over the link, so the transparent fill holds under hover too.
    EXPECT_EQ(link->fillColor(), QColor(Qt::transparent));
    EXPECT_TRUE(near(inkOf(link, window->palette().window().color()), c.text.primary));
    // Some row under the baseline is inked across the whole label: the underline, not only descenders.
    const QImage image = window->grab().toImage();
    const QPoint origin = link->mapTo(window.get(), QPoint(0, 0));
    const QFontMetricsF metrics(Lumen::text(link).textSmall.font);
    // The label is taken as vertically centred: the free height is halved and the ascent added.
    // With height 20, font height 16 and ascent 12, the baseline lies 2 + 12 = 14 below the top.
    const int baseline = origin.y() + int((link->height() - metrics.height()) / 2 + metrics.ascent());
    int widest = 0;
    for (int y = baseline + 1; y < origin.y() + link->height(); ++y) {
        int inked = 0;
        // Two pixels are skipped at each end, so a row inked all the way counts width - 4.
        // Descenders alone leave gaps and stay below that.
        for (int x = origin.x() + 2; x < origin.x() + link->width() - 2; ++x) {
            inked += image.pixelColor(x, y) != window->palette().window().color();
        }
        widest = std::max(widest, inked);
    }
    EXPECT_EQ(widest, link->width() - 4);

    // A height of 24 is added to the taller of the 16 px icon and the text line: a line of 19.2
    // rounds up to 20 and gives 44.
    EXPECT_EQ(menu->sizeHint().height(), 24 + std::max(16, int(std::ceil(QFontMetricsF(Lumen::text(menu).textSmall.font).height() - 1e-6))));
    EXPECT_EQ(menu->iconColor(), c.text.secondary);
    move(centre(menu));
    EXPECT_EQ(pixel(menu, {2, 2}), c.widget.hover);
    EXPECT_EQ(menu->iconColor(), c.text.primary);
    click(menu);
    EXPECT_EQ(taps, 2);
}

TEST_F(ButtonTest, FollowsTheThemeAtRunTime) {
    auto* b = place(new LumenButton("Save", {}));
    show();
    EXPECT_EQ(fillOf(b), Lumen::lightTheme().primary.base);
    Theme::instance().setMode(ThemeMode::dark);
    EXPECT_EQ(fillOf(b), Lumen::darkTheme().primary.base);
}

TEST_F(ButtonTest, ATapThatDeletesTheButtonIsSafe) {
    QPointer<LumenButton> b = place(new LumenButton("Close", {}));
    // The callback is set after placing because it needs b. It destroys the button while its own
    // click is still being handled, and the QPointer turns null when that happens. The deleted
    // button also leaves the window's child list, so the window does not delete it again.
    b->setOnTap([&] { delete b.data(); });
    show();
    click(b);
    EXPECT_TRUE(b.isNull());
}

}  // namespace
