/*
 * Resolves bindings, literals and arguments against a scope of entries and a layout, and checks
 * the value or failure that comes out. A binding names an entry by id and may carry method steps,
 * which turn the entry's value from one kind into the next before a typed read checks the final
 * kind. A missing entry or a cycle gives none, while a value of the wrong kind throws. The tests
 * fill the fixture's scope themselves, and its order matters when ids repeat.
 */
#include "keystone/actions/node.hpp"
#include "keystone/core/unexpected_error.hpp"
#include "keystone/layout/layout.hpp"
#include "keystone/values/methods.hpp"
#include "keystone/values/unit.hpp"

#include <gtest/gtest.h>

namespace {

using namespace keystone;

// Types built here are required ones; the id is needed just for kinds that refer to a structure.
TypeDetails normal(ValueType t, std::optional<std::string> sid = std::nullopt) {
    return NormalTypeDetails{t, true, std::move(sid)};
}
Variable variable(std::string id, TypeDetails type, std::optional<Value> value) {
    return Variable{std::move(id), "name", std::nullopt, std::move(type), std::move(value)};
}
// A state variable holds a Unit, where the variable above holds a plain Value. It can therefore be
// bound to another entry, which is what the cycle tests use.
StateVariable state(std::string id, Unit value, TypeDetails type = normal(ValueType::string)) {
    return StateVariable{std::move(id), "state", std::nullopt, std::move(type), std::move(value)};
}
// The steps keep their order, since the result of one is the input of the next, and they carry no
// arguments.
Unit bind(std::string id, std::vector<std::string> steps = {}) {
    std::vector<VariablePath> paths;
    for (auto& s : steps) paths.push_back(VariablePath{std::move(s), {}});
    return Unit::ofVariable(std::move(id), std::move(paths));
}
// A function unit needs a node to be built. The reads in these tests take the preview value given
// beside it, so the node's content has no effect on the expected results.
Node someStep() {
    return Node{"n", "n", NodeType::setTheme, std::nullopt, NodeProperties{SetThemeNode{ThemeMode::dark}}};
}

// The layout is rebuilt before each test and the scope starts out empty, so a test that reads
// entries must fill the scope first.
struct Resolve : ::testing::Test {
    Layout layout;
    Scope scope;
    void SetUp() override {
        Structure shade = Structure::empty(StructureType::enums, "layout_1");
        shade.id = "str_e";
        shade.name = "Shade";
        shade.properties = EnumProperties{{{"ev_r", "Red", std::nullopt}, {"ev_b", "Blue", std::nullopt}}};
        // A structure that is not an enumeration, so that a type can name an existing id of the
        // wrong sort.
        Structure record = Structure::empty(StructureType::type, "layout_1");
        record.id = "str_rec";
        record.name = "Record";
        layout.structures = {shade, record};
    }
};

TEST_F(Resolve, MissingEntriesGiveNoneWithEveryAccessor) {
    Unit u = bind("nowhere");
    EXPECT_EQ(u.getValue(layout, scope), std::nullopt);
    EXPECT_EQ(u.getString(layout, scope), std::nullopt);
    EXPECT_EQ(u.getDouble(layout, scope), std::nullopt);
    EXPECT_EQ(u.getColor(layout, scope, Brightness::dark), std::nullopt);
    EXPECT_EQ(u.getList(layout, scope), std::nullopt);
}

TEST_F(Resolve, TheFirstEntryWithTheIdWins) {
    // Both entries share an id and the front one is read, so putting an entry earlier in the scope
    // shadows later ones.
    scope = {VarData::element(variable("v", normal(ValueType::string), toValue("first"))),
             VarData::element(variable("v", normal(ValueType::string), toValue("second")))};
    EXPECT_EQ(bind("v").getString(layout, scope), "first");
}

TEST_F(Resolve, ParametersApplyThePathOnlyForTypedReads) {
    scope = {VarData::parameter(variable("p", normal(ValueType::string), toValue("abc")))};
    Unit u = bind("p", {"method_string-upper-case"});
    EXPECT_EQ(u.getString(layout, scope), "ABC");
    // The untyped read hands back the parameter's own value, so the upper-case step shows up in
    // getString and not here.
    EXPECT_EQ(u.getValue(layout, scope), std::optional<Value>(toValue("abc")));
}

TEST_F(Resolve, PathsChangeTheKindStepByStep) {
    // The function's preview value, 4, stands in for its result and goes through the step: 4 is
    // even, so the read gives true.
    scope = {VarData::variable(state("s", Unit{FunctionUnit("f", std::nullopt, someStep(), IntegerValue{4}), {}}))};
    EXPECT_EQ(bind("s", {"method_int-is-even"}).getBool(layout, scope), true);
    scope = {VarData::element(variable("t", normal(ValueType::string), toValue("abc")))};
    // Each step works on the kind the last one produced: "abc" becomes 3, and 3 is odd, so true.
    // In the next check 3 becomes 3.0 and then "3.0".
    EXPECT_EQ(bind("t", {"method_string-length", "method_int-is-odd"}).getBool(layout, scope), true);
    EXPECT_EQ(bind("t", {"method_string-length", "method_int-to-double", "method_double-to-string"})
                  .getString(layout, scope),
              "3.0");
    // Two different failures: here the step is looked up among the methods of the current kind,
    // and a text has no integer method. In the next line the step runs, but leaves the integer 3
    // where a text is asked for.
    EXPECT_THROW(bind("t", {"method_int-to-string"}).getString(layout, scope), MethodNotFoundError);
    EXPECT_THROW(bind("t", {"method_string-length"}).getString(layout, scope), TypeMismatchError);
}

TEST_F(Resolve, EnumerationNamesNeedTheDeclaredType) {
    TypeDetails shade = normal(ValueType::enums, "str_e");
    scope = {VarData::element(variable("e", shade, toValue("ev_b")))};
    Unit u = bind("e", {"method_enum-name"});
    // The stored value is the plain text "ev_b", so nothing in it says enumeration. The declared
    // type passed by pointer selects the enumeration methods and the structure that turns the id
    // into "Blue"; without it the step is sought among the text methods.
    EXPECT_EQ(u.getString(layout, scope, &shade), "Blue");
    EXPECT_THROW(u.getString(layout, scope), MethodNotFoundError);
    // An id that the enumeration no longer holds gives an empty text, and so does a type whose
    // structure is absent. A structure that exists but is no enumeration throws instead.
    scope = {VarData::element(variable("e", shade, toValue("ev_gone")))};
    EXPECT_EQ(u.getString(layout, scope, &shade), "");
    TypeDetails record = normal(ValueType::enums, "str_rec");
    EXPECT_THROW(u.getString(layout, scope, &record), TypeMismatchError);
    TypeDetails missing = normal(ValueType::enums, "str_gone");
    EXPECT_EQ(u.getString(layout, scope, &missing), "");
}

TEST_F(Resolve, UnitListsBecomePlainListsAfterAStep) {
    std::vector<Unit> items{toUnit("a"), bind("other")};
    scope = {VarData::variable(state("l", toUnit(items))),
             VarData::element(variable("other", normal(ValueType::string), toValue("b")))};
    // Without steps the units come back as they are stored: the binding to "other" is still a
    // binding and has not been resolved to "b".
    EXPECT_EQ(bind("l").getList(layout, scope), items);
    // The step's id belongs to no method, yet no lookup failure follows. Having a step is enough
    // to resolve the items into a plain list, which getList then rejects and getValue returns.
    Unit stepped = bind("l", {"method_anything"});
    EXPECT_THROW(stepped.getList(layout, scope), TypeMismatchError);
    EXPECT_EQ(stepped.getValue(layout, scope), std::optional<Value>(ListValue{{toValue("a"), toValue("b")}}));
}

TEST_F(Resolve, UnitMapsBecomeFieldMapsAfterAStep) {
    FieldMap<Unit> fields{{{"f1", toUnit(1)}, {"f2", bind("missing")}}};
    scope = {VarData::variable(state("m", Unit::ofValue(UnitJsonValue{fields})))};
    auto map = bind("m", {"any"}).getType(layout, scope);
    ASSERT_TRUE(map);
    // A field whose binding leads nowhere stays in the map with no value, so the caller still sees
    // its key.
    EXPECT_EQ(*map, (FieldMap<std::optional<Value>>{{{"f1", IntegerValue{1}}, {"f2", std::nullopt}}}));
}

TEST_F(Resolve, ColourStylesFollowTheBrightness) {
    ColorStyle style{"color_1", "Brand", std::nullopt, Color::fromArgb32(0xFFFFFFFF), Color::fromArgb32(0xFF000000)};
    scope = {VarData::color(style)};
    Unit u = bind("color_1");
    EXPECT_EQ(u.getColor(layout, scope, Brightness::light), style.light);
    EXPECT_EQ(u.getColor(layout, scope, Brightness::dark), style.dark);
    // Reading a colour style as another kind gives none and does not throw, unlike a literal of
    // the wrong kind.
    EXPECT_EQ(u.getString(layout, scope), std::nullopt);
    EXPECT_EQ(u.getDouble(layout, scope), std::nullopt);
    // An argument bound to a colour style gives the colour of the brightness.
    VariableValue arg{"p", u};
    EXPECT_EQ(arg.getValue(layout, scope, normal(ValueType::color), Brightness::dark),
              std::optional<Value>(ColorValue{style.dark}));
}

TEST_F(Resolve, AnimationActionsGiveTheirDefaultKeyframe) {
    const auto key = [](Unit value, bool isDefault) {
        AnimationKey k;
        k.value = std::move(value);
        k.defaultValue = isDefault;
        return k;
    };
    // The default keyframe is put second, so that taking the first one, 1.0, would fail the test.
    Action track{"act", "Move", AnimationValueType::double_, {key(toUnit(1.0), false), key(toUnit(2.5), true)}};
    scope = {VarData::animation(track, "el"), VarData::element(variable("x", normal(ValueType::double_), DoubleValue{7}))};
    EXPECT_EQ(bind("act").getDouble(layout, scope), 2.5);
    // The track holds doubles, and an integer read gives none: 2.5 is neither rounded nor reported
    // as a mismatch.
    EXPECT_EQ(bind("act").getInteger(layout, scope), std::nullopt);
    EXPECT_EQ(bind("act", {"method_double-round"}).getDouble(layout, scope), 2.5);  // the path is not applied
    // A keyframe can itself be a binding. It is resolved in the same scope, so act2 leads to x and
    // gives 7.0.
    Action bound{"act2", "Bound", AnimationValueType::double_, {key(bind("x"), true)}};
    scope.insert(scope.begin(), VarData::animation(bound, "el"));
    EXPECT_EQ(bind("act2").getDouble(layout, scope), 7.0);
}

TEST_F(Resolve, CyclesResolveToNone) {
    // The first two entries form a loop of two and the third points at itself through a step.
    // Resolution has to notice an entry it is already reading, or these reads would recurse
    // without end.
    scope = {VarData::variable(state("a", bind("b"))), VarData::variable(state("b", bind("a"))),
             VarData::variable(state("self", bind("self", {"method_string-trim"})))};
    EXPECT_EQ(bind("a").getString(layout, scope), std::nullopt);
    EXPECT_EQ(bind("self").getValue(layout, scope), std::nullopt);
    // A unit list that holds a binding back to its own variable.
    scope.push_back(VarData::variable(state("list", toUnit(std::vector<Unit>{bind("list", {"step"})}))));
    // Just the item that closes the loop becomes none; the list around it is kept.
    EXPECT_EQ(bind("list", {"step"}).getValue(layout, scope), std::optional<Value>(ListValue{{std::nullopt}}));
}

TEST_F(Resolve, CyclesThroughEveryKindOfEntryResolveToNone) {
    // Element variables and parameters hold plain values, but a unit list among
    // them can still lead back to the entry; so can an animation keyframe.
    Value backToE = UnitListValue{{toUnit("kept"), bind("e", {"step"})}};
    Value backToP = UnitListValue{{bind("p", {"step"})}};
    Action selfBound{"act", "Loop", AnimationValueType::double_, {AnimationKey{"key", toUnit(std::int64_t{0}), bind("act"), PresetAnimationCurve{AnimationCurvePresets::linear}, true}}};
    // This loop crosses two sorts of entry: act2 reads the state variable s, whose value is bound
    // to act2 again. Guarding animations and variables separately would have to catch it too.
    Action viaState{"act2", "Via", AnimationValueType::double_, {AnimationKey{"key", toUnit(std::int64_t{0}), bind("s"), PresetAnimationCurve{AnimationCurvePresets::linear}, true}}};
    scope = {VarData::element(variable("e", TypeDetails::listOf(normal(ValueType::string)), backToE)),
             VarData::parameter(variable("p", TypeDetails::listOf(normal(ValueType::string)), backToP)),
             VarData::animation(selfBound, "el"), VarData::animation(viaState, "el"),
             VarData::variable(state("s", bind("act2"), normal(ValueType::double_)))};
    EXPECT_EQ(bind("e", {"step"}).getValue(layout, scope),
              std::optional<Value>(ListValue{{toValue("kept"), std::nullopt}}));
    EXPECT_THROW(bind("p", {"step"}).getList(layout, scope), TypeMismatchError);  // a plain list after the step
    EXPECT_EQ(bind("act").getDouble(layout, scope), std::nullopt);
    EXPECT_EQ(bind("act2").getDouble(layout, scope), std::nullopt);
    EXPECT_EQ(bind("s").getValue(layout, scope), std::nullopt);
}

TEST_F(Resolve, ArgumentsReadByTheParameterType) {
    // The parameter's type decides how the argument is read. An argument without a value or with a
    // dangling binding gives none.
    EXPECT_EQ(VariableValue("p", toUnit("abc")).getValue(layout, scope, normal(ValueType::string), Brightness::light),
              std::optional<Value>(toValue("abc")));
    EXPECT_EQ(VariableValue("p", Unit::ofValue(std::nullopt)).getValue(layout, scope, normal(ValueType::string),
                                                                     Brightness::light),
              std::nullopt);
    EXPECT_EQ(VariableValue("p", bind("missing")).getValue(layout, scope, normal(ValueType::string), Brightness::light),
              std::nullopt);
    // A file parameter gives none even though the argument holds a text.
    EXPECT_EQ(VariableValue("p", toUnit("f")).getValue(layout, scope, normal(ValueType::file), Brightness::light),
              std::nullopt);
    std::vector<Unit> three{toUnit(1), toUnit(2), toUnit(3)};
    // A list argument comes back as a unit list, with its items still units and not plain values.
    EXPECT_EQ(VariableValue("p", toUnit(three))
                  .getValue(layout, scope, TypeDetails::listOf(normal(ValueType::integer)), Brightness::light),
              std::optional<Value>(UnitListValue{three}));
    FunctionTypeDetails fn{{}, std::nullopt, true};
    // A function type has no readable value, so asking for one throws instead of giving none.
    EXPECT_THROW(VariableValue("p", toUnit(1)).getValue(layout, scope, fn, Brightness::light), UnexpectedError);
}

TEST_F(Resolve, LiteralsAndPreviewValuesReadAsTheirKind) {
    // A fixed value and a function's preview value are read where they lie.
    const Color red = Color::fromArgb32(0xFFFF0000);
    // The number is in microseconds whatever the unit says, so this is one second; the unit is
    // carried along with it.
    const DurationData second{1'000'000, DurationUnit::seconds};
    for (const bool function : {false, true}) {
        SCOPED_TRACE(function ? "function" : "value");
        // Both forms are built from the same value, so a difference between reading a literal and
        // reading a preview value fails here, and the trace names which form it was.
        auto unit = [&](std::optional<Value> v) {
            return function ? Unit{FunctionUnit("fn", std::nullopt, someStep(), std::move(v)), std::nullopt}
                            : Unit::ofValue(std::move(v));
        };
        EXPECT_EQ(unit(toValue("text")).getString(layout, scope), "text");
        EXPECT_EQ(unit(IntegerValue{7}).getInteger(layout, scope), 7);
        EXPECT_EQ(unit(DoubleValue{2.5}).getDouble(layout, scope), 2.5);
        EXPECT_EQ(unit(BooleanValue{true}).getBool(layout, scope), true);
        EXPECT_EQ(unit(ColorValue{red}).getColor(layout, scope, Brightness::dark), red);
        // A colour value may itself be empty, and then it reads as none, just as a missing value
        // does.
        EXPECT_EQ(unit(ColorValue{std::nullopt}).getColor(layout, scope, Brightness::light), std::nullopt);
        EXPECT_EQ(unit(DurationValue{second}).getDuration(layout, scope), second);
        EXPECT_EQ(unit(UnitListValue{{toUnit("a"), toUnit("b")}}).getList(layout, scope),
                  (std::vector<Unit>{toUnit("a"), toUnit("b")}));
        EXPECT_EQ(unit(std::nullopt).getDouble(layout, scope), std::nullopt);
        EXPECT_EQ(unit(std::nullopt).getString(layout, scope), std::nullopt);
        EXPECT_THROW(unit(toValue("text")).getDouble(layout, scope), TypeMismatchError);
        // The double 1 is not narrowed to an integer even though nothing would be lost. A missing
        // value gives none above, but a wrong kind throws.
        EXPECT_THROW(unit(DoubleValue{1}).getInteger(layout, scope), TypeMismatchError);
    }
}

}  // namespace
