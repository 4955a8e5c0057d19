/*
 * Checks the value records that describe an element's box and its animation: how they are made,
 * what their predicates say, how they read and write JSON, and which plain numbers they give for a
 * preview. Sides and lengths are units that hold a literal, a literal without a value, or a
 * variable binding, and many cases exist to keep these three apart. JSON cases read a record back
 * from its own output or from altered JSON. The conversions take a layout and a scope, since a
 * bound unit has no number until its variable is looked up there.
 */
#include "element_checks.hpp"

#include "keystone/elements/animated.hpp"
#include "keystone/elements/geometry.hpp"
#include "keystone/elements/stack.hpp"
#include "keystone/layout/layout.hpp"

#include <gtest/gtest.h>

#include <limits>

using namespace keystone;
using sprig::Json;

namespace {

using fwtest::errorOf;
using fwtest::keysOf;

// Makes a unit bound to a variable by sending JSON through the normal reader. The variable need
// not exist: nothing is looked up until a conversion is given a scope.
Unit var(const std::string& id) { return units::readDouble(Json{{"u", {{"runtimeType", "variable"}, {"variableId", id}}}}, "u"); }

}  // namespace

// No number means fit the content and infinity means fill; in both cases the stored size has no
// value. Any other number tried here is a fixed size, and 0 counts as a number, not as absent.
TEST(ElementGeometry, LengthFactoryPicksTheModeFromTheNumber) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(ElementLength::empty(std::nullopt), (ElementLength{units::doubleValue(std::nullopt), SizingMode::fitContent}));
    EXPECT_EQ(ElementLength::empty(inf), (ElementLength{units::doubleValue(std::nullopt), SizingMode::fill}));
    EXPECT_EQ(ElementLength::empty(0.0), (ElementLength{units::doubleValue(0.0), SizingMode::fixed}));
    EXPECT_EQ(ElementLength::empty(120.0), (ElementLength{units::doubleValue(120.0), SizingMode::fixed}));
}

TEST(ElementGeometry, UpdateSizeChangesOnlyTheGivenSide) {
    const ElementSize size = ElementSize::fromSides(100.0, 50.0);
    // std::nullopt here means "leave this side alone", unlike in ElementLength::empty(), where it
    // chooses fitContent. Infinity still switches the width to fill and drops the old 100.
    const ElementSize wider = size.updateSize(std::numeric_limits<double>::infinity(), std::nullopt);
    EXPECT_EQ(wider.width.mode, SizingMode::fill);
    EXPECT_FALSE(units::holdsValue(wider.width.size));
    EXPECT_EQ(wider.height, size.height);
    EXPECT_EQ(wider.minWidth, size.minWidth);
    EXPECT_EQ(wider.maxHeight, size.maxHeight);
}

TEST(ElementGeometry, PaddingPredicates) {
    const Unit zero = units::doubleValue(0.0);
    const Unit eight = units::doubleValue(8.0);
    // The first argument is for top and bottom, the second for left and right. Four literal zeros
    // are the case in which the padding does not show.
    const ElementPadding none = ElementPadding::symmetric(zero, zero);
    EXPECT_TRUE(none.isSame());
    EXPECT_FALSE(none.show());

    const ElementPadding vertical = ElementPadding::symmetric(eight, zero);
    EXPECT_TRUE(vertical.isSymmetric());
    EXPECT_FALSE(vertical.isSame());
    EXPECT_TRUE(vertical.show());

    // A literal without a value is not a literal 0.
    const Unit empty = units::doubleValue(std::nullopt);
    EXPECT_TRUE(ElementPadding::symmetric(empty, empty).show());

    // The variable's value is not known at this point, so a bound side differs from a literal 0
    // and makes the padding show.
    ElementPadding bound = none;
    bound.left = var("var_a");
    EXPECT_FALSE(bound.isSame());
    EXPECT_TRUE(bound.show());
}

// The rule differs from the one for padding: a literal 0 is a real position and shows, while a
// binding alone does not.
TEST(ElementGeometry, PositionShowsOnlyForALiteralWithAValue) {
    EXPECT_FALSE(ElementPosition::empty().show());
    ElementPosition bound = ElementPosition::empty();
    bound.top = var("var_a");
    EXPECT_FALSE(bound.show());
    ElementPosition zero = ElementPosition::empty();
    zero.right = units::doubleValue(0.0);
    EXPECT_TRUE(zero.show());
}

