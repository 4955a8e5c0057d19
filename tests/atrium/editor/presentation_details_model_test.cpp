/*
 * Pins down the arithmetic of the canvas: fitting a frame into the window, zooming, switching
 * frames by breakpoint and centring a selection. The model holds one state with a transform from
 * page to canvas coordinates, a page size and the interface entries, and tells subscribers when it
 * changes. The expected numbers are worked out by hand, so a change to the fitting rules shows up
 * as a moved offset or scale.
 */
#include "atrium/editor/presentation_details_model.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using atrium::CursorType;
using atrium::PresentationDetailsModel;
using atrium::PresentationDetailsState;

// Of this window 859 × 732 is left for the canvas, so the panels take 581 across and 168 down.
const QSizeF kWindow(1440, 900);

TEST(PresentationDetailsModelTest, FitsTheFrameIntoTheWindowLikeTheWorkedValues) {
    struct Case {
        QSizeF content;
        double margin;
        double scale, x, y;
        const char* label;
    };
    // First row: the scale is 732 / (932 + 64) = 0.7349, and the frame is centred across with (859
    // − 430 × 0.7349) / 2 = 271.49. Third row, a wide frame: 859 / (1280 + 160) = 0.5965, centred
    // down with (732 − 832 × 0.5965) / 2 = 117.84.
    const Case cases[] = {
        {{430, 932}, 64, 0.7349, 271.49, 29.40, "74%"},  // zoom to fit, mobile
        {{430, 932}, 80, 0.7233, 273.99, 28.93, "73%"},  // the initial zoom
        {{1280, 832}, 64, 0.5965, 47.72, 117.84, "60%"},  // desktop is wide
        {{100, 100}, 80, 1, 80, 316, "100%"},              // square counts as wide; never enlarged
    };
    for (const auto& c : cases) {
        const QTransform t = atrium::fitTransform(c.content, kWindow, c.margin);
        PresentationDetailsState s;
        s.transform = t;
        EXPECT_NEAR(s.scale(), c.scale, 1e-4) << c.content.width();
        EXPECT_NEAR(t.dx(), c.x, 1e-2) << c.content.width();
        EXPECT_NEAR(t.dy(), c.y, 1e-2) << c.content.width();
        EXPECT_EQ(atrium::zoomLabel(s.scale()), c.label);
    }
    // A window narrower than the panels still leaves a positive scale.
    for (QSizeF tiny : {QSizeF(400, 600), QSizeF(0, 0), QSizeF(581, 168)}) {
        const QTransform t = atrium::fitTransform({430, 932}, tiny, 64);
        EXPECT_GT(t.m11(), 0) << tiny.width();
        EXPECT_TRUE(std::isfinite(t.dx()) && std::isfinite(t.dy()));
    }
}

TEST(PresentationDetailsModelTest, ZoomLabelsRoundUpWithoutFloatError) {
    // In doubles 0.07 × 100 comes out slightly above 7, and a bare round-up would show 8%. A real
    // fraction still goes up: 33.3 becomes 34%.
    const std::pair<double, const char*> cases[] = {
        {0.7349, "74%"}, {0.5, "50%"}, {0.07, "7%"}, {0.29, "29%"}, {1.0 / 3, "34%"}, {64, "6400%"}, {1, "100%"}};
    for (const auto& [scale, label] : cases) EXPECT_EQ(atrium::zoomLabel(scale), label) << scale;
}

