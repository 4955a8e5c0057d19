/*
 * Checks slider, switch, checkbox, radio and text field nodes by value, geometry and painted
 * pixels, without a window. A test fills in a decoration, builds a node from it and lays it out
 * under box constraints. After that it reads rectangles and child offsets back, or paints the node
 * into an image and samples pixels. Layout comes first because the rectangles and the painting
 * depend on the size it settles. The rules for slider values and disabled switch colours are plain
 * functions and are also checked without a node.
 */
#include "keystone/preview/kinds/form_controls.hpp"
#include "keystone/preview/kinds/text_field_control.hpp"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace keystone::preview;
using keystone::TextFieldBorderType;

// The node must have been laid out before, and `size` should cover what it draws. The background
// is opaque white, so a sampled 0xFFFFFFFF can mean that the node painted nothing there.
QImage paint(const RenderNode& node, QSize size) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    node.paint(painter);
    return image;
}

// The value is held within the range, then rounded to a whole number of steps from the minimum.
// For 7 in 1..10 with step 4, (7 - 1) / 4 = 1.5 rounds up to 2, giving 1 + 2 * 4 = 9. For 9.9 in
// 0..10 with step 3, 3.3 rounds to 3, giving 9, so the maximum itself need not be reachable.
TEST(SliderValue, IsBroughtOntoTheRangeAndItsSteps) {
    struct Case {
        double value, min, max;
        std::optional<double> step;
        double expected;
    };
    const Case cases[] = {
        {15, 0, 10, 1, 10},       // above the range
        {-3, 0, 10, 1, 0},        // below it
        {3.4, 0, 10, 1, 3},       // onto the nearest step
        {3.6, 0, 10, 1, 4},       //
        {7, 1, 10, 4, 9},         // steps counted from the minimum
        {3.4, 0, 10, 0, 3.4},     // a step of 0 is continuous
        {3.4, 0, 10, -2, 3.4},    // and so is a negative one
        {3.4, 0, 10, {}, 3.4},    //
        {5, 10, 0, 1, 10},        // a minimum above the maximum pins the minimum
        {NAN, 2, 10, 1, 2},       // not a number: the minimum
        {9.9, 0, 10, 3, 9},       // the last step below the maximum
    };
    // The comparison allows a few units in the last place, since dividing by a step and
    // multiplying back can leave rounding error.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(sliderValue(c.value, c.min, c.max, c.step), c.expected)
            << c.value << " in " << c.min << ".." << c.max;
}

// The track is inset by half a thumb at both ends, so the thumb's centre can reach either end
// without the thumb leaving the box. At width 200 the track runs from 8 to 192; at the maximum the
// thumb is centred on 192 and its left edge is 192 - 8 = 184. The track's top is (16 - 8) / 2 = 4.
TEST(SliderNode, SpansItsWidthWithTheThumbAtTheValue) {
    SliderNode slider({}, 0, 10, 1, 15);
    EXPECT_EQ(slider.value(), 10);
    EXPECT_EQ(slider.layout(BoxConstraints::loose({200, 100})), QSizeF(200, 16));  // thumb 16 over a track 8 high
    EXPECT_EQ(slider.trackRect(), QRectF(8, 4, 184, 8));
    EXPECT_EQ(slider.thumbRect(), QRectF(184, 0, 16, 16));

    // Without a bounded width, its natural width; an inverted range draws the
    // thumb at the start.
    SliderNode inverted({}, 10, 0, 1, 5);
    EXPECT_EQ(inverted.layout(BoxConstraints{}).width(), SliderNode::kNaturalWidth);
    // The value is pinned to the minimum here, and the fraction has to come out as 0 although the
    // maximum lies below the minimum.
    EXPECT_EQ(inverted.fraction(), 0);
    EXPECT_EQ(inverted.thumbRect().left(), 0);
}