// Equality after a round trip would not notice a changed key order, so the order of the written
// keys is checked separately.
TEST(ElementGeometry, RecordsRoundTripWithKeyOrder) {
    const ElementSize size = ElementSize::fromSides(100.0, std::nullopt);
    EXPECT_EQ(ElementSize::fromJson(size.toJson()), size);
    EXPECT_EQ(keysOf(size.toJson()), (std::vector<std::string>{"width", "height", "minWidth", "minHeight", "maxWidth", "maxHeight"}));

    // Mixes plain literals, a binding and a literal without a value, so each form of unit passes
    // through the writer and the reader.
    const ElementPosition position{units::doubleValue(1.0), units::doubleValue(2.0), var("var_b"),
                                   units::doubleValue(std::nullopt)};
    EXPECT_EQ(keysOf(position.toJson()), (std::vector<std::string>{"top", "left", "bottom", "right"}));
    EXPECT_EQ(ElementPosition::fromJson(position.toJson()), position);

    const ElementRadius radius = ElementRadius::same(units::doubleValue(4.0));
    EXPECT_EQ(ElementRadius::fromJson(radius.toJson()), radius);
    const ElementStack stack = ElementStack::empty();
    EXPECT_EQ(ElementStack::fromJson(stack.toJson()), stack);
}

// A null and a missing key read the same, but writing is uniform: an absent part is always written
// as null, so JSON that lacked "origin" gets the key back.
TEST(ElementGeometry, TransformOptionalPartsReadNullOrMissingAsAbsent) {
    Json j = ElementTransform::empty().toJson();
    j["scale"] = nullptr;
    j.erase("origin");
    const ElementTransform t = ElementTransform::fromJson(j);
    EXPECT_FALSE(t.scale);
    EXPECT_FALSE(t.origin);
    EXPECT_TRUE(t.toJson()["origin"].is_null());
    EXPECT_TRUE(t.toJson()["scale"].is_null());

    // The other branch: a part that is present must survive the round trip.
    ElementTransform scaled = ElementTransform::empty();
    scaled.scale = ElementOffset{units::doubleValue(2.0), units::doubleValue(2.0)};
    EXPECT_EQ(ElementTransform::fromJson(scaled.toJson()), scaled);
}

// Unlike the optional parts of a transform, these fields are required. An unknown mode name, a
// null side and a missing key must each raise an error; the wording is left open, so only "<no
// error>" is ruled out.
TEST(ElementGeometry, MalformedRecordsFailTheRead) {
    Json length = ElementLength::empty(10.0).toJson();
    length["mode"] = "stretch";
    EXPECT_NE(errorOf([&] { ElementLength::fromJson(length); }), "<no error>");
    Json padding = ElementPadding::symmetric(units::doubleValue(0.0), units::doubleValue(0.0)).toJson();
    padding["left"] = nullptr;
    EXPECT_NE(errorOf([&] { ElementPadding::fromJson(padding); }), "<no error>");
    Json stack = ElementStack::empty().toJson();
    stack.erase("safeArea");
    EXPECT_NE(errorOf([&] { ElementStack::fromJson(stack); }), "<no error>");
}

TEST(AnimatedElementSettings, CurvesReadAndWriteWithTheDiscriminatorLast) {
    const AnimationCurve preset = animationCurveFromJson(Json::parse(R"({"preset":"linear","runtimeType":"preset"})"));
    EXPECT_EQ(preset, AnimationCurve(PresetAnimationCurve{AnimationCurvePresets::linear}));
    EXPECT_EQ(toJson(preset).dump(), R"({"preset":"linear","runtimeType":"preset"})");

    const AnimationCurve cubic =
        animationCurveFromJson(Json::parse(R"({"x1":0,"y1":0,"x2":1,"y2":1,"runtimeType":"cubic"})"));
    EXPECT_EQ(cubic, AnimationCurve(CubicAnimationCurve{0, 0, 1, 1}));
    // The numbers were read as integers but are held as doubles, so they are written back as 0.0
    // and 1.0.
    EXPECT_EQ(toJson(cubic).dump(), R"({"x1":0.0,"y1":0.0,"x2":1.0,"y2":1.0,"runtimeType":"cubic"})");
    EXPECT_NE(cubic, AnimationCurve(PresetAnimationCurve{AnimationCurvePresets::linear}));

    // Without a discriminator the error names "null"; the preset key alone is not enough to pick
    // the curve type.
    EXPECT_EQ(errorOf([] { animationCurveFromJson(Json::parse(R"({"preset":"easeInOutQuint"})")); }),
              "Invalid union type \"null\"!");
    EXPECT_EQ(errorOf([] { animationCurveFromJson(Json::parse(R"({"runtimeType":"spring"})")); }),
              "Invalid union type \"spring\"!");
    // Here the curve type is valid and the preset name is not, so the failure comes from a later
    // step than the two above.
    EXPECT_NE(errorOf([] { animationCurveFromJson(Json::parse(R"({"preset":"wobble","runtimeType":"preset"})")); }),
              "<no error>");
}

