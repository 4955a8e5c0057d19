// The colour field, its picker menu, style list and new-style form, and the
// eye dropper, in a shown window on the fake clock.

#include "atrium/fields/color_field.hpp"
#include "atrium/fields/color_input.hpp"

#include "field_harness.hpp"

#include "keystone/values/unit.hpp"
#include "lumen/components/button.hpp"
#include "lumen/components/popup_menu.hpp"
#include "lumen/lumen.hpp"

#include <QCoro/QCoroTask>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPainter>

namespace fieldstest {
namespace {

using namespace atrium;
using keystone::Unit;

// Takes 0xAARRGGBB, alpha first: 0x80FF0000 is red at half opacity.
Unit colour(std::uint32_t argb) { return colorLiteral(argb); }
// Gives nullopt for a unit without a value unit, a value unit without a value, or a value without
// a colour, so comparing it with a number fails the check instead of dereferencing null.
std::optional<std::uint32_t> argbOf(const Unit& unit) {
    const auto* v = unit.valueUnit();
    if (!v || !v->value) return std::nullopt;
    const auto& c = v->value->as<keystone::ColorValue>().value;
    return c ? std::optional(c->toArgb32()) : std::nullopt;
}

// Light comes before dark. Both are plain integers, so swapped arguments would still compile.
keystone::ColorStyle style(std::string id, std::string name, std::uint32_t light, std::uint32_t dark) {
    return {std::move(id), std::move(name), std::nullopt, keystone::Color::fromArgb32(light),
            keystone::Color::fromArgb32(dark)};
}

// Adds to the base fixture what the picker tests share: a field wired to a recorder, opening its
// popup, and dragging on a widget inside it.
class ColorFieldTest : public FieldTest {
protected:
    // A field whose owner passes each report back, as the store does.
    ColorField* field(Unit value, Recorder<Unit>& rec) {
        auto* f = place(new ColorField(context, "Color", std::move(value), rec.sink()));
        // The recorder is still read after a test deletes its field, so the echo holds a QPointer,
        // which turns null with the field, rather than a raw pointer.
        QPointer<ColorField> at(f);
        rec.echo = [at](const Unit& u) { if (at) at->setValue(u); };
        return f;
    }
    // The ASSERT leaves only this function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to
    // stop before they use the picker of a popup that did not open.
    void open(ColorField* f) {
        click(f->button());
        ASSERT_TRUE(f->popup()->isOpen());
        QCoreApplication::processEvents();
    }
    // Points are in w's coordinates and may lie outside it. The first is the press, the others are
    // moves, and the release repeats the last; a single point is therefore a plain click. The list
    // must not be empty, because front() is read without a check.
    void drag(QWidget* w, const std::vector<QPoint>& points) {
        QCoreApplication::processEvents();
        // Events go to the window's handle, as real ones do, and Qt keeps sending moves to the
        // widget that took the press even beyond its edges. mapTo needs the window to be an
        // ancestor of w, which holds for the popup's content too.
        QTest::mousePress(handle(), Qt::LeftButton, {}, w->mapTo(window.get(), points.front()));
        for (std::size_t i = 1; i < points.size(); ++i) {
            // Steps of 50 ms stay below the 200 ms commit delay, so no commit falls due during a
            // drag. The release does not advance the clock, so on return no time has passed since
            // the last move.
            clock.advance(platform::Millis(50));
            QTest::mouseMove(handle(), w->mapTo(window.get(), points[i]));
        }
        QTest::mouseRelease(handle(), Qt::LeftButton, {}, w->mapTo(window.get(), points.back()));
    }
};

TEST_F(ColorFieldTest, AnAreaDragReportsLiveAndCommitsOnce200msAfterTheLastMove) {
    auto& rec = recorder<Unit>();
    auto* f = field(colour(0xFFFF0000), rec);
    ASSERT_NO_FATAL_FAILURE(showWindow());
    ASSERT_NO_FATAL_FAILURE(open(f));
    auto* area = f->picker()->controls()->area();
    const int w = area->width(), h = area->height();
    // Out past the corners the colour holds at the edges.
    drag(area, {{w / 2, h / 2}, {w / 3, h / 3}, {-40, -40}, {w + 40, -10}});
    // The press and each move report once, so index 2 is the drag to (-40, -40), held at the top
    // left corner. This check must be fatal, since that index is read below.
    ASSERT_GE(rec.reports.size(), 3u);
    EXPECT_EQ(rec.commits(), 0u);
    EXPECT_EQ(argbOf(rec.last().first), 0xFFFF0000u) << "top right is the pure hue";
    EXPECT_EQ(argbOf(rec.reports[2].first), 0xFFFFFFFFu) << "top left is white";
    // Stops one millisecond short of the delay, so the next step pins the commit to exactly 200 ms
    // after the last move.
    clock.advance(platform::Millis(199));
    EXPECT_EQ(rec.commits(), 0u);
    clock.advance(platform::Millis(1));
    ASSERT_EQ(rec.commits(), 1u);
    EXPECT_EQ(argbOf(rec.last().first), 0xFFFF0000u);
    // The delay runs once: a long idle time brings no second commit.
    clock.advance(platform::Millis(1000));
    EXPECT_EQ(rec.commits(), 1u);
}

TEST_F(ColorFieldTest, ClosingThePopupCommitsAPendingChangeAtOnce) {
    auto& rec = recorder<Unit>();
    auto* f = field(colour(0xFF00FF00), rec);
    ASSERT_NO_FATAL_FAILURE(showWindow());
    ASSERT_NO_FATAL_FAILURE(open(f));
    auto* area = f->picker()->controls()->area();
    // One point gives a press and release in the same place, and the release adds no report to
    // that of the press.
    drag(area, {{area->width() / 2, area->height() - 1}});
    ASSERT_EQ(rec.reports.size(), 1u);
    // The clock has not moved since the press, so the commit checked below can only come from the
    // closing.
    click(outside);  // a tap outside closes the popup
    QCoreApplication::processEvents();
    ASSERT_EQ(rec.commits(), 1u);
    EXPECT_EQ(rec.last().first, rec.reports.front().first);
    clock.advance(platform::Millis(500));
    EXPECT_EQ(rec.commits(), 1u) << "the timer went with the menu";
}

TEST_F(ColorFieldTest, TypedHexIsReadAndAnUnchangedEntryReportsNothing) {
    auto& rec = recorder<Unit>();
    // An alpha of 1/255 shows as 0%: leaving it must not make the colour transparent.
    auto* f = field(colour(0x01336699), rec);
    ASSERT_NO_FATAL_FAILURE(showWindow());
    ASSERT_NO_FATAL_FAILURE(open(f));
    auto* input = f->picker()->controls()->input();
    auto* alpha = input->entry(ColorInputField::alpha);
    auto* hex = input->entry(ColorInputField::hex);
    EXPECT_EQ(alpha->controller()->text(), QStringLiteral("0%"));
    // Covers the ways to leave an entry unchanged: Return in alpha, then focus going to hex, then
    // focus going back to alpha.
    click(alpha->lineEdit());
    key(Qt::Key_Return);
    click(hex->lineEdit());
    click(alpha->lineEdit());
    // Waits past the 200 ms delay, so a commit wrongly scheduled by one of those steps would show
    // up here.
    clock.advance(platform::Millis(300));
    EXPECT_TRUE(rec.reports.empty());

    f->setValue(colour(0xFF336699));
    EXPECT_EQ(alpha->controller()->text(), QStringLiteral("100%")) << "the open picker follows the owner";
    click(hex->lineEdit());
    hex->lineEdit()->selectAll();
    // Three digits without a hash are accepted and each is doubled: abc becomes AABBCC. The alpha
    // stays at the FF the field already had.
    type("abc");
    EXPECT_TRUE(rec.reports.empty()) << "typing reports nothing";
    key(Qt::Key_Return);
    ASSERT_EQ(rec.reports.size(), 1u);
    EXPECT_EQ(argbOf(rec.last().first), 0xFFAABBCCu);
    // A typed entry is first a live report, like a drag step, and its commit follows after the
    // same delay.
    EXPECT_FALSE(rec.last().second);
    clock.advance(platform::Millis(200));
    EXPECT_EQ(rec.commits(), 1u);
    EXPECT_EQ(hex->controller()->text(), QStringLiteral("#AABBCC")) << "refilled from the owner's colour";
}

TEST_F(ColorFieldTest, EachNotationShowsTheColourItWasLastGivenWhenChosen) {
    auto& rec = recorder<Unit>();
    auto* f = field(colour(0xFF336699), rec);
    ASSERT_NO_FATAL_FAILURE(showWindow());
    ASSERT_NO_FATAL_FAILURE(open(f));
    auto* input = f->picker()->controls()->input();
    // Joins the entries' texts with spaces, so one comparison covers a whole notation.
    auto texts = [&](std::initializer_list<ColorInputField::Entry> entries) {
        QStringList out;
        for (auto e : entries) out << input->entry(e)->controller()->text();
        return out.join(QLatin1Char(' '));
    };
    using E = ColorInputField;
    input->setNotation(E::Notation::rgb);
    // Hex 33, 66 and 99 are 51, 102 and 153 in decimal.
    EXPECT_EQ(texts({E::red, E::green, E::blue, E::alpha}), QStringLiteral("51 102 153 100%"));

    f->setValue(colour(0x80FF0000));
    // Alpha 0x80 is 128 of 255, or 50.2%, shown as 50%.
    EXPECT_EQ(texts({E::red, E::green, E::blue, E::alpha}), QStringLiteral("255 0 0 50%")) << "shown entries follow at once";
    input->setNotation(E::Notation::hsl);
    EXPECT_EQ(texts({E::hue, E::saturation, E::lightness}), QStringLiteral("0 100 50"));
    input->setNotation(E::Notation::hex);
    // The hex entry leaves out the alpha, so half-transparent red reads the same as opaque red.
    EXPECT_EQ(texts({E::hex}), QStringLiteral("#FF0000"));

    // A drag while the hex entry shows: the other notations catch up when chosen.
    auto* area = f->picker()->controls()->area();
    // Ends beyond the top left corner, where saturation is 0 and value is 1: white whatever the
    // hue.
    drag(area, {{area->width() / 2, area->height() / 2}, {-10, -10}});
    EXPECT_EQ(texts({E::hex}), QStringLiteral("#FFFFFF"));
    input->setNotation(E::Notation::rgb);
    EXPECT_EQ(texts({E::red, E::green, E::blue}), QStringLiteral("255 255 255"));
    clock.advance(platform::Millis(200));
    ASSERT_EQ(rec.commits(), 1u);
    // The alpha of 0x80 set before the drag is still there, as the area changes only saturation
    // and value.
    EXPECT_EQ(argbOf(rec.last().first), 0x80FFFFFFu) << "switching notations reports nothing of its own";
}

TEST_F(ColorFieldTest, TheAreaRepaintsForANewHueAndKeepsItsRoundedCornersUnderTheThumb) {
    auto& rec = recorder<Unit>();
    auto* f = field(colour(0xFFFF0000), rec);
    ASSERT_NO_FATAL_FAILURE(showWindow());
    ASSERT_NO_FATAL_FAILURE(open(f));
    auto* area = f->picker()->controls()->area();
    // Close to the top right, where the gradient is almost the pure hue. The loose limits of 200
    // and 40 below allow for the small falloff at 6 pixels in.
    const QPoint nearHue(area->width() - 6, 6);
    // grab() renders the widget anew on each call, so a gradient still held from the old hue would
    // show in the pixel.
    auto shot = [&] { return area->grab().toImage(); };
    const QColor red = shot().pixelColor(nearHue);
    EXPECT_GT(red.red(), 200);
    EXPECT_LT(red.green(), 40);

    f->setValue(colour(0xFF00FF00));
    const QColor green = shot().pixelColor(nearHue);
    EXPECT_GT(green.green(), 200) << "the gradient follows the hue";
    EXPECT_LT(green.red(), 40);

    // White puts the thumb on the top-left corner, which stays the surface's colour.
    const QColor surface = lumen::Lumen::colors(area).surface;
    f->setValue(colour(0xFFFFFFFF));
    EXPECT_EQ(shot().pixelColor(0, 0), surface) << "the thumb's shadow stops at the rounded corner";
}

TEST_F(ColorFieldTest, TheHueKeepsWhileTheValueIsZeroAndTheSliderEndsAt359) {
    auto& rec = recorder<Unit>();
    auto* f = field(colour(0xFF808080), rec);
    ASSERT_NO_FATAL_FAILURE(showWindow());
    ASSERT_NO_FATAL_FAILURE(open(f));
    auto* controls = f->picker()->controls();
    auto* hue = controls->hue();
    EXPECT_EQ(f->picker()->state()->hue, 0) << "a grey opens at hue 0";
    EXPECT_DOUBLE_EQ(hue->thumbCentre().x(), 5.5);
    drag(hue, {{hue->width() - 2, 7}, {hue->width() + 30, 7}});
    EXPECT_EQ(f->picker()->state()->hue, 359);
    // The thumb travels width - 9 pixels from 5.5, and hue is divided by 360, so 359 stops just
    // short of the end. At width 189 that is 180 * 359 / 360 + 5.5 = 185.
    EXPECT_DOUBLE_EQ(hue->thumbCentre().x(), (hue->width() - 9) * 359.0 / 360 + 5.5);
    auto* alpha = controls->alpha();
    // Alpha 1 reaches the full travel: (width - 9) + 5.5 = width - 3.5.
    EXPECT_DOUBLE_EQ(alpha->thumbCentre().x(), alpha->width() - 3.5);
    auto* area = controls->area();
    // Goes below the bottom edge, where value is 0, then up to the top. Black carries no hue, and
    // the owner echoes that black back through setValue, so the picker has to keep its own hue
    // rather than derive it from the colour.
    drag(area, {{area->width() / 2, area->height() - 2}, {area->width() / 2, area->height() + 20}, {area->width() / 2, 0}});
    const auto state = *f->picker()->state();
    EXPECT_EQ(state.hue, 359) << "black and back keep the hue";
    EXPECT_EQ(state.value, 1);
    EXPECT_EQ(state.alpha, 1);
}

TEST_F(ColorFieldTest, StylesAreSearchedAndATapBindsOnceAndCloses) {
    context->setColorStyles({style("color_a", "Light blue", 0xFFADD8E6, 0xFF00008B), style("color_b", "Red", 0xFFFF0000, 0xFF800000)});
    auto& rec = recorder<Unit>();
    auto* f = field(colour(0xFF000000), rec);
    ASSERT_NO_FATAL_FAILURE(showWindow());
    ASSERT_NO_FATAL_FAILURE(open(f));
    auto* list = f->picker()->styles();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->rows().size(), 2u);
    click(list->search()->lineEdit());
    // The search ignores case and matches inside the name, so this finds "Light blue".
    type("BLUE");
    ASSERT_EQ(list->rows().size(), 1u);
    EXPECT_EQ(list->rows()[0]->objectName(), QStringLiteral("Light blue"));
    click(list->rows()[0]);
    ASSERT_EQ(rec.reports.size(), 1u);
    // Binding a style is a commit straight away, with no live report before it and no delay.
    EXPECT_EQ(rec.last(), std::make_pair(colorStyleRef("color_a"), true));
    QCoreApplication::processEvents();
    EXPECT_FALSE(f->popup()->isOpen());
    EXPECT_EQ(f->button()->text(), QStringLiteral("Light blue"));
    // Past the commit delay, to show that no late second report follows the tap.
    clock.advance(platform::Millis(500));
    EXPECT_EQ(rec.reports.size(), 1u);