// The disabled colours and the off thumb colour stay unset, so tests can see which colour takes
// their place.
SwitchDecoration plainSwitch() {
    SwitchDecoration d;
    d.activeTrackColor = QColor(0xFF18181B);
    d.inactiveTrackColor = QColor(0xFFE4E4E7);
    d.activeThumbColor = QColor(0xFFFFFFFF);
    d.thumbMargin = 4;
    return d;
}

// `maxLines` comes before `minLines` in the parameters, the reverse of the order in the line-count
// table further down. An empty optional means that the limit is not given.
TextFieldContent content(QString text, std::optional<std::int64_t> maxLines = {}, bool obscure = false,
                         std::optional<std::int64_t> minLines = {}, std::optional<std::int64_t> maxLength = {}) {
    TextFieldContent c;
    c.text = std::move(text);
    c.obscure = obscure;
    c.minLines = minLines;
    c.maxLines = maxLines;
    c.maxLength = maxLength;
    return c;
}

// The thumb's square has the side of the box's height and sits at the right when on, at the left
// when off: 100 - 40 = 60 against 0.
TEST(SwitchNode, FillsItsBoxWithTheThumbAtTheEndOfItsValue) {
    const SwitchDecoration d = plainSwitch();
    SwitchNode on(SwitchMotion::still(disabledSwitchLook(d, true)));
    EXPECT_EQ(on.layout(BoxConstraints::loose({100, 40})), QSizeF(100, 40));
    EXPECT_EQ(on.thumbSquare(), QRectF(60, 0, 40, 40));
    SwitchNode off(SwitchMotion::still(disabledSwitchLook(d, false)));
    off.layout(BoxConstraints::loose({100, 40}));
    EXPECT_EQ(off.thumbSquare(), QRectF(0, 0, 40, 40));
    // Unbounded: its natural size.
    EXPECT_EQ(on.layout(BoxConstraints{}), SwitchNode::kNaturalSize);
    // A bounded width is filled while the unbounded height falls back to 32, so the two axes are
    // settled separately.
    EXPECT_EQ(on.layout(BoxConstraints{0, 80, 0, kUnbounded}), QSizeF(80, 32));

    // The layouts above left the node at another size, so it is laid out again to match the image.
    on.layout(BoxConstraints::tight({100, 40}));
    const QImage image = paint(on, {100, 40});
    EXPECT_EQ(image.pixel(30, 20), 0xFF18181B);  // the track
    EXPECT_EQ(image.pixel(80, 20), 0xFFFFFFFF);  // the thumb, inset by its margin
    // x = 62 is inside the thumb's square, which starts at 60, but the margin of 4 moves the drawn
    // thumb to 64, so the track still shows.
    EXPECT_EQ(image.pixel(62, 20), 0xFF18181B);
}

// For an off switch the thumb colour is looked up as disabled off, then off, then active. The test
// sets them from the last choice to the first, so each new colour must win over the one before.
TEST(SwitchLooks, TheDisabledLookFallsBackAsTheControlSays) {
    SwitchDecoration d = plainSwitch();
    d.disabledInactiveTrackColor = QColor(0xFF8B8B8D);
    // No disabled colour is set for the on track, so its ordinary active colour is used.
    EXPECT_EQ(disabledSwitchLook(d, true).track, QColor(0xFF18181B));
    EXPECT_EQ(disabledSwitchLook(d, false).track, QColor(0xFF8B8B8D));
    EXPECT_EQ(disabledSwitchLook(d, false).thumb, QColor(0xFFFFFFFF));  // no off colour: the active thumb
    d.inactiveThumbColor = QColor(0xFF00FF00);
    EXPECT_EQ(disabledSwitchLook(d, false).thumb, QColor(0xFF00FF00));
    d.disabledInactiveThumbColor = QColor(0xFF0000FF);
    EXPECT_EQ(disabledSwitchLook(d, false).thumb, QColor(0xFF0000FF));
}