TEST(PresentationDetailsModelTest, ZoomCommandsKeepTheCornerAndStayBounded) {
    PresentationDetailsModel model;
    EXPECT_EQ(model.state(), PresentationDetailsState{});
    EXPECT_EQ(model.state().scale(), 1);
    model.updateTransformation(QTransform(1, 0, 0, 1, 30, 40));
    // Each step doubles, so three make 8, while the offset of 30, 40 stays as it was.
    for (int i = 0; i < 3; ++i) model.zoomIn();
    EXPECT_EQ(model.state().scale(), 8);
    EXPECT_EQ(model.state().transform.dx(), 30);
    EXPECT_EQ(model.state().transform.dy(), 40);
    // Thirteen halvings from 8 give 8 / 8192 = 1/1024.
    for (int i = 0; i < 13; ++i) model.zoomOut();
    EXPECT_NEAR(model.state().scale(), 1.0 / 1024, 1e-12);  // below any gesture's minimum: not clamped there
    model.zoomTo100();
    EXPECT_EQ(model.state().transform, QTransform(1, 0, 0, 1, 30, 40));

    // Unbounded, this would approach 2 to the power of −200; the scale stops at kMinScale instead.
    for (int i = 0; i < 200; ++i) model.zoomOut();
    EXPECT_EQ(model.state().scale(), atrium::kMinScale);
    // Still a transformation that maps back: a canvas point finds its page point.
    const QPointF page(1e6, 2e6);
    EXPECT_EQ(model.state().toPage(model.state().transform.map(page)), page);
    for (int i = 0; i < 200; ++i) model.zoomIn();
    EXPECT_EQ(model.state().scale(), atrium::kMaxScale);
    EXPECT_EQ(model.state().transform.dx(), 30);
}

TEST(PresentationDetailsModelTest, BreakpointsSetTheirFrameAndOtherEntriesLeaveIt) {
    PresentationDetailsModel model;
    int changes = 0;
    auto sub = model.changes().subscribe([&](const PresentationDetailsState&) { ++changes; });
    model.updateUiState("breakpoint", "tablet");
    EXPECT_EQ(model.state().pageSize, QSizeF(1133, 744));
    // Setting the size directly changes the frame but leaves the breakpoint entry at "tablet".
    model.updatePageSize({1194, 834});
    EXPECT_EQ(model.state().uiState.at("breakpoint"), "tablet");
    // Any key other than "breakpoint" is merely stored.
    model.updateUiState("ele_pages", "2");
    model.updateUiState("breakpoint", "watch");  // unknown: stored, frame kept
    EXPECT_EQ(model.state().pageSize, QSizeF(1194, 834));
    EXPECT_EQ(model.state().uiState.at("ele_pages"), "2");
    model.updateUiState("breakpoint", "desktop");
    EXPECT_EQ(model.state().pageSize, QSizeF(1280, 832));
    const int before = changes;
    // The cursor already has this value, so the state stays equal.
    model.changeCursor(CursorType::cursor);  // the same state is not announced again
    EXPECT_EQ(changes, before);
}

TEST(PresentationDetailsModelTest, ZoomToSelectionCentresTheElementOrFitsTheFrame) {
    PresentationDetailsModel model;
    // With nothing selected the default 430 × 932 frame is fitted with the initial margin of 80.
    model.zoomToSelection(kWindow, std::nullopt);
    EXPECT_EQ(model.state().transform, atrium::fitTransform({430, 932}, kWindow, 80));

    // A 200 × 100 element at (50, 600) of the page: shown at 100%, its centre
    // in the middle of the 859 × 732 area.
    model.zoomToSelection(kWindow, QRectF(50, 600, 200, 100));
    // The centre is 50 + 200 / 2 = 150 and 600 + 100 / 2 = 650, and it has to land on 429.5, 366.
    const QPointF centre = model.state().transform.map(QPointF(150, 650));
    EXPECT_EQ(model.state().scale(), 1);
    EXPECT_NEAR(centre.x(), 859 / 2.0, 1e-9);
    EXPECT_NEAR(centre.y(), 732 / 2.0, 1e-9);

    // A large one is scaled down and still centred.
    model.zoomToSelection(kWindow, QRectF(10, 20, 400, 2000));
    EXPECT_LT(model.state().scale(), 1);
    const QPointF big = model.state().transform.map(QRectF(10, 20, 400, 2000).center());
    EXPECT_NEAR(big.x(), 859 / 2.0, 1e-9);
    EXPECT_NEAR(big.y(), 732 / 2.0, 1e-9);
}

}  // namespace