    // A style the layout lost reads "Unknown"; dark themes show the dark colour.
    context->setColorStyles({style("color_b", "Red", 0xFFFF0000, 0xFF800000)});
    EXPECT_EQ(f->button()->text(), QStringLiteral("Unknown"));
    f->setValue(colorStyleRef("color_b"));
    // The button changes to the style's dark colour without a new setValue.
    lumen::Theme::instance().setMode(lumen::ThemeMode::dark);
    EXPECT_EQ(f->button()->shownColor(), 0xFF800000u);
}

TEST_F(ColorFieldTest, TheAlphaEntryShowsAWholeHundredPercentInThePickerAndTheNewStyleMenu) {
    auto& rec = recorder<Unit>();
    auto* f = field(colour(0xFF112233), rec);
    ASSERT_NO_FATAL_FAILURE(showWindow());
    ASSERT_NO_FATAL_FAILURE(open(f));
    auto fits = [](lumen::LumenTextField* alpha) {
        // The 6 is the 2 on each side plus 2 for the cursor: a text 34 wide needs a line edit of
        // at least 40.
        const QFontMetricsF metrics(alpha->lineEdit()->font());
        // The line edit keeps 2 on each side of its text, and the cursor after it.
        return metrics.horizontalAdvance(alpha->controller()->text()) + 6 <= alpha->lineEdit()->width();
    };
    auto* pickerAlpha = f->picker()->controls()->input()->entry(ColorInputField::alpha);
    EXPECT_EQ(pickerAlpha->controller()->text(), "100%");
    EXPECT_TRUE(fits(pickerAlpha)) << pickerAlpha->lineEdit()->width();
    click(f->picker()->newStyleButton());
    QCoreApplication::processEvents();
    ASSERT_NE(f->newStyleMenu(), nullptr);
    auto* alpha = f->newStyleMenu()->controls()->input()->entry(ColorInputField::alpha);
    EXPECT_EQ(alpha->controller()->text(), "100%");
    EXPECT_TRUE(fits(alpha)) << alpha->lineEdit()->width();
}

TEST_F(ColorFieldTest, ANewStyleIsSavedTrimmedAndBoundOnlyOnceTheSaveWasTaken) {
    std::vector<keystone::ColorStyle> saved;
    bool accept = false;
    // Records the style before answering, so refused saves are counted too. The lambda refers to
    // this test's locals, which must outlive every save.
    context->saveColorStyle = [&](keystone::ColorStyle s) -> QCoro::Task<bool> {
        saved.push_back(s);
        co_return accept;
    };
    auto& rec = recorder<Unit>();
    auto* f = field(colour(0xFF112233), rec);
    ASSERT_NO_FATAL_FAILURE(showWindow());
    // Refuses first and accepts second on the same field, so a refused save is also shown not to
    // block a later one.
    for (bool accepted : {false, true}) {
        accept = accepted;
        ASSERT_NO_FATAL_FAILURE(open(f));
        click(f->picker()->newStyleButton());
        QCoreApplication::processEvents();
        auto* menu = f->newStyleMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->light().toArgb(), 0xFF112233u);
        EXPECT_TRUE(menu->name()->isEditing()) << "the name takes the focus";
        type("   ");
        EXPECT_FALSE(menu->createButton()->isEnabled());
        // The blanks typed before are still in the entry, so the name is "   Brand  " and both
        // ends need trimming.
        type("Brand  ");
        click(menu->createButton());
        QCoreApplication::processEvents();
        ASSERT_EQ(saved.size(), accepted ? 2u : 1u);
        EXPECT_EQ(saved.back().name, "Brand");
        EXPECT_TRUE(saved.back().id.starts_with("color_"));
        EXPECT_EQ(saved.back().light.toArgb32(), 0xFF112233u);
        if (!accepted) {
            EXPECT_TRUE(rec.reports.empty()) << "a refused save binds nothing";
            // The next round opens the popup from the button again, so it is closed first.
            click(outside);
            QCoreApplication::processEvents();
        }
    }
    ASSERT_EQ(rec.reports.size(), 1u);
    // The reference carries the id of the second, accepted style, not that of the refused one.
    EXPECT_EQ(rec.last(), std::make_pair(colorStyleRef(saved.back().id), true));
    EXPECT_FALSE(f->popup()->isOpen());
}

