#include "atrium/editor/resize.hpp"

#include "keystone/layout/layout.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace {

using atrium::HandleAlign;
using atrium::ResizeSize;

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(ResizeTest, OnlyFixedLiteralSidesGetHandles) {
    keystone::Layout layout;
    keystone::ElementSize size = keystone::ElementSize::fromSides(100, kInf);
    EXPECT_EQ(atrium::toResizeSize(size, layout), (ResizeSize{100, kInf}));
    size.height = keystone::ElementLength::empty(std::nullopt);  // fits its content
    EXPECT_EQ(atrium::toResizeSize(size, layout), (ResizeSize{100, std::nullopt}));
    size.width.size = keystone::Unit::ofVariable("var_w");  // bound: no handles on that side
    EXPECT_EQ(atrium::toResizeSize(size, layout), (ResizeSize{}));

    const QRectF box(50, 50, 100, 100);
    auto aligns = [&](ResizeSize s) {
        std::vector<std::pair<HandleAlign, bool>> out;
        for (const auto& h : atrium::handlesFor(s, box)) out.emplace_back(h.align, h.dot);
        return out;
    };
    // Both sides: four corner dots and four edge strips without dots.
    EXPECT_EQ(aligns({100, 100}), (std::vector<std::pair<HandleAlign, bool>>{
                                      {HandleAlign::topLeft, true}, {HandleAlign::topRight, true},
                                      {HandleAlign::bottomLeft, true}, {HandleAlign::bottomRight, true},
                                      {HandleAlign::top, false}, {HandleAlign::bottom, false},
                                      {HandleAlign::left, false}, {HandleAlign::right, false}}));
    // Fixed width, filling height: the left and right strips, each with its dot.
    EXPECT_EQ(aligns({100, kInf}),
              (std::vector<std::pair<HandleAlign, bool>>{{HandleAlign::left, true}, {HandleAlign::right, true}}));
    EXPECT_TRUE(aligns({kInf, kInf}).empty());
    // Handles keep their screen size: 10 px centred on the corner.
    EXPECT_EQ(atrium::handlesFor({100, 100}, box).front().rect, QRectF(45, 45, 10, 10));
}

TEST(ResizeTest, ADragAddsTheWholeMovementToTheStartSize) {
    struct Case {
        ResizeSize start;
        HandleAlign handle;
        QPointF movement;
        ResizeSize expected;
    };
    const Case cases[] = {
        {{100, 100}, HandleAlign::right, {30, 7}, {130, 100}},          // the other axis stays
        {{100, 100}, HandleAlign::right, {0.4, 0}, {100, 100}},         // whole pixels only
        {{100, 100}, HandleAlign::right, {1.2, 0}, {101, 100}},         // movement is not lost across steps
        {{100, 100}, HandleAlign::left, {-20, 0}, {120, 100}},          // the left handle grows leftwards
        {{100, 100}, HandleAlign::left, {20, 0}, {80, 100}},            // and shrinks rightwards
        {{10, 100}, HandleAlign::right, {-15, 0}, {0, 100}},            // never below zero
        {{100, 100}, HandleAlign::topLeft, {10, -10}, {90, 110}},
        {{100, 100}, HandleAlign::bottomRight, {-0.5, 0.5}, {100, 101}}, // halves away from zero
        {{100, std::nullopt}, HandleAlign::bottomRight, {5, 5}, {105, std::nullopt}},
    };
    for (const auto& c : cases) {
        const ResizeSize got = atrium::dragSize(c.start, c.handle, c.movement);
        EXPECT_EQ(got, c.expected) << int(c.handle) << " " << c.movement.x() << "," << c.movement.y();
        if (got.width) {
            EXPECT_FALSE(std::signbit(*got.width));
        }
    }
}

}  // namespace
