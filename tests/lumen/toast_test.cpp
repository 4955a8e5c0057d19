/*
 * Follows toasts from a message queue to the screen. The queue is bound to a toast presenter in
 * the window, which shows a note for each message in a column at the bottom centre. Lifetimes run
 * on a fake clock, so a test advances it instead of waiting and can read the notes, their geometry
 * and their pixels straight away. Closing works in both directions: a message that expires or is
 * removed takes its note with it, and a click on a note removes its message.
 */
#include "lumen/components/toast.hpp"
#include "lumen/loading.hpp"
#include "lumen/lumen.hpp"
#include "lumen_fixture.hpp"
#include "plinth/overlay_host.hpp"

#include <QPushButton>

#include <chrono>
#include <memory>

namespace {

using namespace lumen;
using namespace std::chrono_literals;

// A shown, active window whose content carries the toasts of a queue on the fake clock.
class ToastTest : public LumenTest {
protected:
    void SetUp() override {
        LumenTest::SetUp();
        window = std::make_unique<QWidget>();
        window->resize(480, 320);
        toast = new LumenToast(window.get());
        toast->bind(queue);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    // The window takes the bound toast with it, while the queue and the clock live on as members
    // until the fixture itself is destroyed.
    void TearDown() override {
        window.reset();
        LumenTest::TearDown();
    }
    // Geometry of each note in window coordinates, top first.
    std::vector<QRect> boxes() const {
        std::vector<QRect> out;
        for (LumenToastNote* n : toast->notes()) out.push_back(QRect(n->mapTo(window.get(), QPoint()), n->size()));
        return out;
    }
    QColor pixel(QPoint at) { return window->grab().toImage().pixelColor(at); }

    // Members are built in the order they are declared, so the clock must stand before the queue
    // that takes it.
    sprig::FakeClock clock;
    keystone::Toasts queue{clock};
    std::unique_ptr<QWidget> window;
    LumenToast* toast = nullptr;
};

TEST_F(ToastTest, StackAtTheBottomCentreNewestLowestAndCloseOnTheClock) {
    queue.addMessage("Project saved", ToastType::success, 5s);
    queue.addMessage("Could not rename the layout", ToastType::error, 5s);
    auto b = boxes();
    ASSERT_EQ(b.size(), 2u);
    // QRect's bottom() is the last row inside the rect, hence the 1 before the gap of 8: a note
    // ending at row 51 has the next one start at row 60.
    EXPECT_EQ(b[1].top(), b[0].bottom() + 1 + 8) << "8 apart, the later one lower";
    // The window is 320 high, so its last row is 319 and the lowest note ends at row 307.
    EXPECT_EQ(b[1].bottom(), window->height() - 1 - 12) << "12 from the bottom edge";
    for (const QRect& r : b) EXPECT_NEAR(r.center().x(), window->width() / 2, 1) << "centred";
    EXPECT_EQ(b[0].height(), QFontMetrics(Lumen::text(window.get()).textSmall.font).height() + 24);

    const LumenColors& c = Lumen::lightTheme();
    // Three px below the top edge at half the width lies in the padding above the text, so the
    // bare fill is read.
    EXPECT_EQ(pixel(b[0].topLeft() + QPoint(b[0].width() / 2, 3)), c.basic.green);
    EXPECT_EQ(pixel(b[1].topLeft() + QPoint(b[1].width() / 2, 3)), c.basic.red);
    // The note carries its message's id as object name, which ties the widget to its entry in the
    // queue.
    EXPECT_EQ(toast->notes()[0]->objectName().toStdString(), queue.messages()->at(0).id);

    // The two steps make 5 s exactly, so closing a millisecond early or late would fail.
    clock.advance(4999ms);
    EXPECT_EQ(toast->notes().size(), 2u);
    clock.advance(1ms);
    EXPECT_TRUE(toast->notes().empty());
    EXPECT_FALSE(toast->column()->isVisible()) << "nothing left covers the window";
}

TEST_F(ToastTest, LoadingToastLivesTwentySecondsAndShowsItsSpinner) {
    // No duration is given here, so the lifetime comes from the type: still there after 19 s, gone
    // at 20 s.
    queue.addMessage("Renaming layout", ToastType::loading);
    ASSERT_EQ(toast->notes().size(), 1u);
    LumenToastNote* note = toast->notes()[0];
    LumenSpinner* spinner = note->findChild<LumenSpinner*>("toast_loading_indicator");
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(spinner->size(), QSize(16, 16));
    EXPECT_EQ(spinner->color(), Lumen::lightTheme().text.onPrimary);
    EXPECT_EQ(pixel(note->mapTo(window.get(), QPoint(4, 4))), Lumen::lightTheme().primary.base);
    clock.advance(19s);
    EXPECT_EQ(toast->notes().size(), 1u);
    clock.advance(1s);
    EXPECT_TRUE(toast->notes().empty());
}

TEST_F(ToastTest, RemovingTheFirstMovesTheOthersUpKeepingTheirWidgets) {
    const auto first = queue.addMessage("One", ToastType::info);
    queue.addMessage("Two", ToastType::warning);
    queue.addMessage("Three", ToastType::success);
    // The widget pointers and boxes are kept from before the removal, to tell notes that were
    // moved from notes that were made again.
    const auto before = toast->notes();
    const auto oldBoxes = boxes();
    queue.removeMessage(first.id);
    const auto after = toast->notes();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0], before[1]) << "the same toast, so its entrance is not replayed";
    EXPECT_EQ(after[1], before[2]);
    EXPECT_EQ(boxes()[1].bottom(), oldBoxes[2].bottom()) << "the newest stays at the bottom";
    EXPECT_EQ(after[0]->entrance(), 1.0);
}