TEST(AnimatedElementSettings, AnimatedElementRoundTrips) {
    // A duration whose value is null is still a duration and reads well; leaving the key out
    // altogether, as below, is an error.
    const Json j = Json::parse(R"({"duration":{"runtimeType":"value","value":null},
                                   "curve":{"preset":"easeIn","runtimeType":"preset"}})");
    const AnimatedElement a = AnimatedElement::fromJson(j);
    EXPECT_EQ(AnimatedElement::fromJson(a.toJson()), a);
    EXPECT_NE(errorOf([] { AnimatedElement::fromJson(Json::parse(R"({"curve":{"preset":"easeIn","runtimeType":"preset"}})")); }),
              "<no error>");
}

TEST(ElementGeometry, PreviewConversions) {
    const Layout layout;
    Variable gap = Variable::empty("gap");
    // The binding finds its variable by this id, not by the name "gap".
    gap.id = "var_gap";
    gap.type = TypeDetails::empty(ValueType::double_);
    gap.value = Value(DoubleValue{12.0, std::nullopt});
    const Scope scope{VarData::element(gap)};
    const double inf = std::numeric_limits<double>::infinity();
    const Unit none = units::doubleValue(std::nullopt);

    EXPECT_EQ(ElementLength::empty(std::nullopt).getSize(layout, scope), std::nullopt);
    EXPECT_EQ(ElementLength::empty(inf).getSize(layout, scope), inf);
    // The mode is looked at before the number: a fixed length without a value has no size, and the
    // 120 in the next case is ignored because the mode is fitContent.
    EXPECT_EQ((ElementLength{none, SizingMode::fixed}).getSize(layout, scope), std::nullopt);
    EXPECT_EQ((ElementLength{units::doubleValue(120.0), SizingMode::fitContent}).getSize(layout, scope), std::nullopt);
    EXPECT_EQ((ElementLength{var("var_gap"), SizingMode::fixed}).getSize(layout, scope), 12.0);

    ElementSize size = ElementSize::fromSides(100.0, 100.0);
    // Without any minimum or maximum there are no limits at all, rather than limits from 0 to
    // infinity.
    EXPECT_EQ(size.constraints(layout, scope), std::nullopt);
    // For a limit the number counts even though the mode is fitContent. Once one limit is set, the
    // others are filled in: 0 for a minimum and infinity for a maximum.
    size.minWidth = ElementLength{units::doubleValue(10.0), SizingMode::fitContent};
    EXPECT_EQ(size.constraints(layout, scope), (BoxLimits{10.0, inf, 0.0, inf}));

    const Unit zero = units::doubleValue(0.0);
    // Padding that does not show gives no insets at all.
    EXPECT_EQ(ElementPadding::symmetric(zero, zero).toEdgeInsets(layout, scope), std::nullopt);
    EXPECT_EQ(ElementPadding::symmetric(units::doubleValue(8.0), zero).toEdgeInsets(layout, scope),
              (EdgeInsets{0, 8, 0, 8}));
    // Only the right side is bound, so the 12 in third place also shows the order of the insets:
    // left, top, right, bottom.
    ElementPadding bound = ElementPadding::symmetric(zero, zero);
    bound.right = var("var_gap");
    EXPECT_EQ(bound.toEdgeInsets(layout, scope), (EdgeInsets{0, 0, 12, 0}));
    // Sides without a value are not literal zeros, so insets are returned, and each side counts as
    // 0 in them.
    EXPECT_EQ(ElementPadding::symmetric(none, none).toEdgeInsets(layout, scope), (EdgeInsets{}));

    // A radius of 0 still gives a result with zero corners, where padding of 0 gives none.
    EXPECT_EQ(ElementRadius::same(zero).toBorderRadius(layout, scope), (BorderRadii{}));
    EXPECT_EQ(ElementRadius::same(var("var_gap")).toBorderRadius(layout, scope), (BorderRadii{12, 12, 12, 12}));

    // Alignment is stored as a percentage from 0 to 100 and converted to a range from -1 to 1 by v
    // / 50 - 1: 0 gives -1, 50 gives 0, 100 gives 1 and 25 gives -0.5.
    EXPECT_EQ(ElementAlignment::topLeft().toAlignment(layout, scope), (AlignmentPair{-1, -1}));
    EXPECT_EQ(ElementAlignment::center().toAlignment(layout, scope), (AlignmentPair{0, 0}));
    EXPECT_EQ((ElementAlignment{units::doubleValue(100.0), units::doubleValue(25.0)}).toAlignment(layout, scope),
              (AlignmentPair{1, -0.5}));
    // A part without a value counts as 0, so the bound part still gives an offset.
    EXPECT_EQ((ElementOffset{none, var("var_gap")}).toOffset(layout, scope), (OffsetPair{0, 12}));
}