TEST(CheckboxNode, PutsTheLabelBesideTheBoxAndTheHelperUnderIt) {
    CheckboxDecoration d;
    d.checkboxSize = 24;
    d.label = "Agree";
    d.currentLabelStyle = d.labelStyle;
    d.helper = "Required";
    CheckboxNode box(d, true);
    const QSizeF size = box.layout(BoxConstraints::loose({300, 300}));
    EXPECT_EQ(box.boxRect().size(), QSizeF(24, 24));
    const auto children = box.children();
    // The label and the helper are the children; the box itself is drawn by the node and is
    // reached through `boxRect()`.
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0]->offset().x(), 32);  // box and spacing 8
    // A lower bound, because a label taller than the box of 24 makes the row taller and pushes the
    // helper further down.
    EXPECT_GE(children[1]->offset().y(), 28);  // under the row and 4
    EXPECT_EQ(size.height(), children[1]->offset().y() + children[1]->size().height());

    // Checked: the box in the active colour with the check mark in its own.
    CheckboxDecoration plain;
    plain.checkboxSize = 24;
    plain.iconSize = 16;
    plain.currentActiveColor = QColor(0xFF0000FF);
    plain.iconColor = QColor(0xFFFFFF00);
    CheckboxNode checked(plain, true);
    checked.layout(BoxConstraints::loose({100, 100}));
    QImage image = paint(checked, {24, 24});
    // A centred icon of 16 in a box of 24 starts at 4, so (3, 3) shows the fill and not the mark.
    EXPECT_EQ(image.pixel(3, 3), 0xFF0000FF);
    int markPixels = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) markPixels += image.pixel(x, y) == 0xFFFFFF00;
    // Blended edge pixels do not match the exact colour, so the test asks for a modest number of
    // pure ones and not for a precise count.
    EXPECT_GT(markPixels, 10);
    // Unchecked: only an outline.
    CheckboxNode unchecked(plain, false);
    unchecked.layout(BoxConstraints::loose({100, 100}));
    image = paint(unchecked, {24, 24});
    // The centre keeps the white of the image, while the top row carries the outline in the active
    // colour.
    EXPECT_EQ(image.pixel(12, 12), 0xFFFFFFFF);
    EXPECT_EQ(image.pixel(12, 0), 0xFF0000FF);
}

TEST(RadioNode, StacksItsItemsAndMarksTheChosenOne) {
    RadioDecoration d;
    d.radioSize = 20;
    d.radioPadding = 4;
    d.activeColor = QColor(0xFF000000);
    // It differs from `activeColor`, so the pixel check below shows which of the two is used for
    // the chosen mark.
    d.currentActiveColor = QColor(0xFFFF0000);
    d.helper = "Pick one";
    RadioNode radio({{"a", "First"}, {"b", "Second"}}, d, QString("b"));
    radio.layout(BoxConstraints::loose({300, 300}));
    ASSERT_EQ(radio.marks().size(), 2u);
    EXPECT_EQ(radio.marks()[0].size(), QSizeF(20, 20));
    EXPECT_EQ(radio.marks()[0].left(), 4);
    EXPECT_GT(radio.marks()[1].top(), radio.marks()[0].bottom());
    const QImage image = paint(radio, {300, 300});
    const QPoint first = radio.marks()[0].center().toPoint(), second = radio.marks()[1].center().toPoint();
    // Both samples are taken at the centre of a mark, where an unchosen ring lets the background
    // through.
    EXPECT_EQ(image.pixel(first), 0xFFFFFFFF);   // not chosen: an empty ring
    EXPECT_EQ(image.pixel(second), 0xFFFF0000);  // chosen: the current active colour

    // Without items the helper text comes first.
    RadioNode empty({}, d, std::nullopt);
    empty.layout(BoxConstraints::loose({300, 300}));
    ASSERT_EQ(empty.children().size(), 1u);
    EXPECT_EQ(empty.children()[0]->offset(), QPointF(0, 0));
}

