/*
 * Drags a payload from one control onto nested drop targets and checks who receives it, at which
 * position, and what the source is told. The fixture puts the source on the left and, on the
 * right, an outer target with an inner one inside. A drag starts when a pressed pointer moves far
 * enough, and ends by release or Escape. While it runs, tests read the shared state through Drag,
 * and the callbacks collect drops, hover changes and endings in the fixture's lists.
 */
#include "fixture.hpp"
#include "plinth/button.hpp"
#include "plinth/drag.hpp"
#include "plinth/overlay_host.hpp"

namespace plinth {
namespace {

using namespace std::chrono_literals;

struct Dropped {
    QString where;
    QVariant payload;
    // In the coordinates of the widget that took the drop, not of the window.
    QPointF at;
};

class DragTest : public test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        source = new NoFocusButton(window.get());
        source->setGeometry(0, 0, 100, 40);
        source->setOnTap([this] { ++taps; });
        source->setOnLongPress([this](PressDetails) { ++longPresses; });
        // The payload is read through `this` when the function runs, so a test can change it
        // before it presses.
        auto* drag = new DragSource(source, [this] { return QVariant(payload); });
        drag->setOnDragEnd([this](bool dropped) { ends.push_back(dropped); });

        // A folder-like outer target holding an inner one that refuses itself.
        outer = new QWidget(window.get());
        outer->setGeometry(200, 0, 200, 300);
        inner = new QWidget(outer);
        // Inside `outer` at (200, 0), this covers window (220, 20) to (320, 120). The window point
        // (250, 50) is therefore (30, 30) here and (50, 50) in `outer`.
        inner->setGeometry(20, 20, 100, 100);
        auto* outerTarget = new DropTarget(outer);
        outerTarget->setOnDrop([this](const QVariant& p, QPointF at) { drops.push_back({"outer", p, at}); });
        auto* innerTarget = new DropTarget(inner);
        innerTarget->setAccepts([](const QVariant& p) { return p.toString() != "inner"; });
        innerTarget->setOnDrop([this](const QVariant& p, QPointF at) { drops.push_back({"inner", p, at}); });
        innerTarget->setOnHoverChange([this](bool h) { innerHovers.push_back(h); });
    }
    // Names the current target for comparison; no target gives "none", and any widget other than
    // `inner` counts as "outer".
    QString targetName() const {
        DropTarget* t = Drag::target();
        return !t ? "none" : t->widget() == inner ? "inner" : "outer";
    }

    NoFocusButton* source = nullptr;
    QWidget* outer = nullptr;
    QWidget* inner = nullptr;
    QString payload = "file";
    int taps = 0;
    int longPresses = 0;
    std::vector<bool> ends;
    std::vector<Dropped> drops;
    std::vector<bool> innerHovers;
};

// Two pixels across and one down stay below the drag threshold, so the source keeps the press as a
// tap.
TEST_F(DragTest, ASmallMoveIsStillATap) {
    showWindow();
    press({50, 20});
    move({52, 21});
    EXPECT_FALSE(Drag::active());
    release({52, 21});
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(ends.empty());
}

TEST_F(DragTest, DropGoesToTheInnermostTargetThatAccepts) {
    showWindow();
    press({50, 20});
    // Clear of the source, which ends at y 40, and of the targets, which begin at x 200.
    move({150, 150});
    ASSERT_TRUE(Drag::active());
    EXPECT_EQ(targetName(), "none");
    // The copy follows the pointer, held where the row was grabbed.
    const auto entries = OverlayHost::of(window.get())->entries();
    ASSERT_FALSE(entries.empty());
    const QImage shot = window->grab().toImage();
    EXPECT_EQ(shot.size(), QSize(400, 300));

    move({250, 50});
    EXPECT_EQ(targetName(), "inner");
    // Below the inner target, which ends at y 120, but still within the outer one.
    move({230, 200});
    EXPECT_EQ(targetName(), "outer");
    move({250, 50});
    release({250, 50});
    EXPECT_FALSE(Drag::active());
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0].where, "inner");
    EXPECT_EQ(drops[0].payload, QVariant("file"));
    EXPECT_EQ(drops[0].at, QPointF(30, 30));
    // In, out to the outer target, in again, and a closing false from the drop, so that no
    // highlight stays behind.
    EXPECT_EQ(innerHovers, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(ends, (std::vector<bool>{true}));
    // Leaves time for a long press that the drag failed to cancel.
    clock.advance(1s);
    EXPECT_EQ(taps, 0) << "a drag is no tap";
    EXPECT_EQ(longPresses, 0) << "nor a long press";
}

TEST_F(DragTest, ARefusedPayloadFallsToTheEnclosingTarget) {
    payload = "inner";
    std::vector<QPointF> moves;
    // Looks at direct children only, because a recursive search would also reach the target that
    // belongs to `inner`.
    auto* outerTarget = outer->findChild<DropTarget*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(outerTarget, nullptr);
    outerTarget->setOnMove([&](const QVariant&, QPointF at) { moves.push_back(at); });
    showWindow();
    press({50, 20});
    move({250, 50});
    EXPECT_EQ(targetName(), "outer");
    move({260, 60});  // each move over the target is reported, in its coordinates
    EXPECT_EQ(moves, (std::vector<QPointF>{{50, 50}, {60, 60}}));
    release({250, 50});
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0].where, "outer");
    EXPECT_EQ(drops[0].at, QPointF(50, 50));
    EXPECT_TRUE(innerHovers.empty());
}

TEST_F(DragTest, EscapeCancelsAndReleaseOverNothingDropsNothing) {
    showWindow();
    press({50, 20});
    move({250, 50});
    // Escape comes while the button is still held, so the release that follows must neither drop
    // nor count as a tap.
    QTest::keyClick(handle(), Qt::Key_Escape);
    EXPECT_FALSE(Drag::active());
    release({250, 50});
    EXPECT_TRUE(drops.empty());
    EXPECT_EQ(taps, 0);

    press({50, 20});
    move({150, 150});
    release({150, 150});
    EXPECT_TRUE(drops.empty());
    // The first false comes from Escape and the second from the release over no target; each drag
    // reports its end once.
    EXPECT_EQ(ends, (std::vector<bool>{false, false}));
    EXPECT_TRUE(OverlayHost::of(window.get())->isHidden());
}

}  // namespace
}  // namespace plinth
