/*
 * Moves a real pointer over controls on a fake clock and checks when the tooltip's note appears,
 * where it sits and how it is drawn. Tests put a control in the fixture's window, show the window,
 * move to the control's centre and advance the clock to the 500 ms delay before reading the note.
 * That order matters: showWindow() parks the pointer in the bottom right corner, so the later move
 * is a fresh entry into the control. Positions are compared in window coordinates through boxOf().
 */
#include "lumen/components/tooltip.hpp"
#include "lumen/lumen.hpp"
#include "plinth/tooltip.hpp"
#include "window_fixture.hpp"

#include <chrono>

namespace {

using namespace lumen;
using namespace std::chrono_literals;

class TooltipTest : public LumenWindowTest {
protected:
    // A control centred horizontally in the window.
    QWidget* control(const QString& message) {
        auto* w = new QWidget(window.get());
        // In the 480-pixel window this spans x 220 to 259 and y 100 to 123, which leaves room
        // below for the note.
        w->setGeometry(window->width() / 2 - 20, 100, 40, 24);
        tip = new LumenTooltip(message, w);
        return w;
    }
    LumenTooltip* tip = nullptr;
};

TEST_F(TooltipTest, AFramedNoteInTextSmallBelowTheControlAfterTheDelay) {
    QWidget* w = control(QStringLiteral("Copy the id"));
    showWindow();
    move(centreOf(w));
    // One millisecond short of the delay there is no note yet; the next step reaches exactly 500
    // ms, so the pair pins the threshold from both sides.
    clock.advance(499ms);
    EXPECT_EQ(tip->note(), nullptr);
    clock.advance(1ms);
    LumenTooltipNote* note = tip->note();
    ASSERT_NE(note, nullptr);
    ASSERT_TRUE(note->isVisible());

    const QRect box = boxOf(note);
    // QRect::bottom() is the last row inside the box, so the + 1 steps past it: 123 + 1 + 8 puts
    // the note's top at 132.
    EXPECT_EQ(box.top(), boxOf(w).bottom() + 1 + 8) << "8 below the control";
    EXPECT_NEAR(box.center().x(), boxOf(w).center().x(), 1);
    const QFontMetricsF m(Lumen::text(note).textSmall.font);
    EXPECT_EQ(box.height(), int(std::ceil(m.height())) + 16) << "padding 8";

    const LumenColors& c = Lumen::lightTheme();
    const QImage image = grab();
    // Three pixels in is past the 1-pixel border and short of the text, which starts 8 pixels in,
    // so this samples bare background.
    EXPECT_EQ(image.pixelColor(box.left() + 3, box.top() + 3), c.surface);
    EXPECT_TRUE(near(image.pixelColor(box.left(), box.center().y()), c.border.base, 12)) << "1-pixel border";
    EXPECT_TRUE(near(strongestInk(image, c.surface, box.adjusted(8, 8, -8, -8)), c.text.primary));

    move({2, 2});
    EXPECT_EQ(tip->note(), nullptr);
}

TEST_F(TooltipTest, AlignmentAndSizePlaceAndDressTheNote) {
    struct Case {
        plinth::MenuAlign align;
        WidgetSize size;
    };
    const Case cases[] = {
        {plinth::MenuAlign::topCenter, WidgetSize::medium},
        {plinth::MenuAlign::rightCenter, WidgetSize::small},
        {plinth::MenuAlign::bottomLeft, WidgetSize::large},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(plinth::toString(k.align).toStdString());
        // Replacing the window deletes the previous one and its control. The clock runs on between
        // cases, so the 500 ms count from the move.
        window = std::make_unique<QWidget>();
        window->resize(480, 360);
        auto* w = new QWidget(window.get());
        w->setGeometry(200, 150, 40, 24);
        auto* t = new LumenTooltip(QStringLiteral("Hint"), w, k.align, k.size);
        showWindow();
        move(centreOf(w));
        clock.advance(500ms);
        ASSERT_NE(t->note(), nullptr);
        const QRect box = boxOf(t->note()), control = boxOf(w);
        const QMarginsF pad = padding(k.size);
        const TextStyle style = textStyle(k.size, t->note());
        EXPECT_EQ(box.height(), int(std::ceil(QFontMetricsF(style.font).height() + pad.top() + pad.bottom())));
        EXPECT_EQ(t->note()->widgetSize(), k.size);
        if (k.align == plinth::MenuAlign::topCenter) {
            // With the control's top at 150, the note's last row is 141 and rows 142 to 149 form
            // the gap.
            EXPECT_EQ(box.bottom() + 1, control.top() - 8);
        }
        if (k.align == plinth::MenuAlign::rightCenter) {
            EXPECT_EQ(box.left(), control.right() + 1 + 8);
        }
        if (k.align == plinth::MenuAlign::bottomLeft) {
            EXPECT_EQ(box.left(), control.left());
            EXPECT_EQ(box.top(), control.bottom() + 1 + 8);
        }
        move({2, 2});
    }
}

TEST_F(TooltipTest, ALongMessageWrapsWithinTheRoomOfTheWindow) {
    QString message;
    for (int i = 0; i < 30; ++i) message += QStringLiteral("word ");
    QWidget* w = control(message);
    showWindow();
    move(centreOf(w));
    clock.advance(500ms);
    ASSERT_NE(tip->note(), nullptr);
    const QRect box = boxOf(tip->note());
    const int W = window->width();
    // For the 480-pixel window the widest note allowed is 480 - 16 - 8 = 456 pixels.
    EXPECT_LE(box.width(), W - 2 * 8 - 8);
    EXPECT_GE(box.left(), 0);
    EXPECT_LE(box.right(), W - 1);
    EXPECT_GT(box.height(), 3 * 18) << "wrapped over several lines";
}

TEST_F(TooltipTest, MessagesAreShownAsPlainText) {
    QWidget* w = control(QStringLiteral("<b>bold</b>"));
    showWindow();
    move(centreOf(w));
    clock.advance(500ms);
    ASSERT_NE(tip->note(), nullptr);
    const QFontMetricsF m(Lumen::text(w).textSmall.font);
    // Applied as markup, the message would be only as wide as the word inside the tags; 16 is the
    // padding of both sides.
    EXPECT_GE(tip->note()->width(), int(m.horizontalAdvance(QStringLiteral("<b>bold</b>"))) + 16)
        << "the tags are shown, not applied";
}

}  // namespace