TEST(TextFieldNode, LinesFollowTheTextAndTheLimits) {
    TextFieldDecoration d;
    d.style.size = 16;
    TextFieldNode field(d, content("", 1));
    const QSizeF size = field.layout(BoxConstraints::loose({300, 500}));
    EXPECT_EQ(size.width(), 300);
    EXPECT_EQ(field.lines(), 1);
    // With no label, helper or counter, the height is the text lines plus the padding above and
    // below; what remains is one line, present even for empty text.
    const double line = size.height() - 2 * TextFieldNode::kPaddingY;
    EXPECT_GT(line, 10);

    struct Case {
        QString text;
        std::optional<std::int64_t> minLines, maxLines;
        bool obscure;
        int expected;
    };
    const QString lines3 = "a\nb\nc";
    const Case cases[] = {
        {lines3, {}, 1, false, 1},   // cut at one line
        {lines3, {}, {}, false, 3},  // no limit: grows with its text
        {"a", {}, 4, false, 4},      // without a minimum the maximum sets the height
        {"a", 2, 4, false, 2},       //
        {lines3, 5, 4, false, 4},    // a minimum above the maximum: the maximum
        {lines3, {}, 0, false, 1},   // a limit below 1 counts as 1
        {lines3, {}, -3, false, 1},  //
        {lines3, {}, {}, true, 1},   // obscured: one line
    };
    for (const Case& c : cases) {
        TextFieldNode node(d, content(c.text, c.maxLines, c.obscure, c.minLines));
        // The height bound is generous, so the line count comes from the text and its limits and
        // not from lack of room.
        node.layout(BoxConstraints::loose({300, 2000}));
        EXPECT_EQ(node.lines(), c.expected) << c.text.toStdString() << " " << c.minLines.value_or(-99) << " "
                                            << c.maxLines.value_or(-99);
    }

    // The text has 8 characters but 9 bytes in UTF-8, so this also shows that characters are
    // counted and not bytes.
    TextFieldNode secret(d, content("pässword", {}, true));
    EXPECT_EQ(secret.shownText(), QString(8, TextFieldNode::kObscuringCharacter));
}

TEST(TextFieldNode, TheLabelSitsInAGapOfTheOutlineAndTheCounterUnderTheBox) {
    TextFieldDecoration d;
    d.borderColor = QColor(0xFFFF0000);
    d.borderWidth = 2;
    d.label = "Name";
    d.helper = "As on your card";
    TextFieldNode field(d, content("Ada", 1, false, {}, 10));
    field.layout(BoxConstraints::loose({300, 500}));
    EXPECT_EQ(field.counterText(), "3/10");
    const QRectF label = field.labelRect();
    EXPECT_EQ(label.left(), TextFieldNode::kPaddingX);
    // The label is centred on the box's top edge, which is why the outline has to leave a gap
    // there.
    EXPECT_NEAR(label.center().y(), field.boxRect().top(), 0.5);
    EXPECT_GT(field.helperRect().top(), field.boxRect().bottom());
    EXPECT_NEAR(field.counterRect().right(), 300 - TextFieldNode::kPaddingX, 0.01);

    const QImage image = paint(field, {300, 200});
    // One pixel below the edge falls within the border's width of 2.
    const int top = int(field.boxRect().top()) + 1;
    EXPECT_EQ(image.pixel(150, top), 0xFFFF0000);                             // the top line
    // Two pixels left of the label no glyph is expected, so a missing red pixel there shows that
    // the gap is wider than the text.
    EXPECT_NE(image.pixel(int(label.left()) - 2, top), 0xFFFF0000);           // its gap
    EXPECT_EQ(image.pixel(150, int(field.boxRect().bottom()) - 1), 0xFFFF0000);  // the bottom line

    // A negative length limit shows no counter; none borders draw nothing.
    d.borderType = TextFieldBorderType::none;
    // Without a label no text straddles the top edge, and the sample at (150, 1) tests just the
    // absent border; the single "x" stays far to the left.
    d.label.reset();
    TextFieldNode bare(d, content("x", {}, false, {}, -1));
    bare.layout(BoxConstraints::loose({300, 500}));
    EXPECT_TRUE(bare.counterText().isEmpty());
    const QImage plain = paint(bare, {300, 200});
    EXPECT_EQ(plain.pixel(150, 1), 0xFFFFFFFF);
}

}  // namespace
