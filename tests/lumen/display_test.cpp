/*
 * Covers the components that present content: text, profile images, copy controls, labels, empty
 * states, indicators and cards. Tests build widgets into the fixture's window, show it, and then
 * read pixels, geometry and state or send clicks and keys. Time moves only when a test advances
 * the fixture's clock, which makes the copy reset, the tooltip delay and the "minutes ago" text
 * exact. Pictures arrive only when a test answers the held request, so the loading state can be
 * inspected first.
 */
#include "keystone/preview/image_cache.hpp"
#include "lumen/components/display.hpp"
#include "lumen/components/popup_menu.hpp"
#include "lumen/components/tooltip.hpp"
#include "lumen/icons.hpp"
#include "lumen/lumen.hpp"
#include "window_fixture.hpp"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QVBoxLayout>

#include <chrono>
#include <map>

namespace {

using namespace lumen;
using namespace std::chrono_literals;

// Pictures answered by the test.
class HeldLoader : public keystone::preview::ImageLoader {
public:
    // The callback is kept instead of being called, so a picture stays in its loading state. A
    // second request for the same address replaces the first callback.
    void fetch(const QUrl& url, std::function<void(Result)> done) override { pending[url.toString()] = std::move(done); }
    void answer(const QString& url, Result result) {
        // The callback is moved out and its entry erased before the call, so a new request made
        // from inside it is kept. at() throws when the address was never requested, which fails
        // the test.
        auto fn = std::move(pending.at(url));
        pending.erase(url);
        fn(std::move(result));
    }
    std::map<QString, std::function<void(Result)>> pending;
};

// PNG is lossless, so the decoded picture is exactly Qt::red and can be compared without a
// tolerance.
QByteArray redPng() {
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

using DisplayTest = LumenWindowTest;

TEST(ProfileInitials, FirstGraphemeOfTheFirstTwoWordsUpperCased) {
    const std::pair<QString, QString> cases[] = {
        {"sea blue sky", "SB"},     {"  ada   lovelace  ", "AL"}, {"grace", "G"},   {"", ""},
        {"   ", ""},                {QString::fromUtf8("Émile zola"), QString::fromUtf8("ÉZ")},
        {QString::fromUtf8("e\u0301mile"), QString::fromUtf8("E\u0301")},  // a letter and its accent stay together
    };
    // Words after the second are ignored, runs of spaces count as one break, and a blank name
    // gives an empty string. The combining accent case would lose its accent if only the first
    // code unit were taken.
    for (const auto& [name, initials] : cases) EXPECT_EQ(ProfileImage::initials(name), initials) << name.toStdString();
}

TEST_F(DisplayTest, TextKeepsThePaddingItWasGivenOnceShown) {
    auto* column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    auto* title = new LumenText("Settings", [](const QWidget* w) { return Lumen::text(w).labelMedium; }, window.get());
    // 16 above and 16 below add up to 32, which does not fit into the 30.
    title->setContentsMargins(16, 16, 16, 16);  // more than a label's first height of 30
    column->addWidget(title);
    column->addStretch(1);
    // A failed assertion inside a helper ends only the helper, so this wrapper ends the test as
    // well.
    ASSERT_NO_FATAL_FAILURE(showWindow());
    EXPECT_EQ(title->contentsMargins(), QMargins(16, 16, 16, 16));
    // No ink in the padding: the text starts 16 in.
    const QImage image = grab();
    // The last pixel of the label lies in its padding and gives the bare background. The layout
    // has no margins, so the label starts at the window's origin and its coordinates are those of
    // the image.
    const QColor backdrop = image.pixelColor(title->width() - 1, title->height() - 1);
    EXPECT_EQ(strongestInk(image, backdrop, QRect(0, 0, 15, title->height())), backdrop);
    // Finding ink here gives the check above its meaning: a label that painted nothing would pass
    // that one too.
    EXPECT_NE(strongestInk(image, backdrop, QRect(16, 16, 40, title->height() - 32)), backdrop);
}

TEST_F(DisplayTest, ProfileImageKeepsItsPaddingAtSmallSizesAndScalesAtLargeOnes) {
    struct Case {
        int side;
        bool circle;
        qreal padding;
    };
    // At 24 the padding stays at its base of 4 or 8. At 100 it grows by 100 / 36, so 4 becomes
    // about 11.1 and 8 about 22.2.
    const Case cases[] = {{24, false, 4}, {24, true, 8}, {100, false, 4 * 100 / 36.0}, {100, true, 8 * 100 / 36.0}};
    for (const Case& k : cases) {
        ProfileImage image("Sea Blue", std::nullopt, k.circle);
        image.resize(k.side, k.side);
        EXPECT_DOUBLE_EQ(image.initialsPadding(), k.padding) << k.side << k.circle;
    }
    ProfileImage square("Sea Blue", std::nullopt, false);
    square.resize(100, 100);
    EXPECT_DOUBLE_EQ(square.cornerRadius(), 4 * 100 / 36.0);

    // Initials on the primary fill, in text.onPrimary.
    auto* avatar = new ProfileImage("sea blue", std::nullopt, true, nullptr, window.get());
    avatar->setGeometry(20, 20, 60, 60);
    showWindow();
    const LumenColors& c = Lumen::lightTheme();
    EXPECT_EQ(pixel(avatar, {30, 4}), c.primary.base);
    EXPECT_TRUE(near(inkIn(boxOf(avatar).adjusted(12, 12, -12, -12), c.primary.base), c.text.onPrimary));
    // In a 60 px circle the point (1, 1) is about 41 from the centre, outside the radius of 30,
    // while (30, 4) is 26 away and filled.
    EXPECT_NE(pixel(avatar, {1, 1}), c.primary.base) << "a circle";
}

TEST_F(DisplayTest, ProfileImageShowsThePictureOnceLoadedAndTheInitialsWhenItFails) {
    HeldLoader loader;
    // The cache is built on the loader, so the loader is declared first and outlives it.
    keystone::preview::ImageCache cache(loader);
    auto* good = new ProfileImage("Ann Lee", QString("https://pictures.test/ann.png"), false, &cache, window.get());
    auto* bad = new ProfileImage("Bo Ray", QString("https://pictures.test/bo.png"), true, &cache, window.get());
    good->setGeometry(20, 20, 40, 40);
    bad->setGeometry(80, 20, 40, 40);
    showWindow();
    EXPECT_EQ(good->shown(), ProfileImage::Shown::loading);
    EXPECT_EQ(pixel(good, {20, 2}), Lumen::lightTheme().widget.disabled) << "the loading circle";
    loader.answer("https://pictures.test/ann.png", redPng());
    loader.answer("https://pictures.test/bo.png", std::unexpected(QString("404")));
    EXPECT_EQ(good->shown(), ProfileImage::Shown::picture);
    EXPECT_EQ(bad->shown(), ProfileImage::Shown::initials);
    // shown() changes as soon as the answer arrives, but the painted picture is polled for, as it
    // may take longer to appear.
    EXPECT_TRUE(waitFor([&] { return pixel(good, {20, 20}) == QColor(Qt::red); }));
    EXPECT_EQ(pixel(bad, {20, 4}), Lumen::lightTheme().primary.base);
}

TEST_F(DisplayTest, CopyButtonHoldsTheCheckForTwoSecondsFromTheFirstTap) {
    auto* copy = new CopyButton("layout_42", window.get());
    copy->move(20, 20);
    copy->resize(copy->sizeHint());
    showWindow();
    // Emptying the clipboard first proves that the text found afterwards came from this tap.
    QGuiApplication::clipboard()->clear();
    click(copy->button());
    EXPECT_TRUE(copy->copied());
    EXPECT_EQ(copy->button()->iconCodePoint(), icons::check);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "layout_42");
    clock.advance(1500ms);
    QGuiApplication::clipboard()->clear();
    click(copy->button());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "layout_42") << "copied again";
    // 1500 + 500 ms is 2 s after the first tap. Had the second tap restarted the timer, the check
    // would stay until 3.5 s.
    clock.advance(500ms);
    EXPECT_FALSE(copy->copied()) << "2 s after the first tap";
    EXPECT_EQ(copy->button()->iconCodePoint(), icons::copy);