TEST_F(ColorFieldTest, AMemberWhoMayNotEditCannotOpenThePicker) {
    context->setCanEdit(false);
    auto& rec = recorder<Unit>();
    auto* f = field(colour(0xFF112233), rec);
    ASSERT_NO_FATAL_FAILURE(showWindow());
    // Clicks the button directly, since open() would fail the test when the popup stays closed.
    click(f->button());
    EXPECT_FALSE(f->popup()->isOpen());
    EXPECT_FALSE(f->button()->clearButton()->isVisible());
    EXPECT_EQ(f->button()->text(), QStringLiteral("#112233"));
    EXPECT_TRUE(rec.reports.empty());
}

// A widget that counts the clicks it gets.
class Target : public QWidget {
public:
    int clicks = 0;
    QColor fill;
    Target(QColor color) : fill(color) { setFixedSize(120, 60); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), fill); }
    // Counts releases, so a pick that consumed the press but let the release through would be
    // noticed.
    void mouseReleaseEvent(QMouseEvent*) override { ++clicks; }
};

TEST_F(ColorFieldTest, TheEyeDropperPicksThePixelUnderThePointerFromTheGrabbedContent) {
    auto& rec = recorder<Unit>();
    auto* target = place(new Target(QColor(0xFF, 0, 0)));
    auto* f = field(colour(0xFF0000FF), rec);
    // Installed on the window, where EyeDrop::of() finds it from the field inside.
    EyeDrop::install(window.get());
    window->resize(420, 900);  // the popup clear of the target
    ASSERT_NO_FATAL_FAILURE(showWindow());
    ASSERT_NO_FATAL_FAILURE(open(f));
    auto* dropper = f->picker()->controls()->eyeDropper();
    click(dropper);
    auto* drop = EyeDrop::of(f);
    ASSERT_NE(drop, nullptr);
    EXPECT_FALSE(drop->armed());
    // The dropper is not armed by the click itself, only once this time has passed on the clock.
    clock.advance(platform::Millis(50));
    ASSERT_TRUE(drop->armed());
    // What changes after the grab does not show in the samples.
    target->fill = Qt::green;
    target->update();
    // One pixel inside the target's left edge: the grid reaches 4 pixels either side.
    const QPoint edge(1, 30);
    QTest::mouseMove(handle(), target->mapTo(window.get(), edge));
    ASSERT_NE(drop->magnifier(), nullptr);
    EXPECT_TRUE(drop->magnifier()->isVisible());
    // Samples run row by row in a 9 by 9 grid: the centre is 4 * 9 + 4 = 40, and 36 starts the
    // same row. With the pointer at x = 1, that sample is at x = -3, left of the target.
    EXPECT_EQ(drop->samples()[40], 0xFFFF0000u) << "the centre sample is the pixel under the pointer";
    EXPECT_NE(drop->samples()[36], 0xFFFF0000u) << "four to the left lies outside the target";
    QTest::mouseClick(handle(), Qt::LeftButton, {}, target->mapTo(window.get(), edge));
    EXPECT_EQ(target->clicks, 0) << "the pick's press and release are consumed";
    EXPECT_TRUE(f->popup()->isOpen()) << "picking does not close the popup";
    EXPECT_FALSE(drop->armed());
    ASSERT_EQ(rec.reports.size(), 1u);
    EXPECT_EQ(argbOf(rec.last().first), 0xFFFF0000u);
    clock.advance(platform::Millis(200));
    EXPECT_EQ(rec.commits(), 1u);
    click(outside);  // closes the popup
    QTest::mouseClick(handle(), Qt::LeftButton, {}, target->mapTo(window.get(), edge));
    EXPECT_EQ(target->clicks, 1) << "after the pick, clicks reach the content again";
    // These are the live report of the pick and its commit; closing the popup and clicking the
    // target add none.
    EXPECT_EQ(rec.reports.size(), 2u);
}

TEST_F(ColorFieldTest, APickWhoseButtonWentIsDisarmedAndCallsNothing) {
    auto& rec = recorder<Unit>();
    auto* f = field(colour(0xFF0000FF), rec);
    EyeDrop::install(window.get());
    ASSERT_NO_FATAL_FAILURE(showWindow());
    ASSERT_NO_FATAL_FAILURE(open(f));
    click(f->picker()->controls()->eyeDropper());
    clock.advance(platform::Millis(50));
    auto* drop = EyeDrop::of(f);
    ASSERT_TRUE(drop->armed());
    // The drop belongs to the window's side, not to the field, so its pointer is still used after
    // this.
    delete f;
    // Carries out pending deleteLater calls, so that what the field left to them is gone before
    // the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(drop->armed());
    // A dropper still armed would take this click as a pick and report a colour.
    QTest::mouseClick(handle(), Qt::LeftButton, {}, {5, 5});
    EXPECT_TRUE(rec.reports.empty());
}

}  // namespace
}  // namespace fieldstest