TEST_F(ToastTest, TappingAToastClosesItAndTheWindowAroundStaysUsable) {
    int clicks = 0;
    auto* below = new QPushButton("Below", window.get());
    below->setGeometry(0, 0, 120, 40);
    below->show();
    QObject::connect(below, &QPushButton::clicked, [&] { ++clicks; });
    queue.addMessage("Copied", ToastType::info, 5s);
    queue.addMessage("Saved", ToastType::success, 5s);
    // The point is the centre of the button in the top left corner. The click goes through the
    // native window, so a column stretched over the whole window would catch it.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, QPoint(60, 20));
    EXPECT_EQ(clicks, 1) << "the toast column covers only the toasts";

    // The first box is the highest and oldest note, "Copied", so "Saved" must be the message that
    // remains.
    const QRect top = boxes()[0];
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, top.center());
    ASSERT_EQ(queue.messages()->size(), 1u);
    EXPECT_EQ(queue.messages()->at(0).message, "Saved");
    EXPECT_EQ(toast->notes().size(), 1u);
    clock.advance(5s);  // the closed toast's timer changes nothing more
    EXPECT_TRUE(queue.messages()->empty());
}

TEST_F(ToastTest, ColoursFollowTypeAndTheme) {
    queue.addMessage("Invitation sent", ToastType::info);
    queue.addMessage("Upload failed", ToastType::error);
    // The mode changes while both notes are up, so they have to take on the new colours in place.
    Theme::instance().setMode(ThemeMode::dark);
    const auto notes = toast->notes();
    EXPECT_EQ(notes[0]->fillColor(), QColor(0xFF111111));
    EXPECT_EQ(notes[0]->textColor(), QColor(0xFFEDEDED));
    EXPECT_EQ(notes[1]->fillColor(), Lumen::darkTheme().basic.red);
    EXPECT_EQ(notes[1]->textColor(), QColor(Qt::white));
    const QRect b = boxes()[0];
    EXPECT_EQ(pixel(b.topLeft() + QPoint(b.width() / 2, 3)), QColor(0xFF111111));
    const QImage image = window->grab().toImage();
    // The inset leaves the note's padding and rounded corners out, so the strongest ink found is
    // that of the text.
    EXPECT_LE(distance(strongestInk(image, QColor(0xFF111111), b.adjusted(16, 12, -16, -12)), QColor(0xFFEDEDED)), 40);
}

TEST_F(ToastTest, TheToastsGoWithTheirContent) {
    // A QPointer turns null when its object is destroyed, so it can still be asked after the
    // delete.
    QPointer<QWidget> column = toast->column();
    auto* content = new QWidget(window.get());
    auto* own = new LumenToast(content);
    own->setMessages({{.id = "a", .message = "Hello", .type = ToastType::info}});
    QPointer<QWidget> ownColumn = own->column();
    ASSERT_TRUE(ownColumn);
    // Only the toast inside the deleted content loses its column; the fixture's toast sits on the
    // window and keeps its own.
    delete content;
    EXPECT_TRUE(ownColumn.isNull());
    EXPECT_FALSE(column.isNull());
}

}  // namespace