    click(copy->button());
    delete copy;  // gone before the reset
    // Time passes the point where the reset was due. The deleted button must have taken its timer
    // along, so nothing runs on it and none is left waiting.
    clock.advance(2s);
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST_F(DisplayTest, CopyFieldElidesTheValueBeforeItsButton) {
    auto* field = new LumenCopyField("ID", "layout_0123456789abcdefghijklmnopqrstuvwxyz", window.get());
    field->setGeometry(20, 20, 200, field->sizeHint().height());
    showWindow();
    EXPECT_TRUE(field->shownValue().endsWith(QChar(0x2026)));
    EXPECT_EQ(field->copyButton()->text(), "layout_0123456789abcdefghijklmnopqrstuvwxyz");
    // The border takes 1 px and the gap 2. With the field covering columns 20 to 219, the button
    // ends at 216, columns 217 and 218 are the gap and 219 is the border.
    EXPECT_EQ(boxOf(field->copyButton()).right(), boxOf(field).right() - 3) << "2 from the border";
    EXPECT_EQ(pixel(field, {5, field->height() / 2}), Lumen::lightTheme().background);
}

TEST_F(DisplayTest, LabelPutsTheHintIcon8AfterTheNameStackedAnd4SideBySide) {
    for (bool horizontal : {false, true}) {
        auto* label = new LumenLabel("Name", new QLineEdit, {.horizontal = horizontal, .hint = QString("Shown to all")},
                                     window.get());
        label->setGeometry(20, horizontal ? 150 : 20, 400, label->sizeHint().height());
        // On the second pass the window is already visible, so the new label would stay hidden
        // without its own show(). It sits lower down to keep clear of the stacked one.
        label->show();
        showWindow();
        const QRect name = boxOf(label->nameLabel());
        const QRect icon = boxOf(label->hintIcon());
        EXPECT_EQ(icon.left() - (name.right() + 1), horizontal ? 4 : 8);
        EXPECT_EQ(icon.width(), 12);
        QWidget* child = label->child();
        if (horizontal) {
            // Three fifths of 400 is 240, and the tolerance of 0.01 allows 4 px of rounding and
            // spacing.
            EXPECT_NEAR(double(child->width()) / label->width(), 0.6, 0.01) << "three fifths";
            EXPECT_EQ(name.top(), boxOf(label).top() + 7);
        } else {
            EXPECT_EQ(boxOf(child).top(), name.bottom() + 1 + 4);
        }
        // Plain text keeps a name that contains markup from being rendered as such.
        EXPECT_EQ(label->nameLabel()->textFormat(), Qt::PlainText);
    }
}

TEST_F(DisplayTest, EmptyStateTitleStyleFollowsTheIconAndTheButtonTaps) {
    int taps = 0;
    auto* withIcon = new LumenEmptyState({.icon = icons::folder, .title = "No layouts", .text = "Create one",
                                          .button = EmptyStateButton{"New layout", [&] { ++taps; }}},
                                         window.get());
    auto* plain = new LumenEmptyState({.title = "Nothing here", .text = QString("word ").repeated(40)}, window.get());
    withIcon->setGeometry(0, 0, 480, withIcon->sizeHint().height());
    // heightForWidth() is -1 for a widget whose height does not depend on its width, and then the
    // size hint serves instead.
    plain->setGeometry(0, 200, 480, plain->heightForWidth(480) > 0 ? plain->heightForWidth(480)
                                                                    : plain->sizeHint().height());
    showWindow();
    const LumenTypography t = Lumen::text(window.get());
    EXPECT_EQ(withIcon->findChild<QLabel*>("empty_state_title")->font(), t.textLarge.font);
    EXPECT_EQ(plain->findChild<QLabel*>("empty_state_title")->font(), t.labelSmall.font);
    EXPECT_EQ(plain->findChild<QWidget*>("empty_state_icon"), nullptr);
    QWidget* long_ = plain->findChild<QWidget*>("empty_state_subtitle");
    // 480 less 33 on both sides leaves 414, so the width of 400 comes from the limit and not from
    // a lack of room.
    EXPECT_EQ(long_->width(), 400) << "at most 400 wide";
    EXPECT_GE(long_->height(), 2 * int(QFontMetricsF(t.textSmall.font).height())) << "wrapped, not cut";
    auto* icon = withIcon->findChild<QWidget*>("empty_state_icon");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(boxOf(icon).top(), 33) << "padding 32 inside the border";
    click(withIcon->findChild<QWidget*>("empty_state_button"));
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(pixel(withIcon, {4, withIcon->height() / 2}), Lumen::lightTheme().surface);

    Theme::instance().setMode(ThemeMode::dark);
    EXPECT_EQ(pixel(withIcon, {4, withIcon->height() / 2}), Lumen::darkTheme().surface);
    auto* title = withIcon->findChild<QLabel*>("empty_state_title");
    // The title is the same label as before the switch, so its palette must have been updated in
    // place.
    EXPECT_EQ(title->palette().color(QPalette::WindowText), Lumen::darkTheme().text.primary) << "restyled";
}

TEST_F(DisplayTest, AnEmptyStateInANarrowColumnIsAsHighAsItsWrappedHelp) {
    // A side sheet's column: a layout places it, at a width its hint did not expect.
    auto* column = new QWidget(window.get());
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* empty = new LumenEmptyState({.title = "No Path Parameters",
                                       .text = "Path parameters are taken automatically from the URL. Any variables "
                                               "between '{' and '}' are taken as path parameters."});
    layout->addWidget(empty);
    // The stretch takes the spare height, so the empty state gets only what it asks for and a
    // request that is too small shows up as cut text.
    layout->addStretch(1);
    column->setGeometry(0, 0, 236, 300);
    showWindow();
    QWidget* help = empty->findChild<QWidget*>("empty_state_subtitle");
    ASSERT_NE(help, nullptr);
    EXPECT_GE(help->height(), help->heightForWidth(help->width())) << "the help is cut";
    EXPECT_LE(help->geometry().bottom(), empty->height() - 33) << "inside the padding";
}

TEST_F(DisplayTest, IndicatorTintsItsColourAndExplainsItselfInATooltip) {
    const QColor orange = Lumen::lightTheme().basic.orange;
    auto* badge = new LumenIndicator("Beta", "Still being built", orange, window.get());
    badge->move(40, 40);
    badge->resize(badge->sizeHint());
    showWindow();
    const QColor back = window->palette().color(QPalette::Window);
    const QColor fill = pixel(badge, {4, badge->height() / 2});
    // The badge's fill is one fifth its colour over four fifths background: a channel of 200 over
    // 250 gives 40 + 200 = 240. The text keeps the full colour.
    auto mix = [&](int a, int b) { return int(std::round(a * 0.2 + b * 0.8)); };
    EXPECT_TRUE(near(fill, QColor(mix(orange.red(), back.red()), mix(orange.green(), back.green()),
                                  mix(orange.blue(), back.blue())), 6));
    EXPECT_TRUE(near(inkIn(boxOf(badge).adjusted(10, 2, -10, -2), fill), orange));
    move(centreOf(badge));
    // The tooltip waits for the pointer to rest, so the clock is moved on by hand after the move.
    clock.advance(500ms);
    ASSERT_NE(badge->tooltip()->note(), nullptr);
    EXPECT_EQ(badge->tooltip()->note()->message(), "Still being built");
}

TEST_F(DisplayTest, CardShowsWhoEditedWhenAndOpensItsMenusBothWays) {
    int taps = 0;
    int duplicates = 0;
    auto* preview = new QWidget;
    auto* card = new LumenCard("Checkout", clock.now() - 5min, "Ann", [&] { ++taps; },
                               {.items = {LumenContextMenuItem::single("Duplicate", [&] { ++duplicates; })}}, preview,
                               window.get());
    card->setGeometry(20, 20, 260, 240);
    showWindow();
    // Activating the window may have focused a control, so the focus is dropped before the frame
    // colours are read.
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    EXPECT_EQ(card->editedText(), "Last edited 5 minutes ago by Ann");
    const LumenColors& c = Lumen::lightTheme();
    EXPECT_EQ(card->frameColor(), c.border.base);
    // The point 60 above the centre lies in the upper part of the 240 px card. The left and right
    // clicks on the card reuse it.
    move(centreOf(card) - QPoint(0, 60));
    EXPECT_EQ(card->frameColor(), c.border.medium);
    click(centreOf(card) - QPoint(0, 60));
    EXPECT_EQ(taps, 1);

    click(centreOf(card) - QPoint(0, 60), Qt::RightButton);
    ASSERT_TRUE(card->isOpen());
    EXPECT_EQ(card->menu()->width(), 160);
    click(card->menu()->entries()[0]);
    EXPECT_EQ(duplicates, 1);
    // The menu entry lies over the card, so its click must stop at the menu and leave the card's
    // count at 1.
    EXPECT_EQ(taps, 1) << "the menu's click reached nothing beneath";

    LumenPopupMenu* more = card->menuButton();
    click(more->trigger());
    ASSERT_TRUE(more->isOpen());
    EXPECT_EQ(taps, 1) << "the menu button's click is not the card's";
    EXPECT_EQ(boxOf(more->menu()).left(), boxOf(more).left()) << "bottomLeft";
}

TEST_F(DisplayTest, AddCardFramesItsLabelAndTaps) {
    int taps = 0;
    LumenAddCard* add = LumenCard::add([&] { ++taps; });
    // The factory is given no parent, so the card joins the window here, before it is shown and
    // placed.
    add->setParent(window.get());
    add->setGeometry(20, 20, 200, 160);
    showWindow();
    add->clearFocus();
    const LumenColors& c = Lumen::lightTheme();
    EXPECT_EQ(pixel(add, {6, 80}), c.surface);
    EXPECT_EQ(add->borderColor(), c.border.base);
    EXPECT_EQ(pixel(add, {0, 80}), c.border.base);
    move(centreOf(add));
    EXPECT_EQ(add->borderColor(), c.border.medium);
    click(add);
    EXPECT_EQ(taps, 1);
    // The pointer leaves the card, which ends at x 219, so that the strong border can be put down
    // to the focus alone.
    move({470, 350});
    add->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(add->borderColor(), c.border.strong) << "keyboard focus";
    key(Qt::Key_Return);
    EXPECT_EQ(taps, 2);
}

}  // namespace
