/*
 * Covers the field that picks its row by the type of a value, and the side sheets it opens for
 * lists and records. The first tests replace the form callbacks on the context with lambdas, so
 * they see just what a field hands over and what it does with the saved result. The later ones
 * install the real forms over the window and follow a value from the field's box into the form's
 * draft and back through Update as one commit. Names of variables and structures are looked up in
 * the context by id, so a test sets the scope or structures before it places a field that needs
 * them.
 */
#include "atrium/fields/value_fields.hpp"

#include "field_harness.hpp"

#include "atrium/fields/field_forms.hpp"
#include "atrium/fields/numeric_inputs.hpp"
#include "atrium/fields/unit_value_forms.hpp"
#include "atrium/forms/atrium_form.hpp"
#include "atrium/forms/dialogs.hpp"

#include "lumen/components/button.hpp"
#include "lumen/components/text_field.hpp"

namespace fieldstest {
namespace {

using namespace atrium;
using keystone::toUnit;
using keystone::TypeDetails;
using keystone::Unit;
using keystone::Value;
using keystone::ValueType;

// Only types whose empty details are the normal alternative may be passed: std::get throws for any
// other.
TypeDetails optional(ValueType t) {
    TypeDetails type = TypeDetails::empty(t);
    std::get<keystone::NormalTypeDetails>(type).isRequired = false;
    return type;
}

class ValueFieldTest : public FieldTest {};

TEST_F(ValueFieldTest, AnIntegerShowsStepsAndANotRequiredOneClearsToNullAndBack) {
    auto& rec = recorder<Unit>();
    auto* required = place(new ValueField(context, "Count", toUnit(5), TypeDetails::empty(ValueType::integer),
                                          rec.sink(), true));
    auto* loose = place(new ValueField(context, "Limit", toUnit(5), optional(ValueType::integer), rec.sink(), true));
    ASSERT_NO_FATAL_FAILURE(showWindow());
    // The cast gives null for any other class, so the assertion after it also proves which kind of
    // row the type led to.
    auto* field = qobject_cast<IntegerField*>(required->row());
    ASSERT_NE(field, nullptr);
    EXPECT_NE(field->steps(), nullptr);
    // A required value may not become null, so it is offered no way to be cleared.
    EXPECT_EQ(field->clearButton(), nullptr);
    auto* looseField = qobject_cast<IntegerField*>(loose->row());
    ASSERT_NE(looseField, nullptr);
    click(looseField->clearButton());
    ASSERT_EQ(rec.reports.size(), 1u);
    EXPECT_TRUE(rec.last().first.isNull());
    // The row changes with the value the owner sets, so the null has to be handed back before the
    // plus button can appear.
    loose->setValue(rec.last().first);
    ASSERT_NE(loose->plusButton(), nullptr);
    click(loose->plusButton());
    // Plus starts from the type's default of 0; the 5 that was cleared is not remembered.
    EXPECT_EQ(rec.last().first.valueUnit()->value, std::optional<Value>(keystone::IntegerValue{0}));
    EXPECT_TRUE(rec.last().second);
}

TEST_F(ValueFieldTest, FileAndFunctionTypesShowNoRowAndColoursNoClearButton) {
    auto& rec = recorder<Unit>();
    auto* file = place(new ValueField(context, "File", toUnit("a.png"), TypeDetails::empty(ValueType::file), rec.sink(),
                                      false));
    auto* fn = place(new ValueField(context, "Run", toUnit("x"), keystone::FunctionTypeDetails{}, rec.sink(), false));
    // The type is deliberately not required. A required one has no clear button in any case, and
    // the check below would prove nothing about colours.
    auto* colour = place(new ValueField(context, "Tint", toUnit(keystone::Color(0xFF112233)),
                                        optional(ValueType::color), rec.sink(), false));
    ASSERT_NO_FATAL_FAILURE(showWindow());
    EXPECT_EQ(file->row(), nullptr);
    EXPECT_EQ(fn->row(), nullptr);
    ASSERT_NE(colour->row(), nullptr);
    EXPECT_EQ(static_cast<PropertyField*>(colour->row())->clearButton(), nullptr);
}

TEST_F(ValueFieldTest, APlainListOpensInTheUnitFormAsLiteralsAndTheSaveCommitsOnce) {
    auto& rec = recorder<Unit>();
    std::vector<Unit> opened;
    std::function<void(std::vector<Unit>)> save;
    context->forms.unitListValue = [&](const TypeDetails&, std::vector<Unit> items, bool,
                                       std::function<void(std::vector<Unit>)> s) {
        opened = std::move(items);
        save = std::move(s);
    };
    const TypeDetails listType = TypeDetails::listOf(TypeDetails::empty(ValueType::integer));
    // The default of a list type is a plain list, as the plus button and a type change give it.
    const Unit plain = Unit::ofValue(keystone::ListValue{{Value(keystone::IntegerValue{1}), Value(keystone::IntegerValue{2})}});
    auto* f = place(new ValueField(context, "Items", plain, listType, rec.sink(), true));
    ASSERT_NO_FATAL_FAILURE(showWindow());
    ASSERT_NE(f->box(), nullptr);
    // The box names the type of the list, not its contents.
    EXPECT_EQ(f->box()->text(), "List<Integer>");
    click(f->box());
    // The plain values 1 and 2 arrive as two separate units, the shape in which an item could also
    // be bound to a variable.
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1].valueUnit()->value, std::optional<Value>(keystone::IntegerValue{2}));
    ASSERT_TRUE(save);
    EXPECT_TRUE(rec.reports.empty()) << "a form reports only through Update";
    opened.push_back(toUnit(0));
    save(opened);
    ASSERT_EQ(rec.reports.size(), 1u);
    EXPECT_TRUE(rec.last().second);
    // The result is read as a list of units: saving turns the plain list it started from into one.
    EXPECT_EQ(rec.last().first.valueUnit()->value->unitListValue().size(), 3u);

    // A viewer cannot open it.
    opened.clear();
    // The earlier items were cleared first, so anything found in them after the click would mean
    // that the form had opened.
    context->setCanEdit(false);
    click(f->box());
    EXPECT_TRUE(opened.empty());
}

TEST_F(ValueFieldTest, AnEnumOffersItsValuesAndReportsTheChosenId) {
    keystone::Structure colours = keystone::Structure::empty(keystone::StructureType::enums, "lay_1");
    colours.id = "struct_colours";
    colours.name = "Shade";
    colours.properties = keystone::EnumProperties{{{"enum-val_a", "light", {}}, {"enum-val_b", "dark", {}}}};
    context->setStructures({colours});
    TypeDetails type = TypeDetails::empty(ValueType::enums);
    // The type points to its enum by id alone. The structure has to be in the context already, or
    // there are no names and values to offer.
    std::get<keystone::NormalTypeDetails>(type).structureId = "struct_colours";
    auto& rec = recorder<Unit>();
    auto* f = place(new ValueField(context, "Shade", toUnit("enum-val_a"), type, rec.sink(), true));
    ASSERT_NO_FATAL_FAILURE(showWindow());
    auto* select = dynamic_cast<SelectField<std::string>*>(f->row());
    // SelectField is a template, which Qt's meta-object system does not support, so this needs
    // dynamic_cast where the other rows use qobject_cast.
    ASSERT_NE(select, nullptr);
    // The value is the id "enum-val_a"; the select looks up and shows its name.
    EXPECT_EQ(select->select()->label(), "light");
    EXPECT_TRUE(select->label()->variableFields().empty()) << "no binding for an enum";
    click(select->select());
    auto* list = select->select()->list();
    ASSERT_NE(list, nullptr);
    clickAt(list, list->rowRect(1).center());
    ASSERT_EQ(rec.reports.size(), 1u);
    // The id is stored, not the name "dark", so renaming an enum value leaves stored values
    // intact.
    EXPECT_EQ(rec.last().first, toUnit("enum-val_b"));
}

TEST_F(ValueFieldTest, TheTypeFieldOpensTheTypeFormAndCommitsWhatItSaves) {
    auto& rec = recorder<TypeDetails>();
    // Left empty until the form is asked for, so that "never opened" cannot pass for "all flags
    // false".
    std::optional<FieldForms::TypeFlags> flags;
    context->forms.typeDetails = [&](const TypeDetails&, FieldForms::TypeFlags f, std::function<void(TypeDetails)> s) {
        flags = f;
        // Saving inside the call lets a single click both open the form and commit its result.
        s(TypeDetails::empty(ValueType::boolean));
    };
    auto* f = place(new TypeField(context, optional(ValueType::string), false, true, rec.sink(), true));
    ASSERT_NO_FATAL_FAILURE(showWindow());
    // The question mark is how a type that is not required is shown.
    EXPECT_EQ(f->box()->text(), "String?");
    click(f->box());
    ASSERT_TRUE(flags);
    EXPECT_TRUE(flags->primitiveOnly);
    EXPECT_TRUE(flags->listAllowed);
    EXPECT_FALSE(flags->fileAllowed);
    ASSERT_EQ(rec.reports.size(), 1u);
    EXPECT_EQ(rec.last().first, TypeDetails::empty(ValueType::boolean));
    EXPECT_TRUE(rec.last().second);
}

// The unit forms, opened by value fields that allow variables, as side sheets
// over the harness window.
class UnitFormsTest : public FieldTest {
protected:
    void SetUp() override {
        // The base has to run first: it provides the window and the context that the forms and the
        // scope are attached to.
        FieldTest::SetUp();
        openFormsIn(context, {}, window.get());
        // Chips find their names here, so var_width shows as cardWidth. The tests use "var_gone"
        // for an id that is missing on purpose.
        context->setScope({variable("var_width", "cardWidth", ValueType::integer),
                           variable("var_title", "title", ValueType::string)});
    }
    // Id and name are both strings and swapping them still compiles; the id is what a unit refers
    // to, the name is what a chip shows.
    static keystone::VarData variable(std::string id, std::string name, ValueType type) {
        keystone::Variable v = keystone::Variable::empty(std::move(name));
        v.id = std::move(id);
        v.type = TypeDetails::empty(type);
        return keystone::VarData::parameter(std::move(v));
    }
    // The open sheet holding a form of type F, once shown.
    template <typename F>
    F* sheet(int waitMs = 1000) {
        // The sheet comes up through the event loop, so the search is repeated until a form of
        // this type is visible or the time runs out.
        F* found = nullptr;
        const bool shown =
            QTest::qWaitFor([&] { return (found = window->findChild<F*>()) && found->isVisible(); }, waitMs);
        // A form that exists but never became visible is still in found, so the outcome of the
        // wait decides, not the pointer.
        return shown ? found : nullptr;
    }
    template <typename F>
    bool closed() {
        // A sheet on its way out counts as closed: its form may stay visible for a while after the
        // dialog has begun closing.
        return QTest::qWaitFor([&] {
            auto* f = window->findChild<F*>();
            return !f || !f->isVisible() || (dialogOf(f) && dialogOf(f)->closing());
        }, 1000);
    }
    // enabled is the field's own switch, separate from the context's right to edit; either one
    // being off blocks the form.
    ValueField* list(Recorder<Unit>& rec, ValueType item, std::vector<Unit> items, bool enabled = true) {
        return place(new ValueField(context, "Items", keystone::toUnit(std::move(items)),
                                    TypeDetails::listOf(TypeDetails::empty(item)), rec.sink(), true, enabled));
    }
    // A unit that holds no value part gives an empty result, so comparing a variable by mistake
    // fails the check instead of dereferencing null.
    static std::optional<Value> literal(const Unit& u) { return u.valueUnit() ? u.valueUnit()->value : std::nullopt; }
    // The reference points into the given unit, which therefore has to outlive it.
    static const std::vector<Unit>& items(const Unit& u) { return u.valueUnit()->value->unitListValue(); }
};

TEST_F(UnitFormsTest, ABoundItemOpensWithItsChipAndUpdateCommitsOnceKeepingTheBinding) {
    auto& rec = recorder<Unit>();
    const Unit bound = Unit::ofVariable("var_width");
    auto* f = list(rec, ValueType::integer, {toUnit(1), bound});
    ASSERT_NO_FATAL_FAILURE(showWindow());
    click(f->box());
    auto* form = sheet<UnitListValueForm>();
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->fields().size(), 2u);
    ASSERT_NE(form->fields()[1]->chip(), nullptr);
    EXPECT_EQ(form->fields()[1]->chip()->name(), "cardWidth");
    EXPECT_TRUE(form->fields()[1]->chip()->found());

    // Typing into the literal item and adding one both stay in the form until Update.
    auto* first = qobject_cast<IntegerField*>(form->fields()[0]->row());
    ASSERT_NE(first, nullptr);
    click(first->input()->field()->lineEdit());
    // The click may put the caret on either side of the 1. Moving it to the end makes the result
    // 17 and never 71.
    key(Qt::Key_End);
    type("7");
    click(form->addButton());
    ASSERT_EQ(form->fields().size(), 3u);
    auto* third = qobject_cast<PropertyField*>(form->fields()[2]->row());
    ASSERT_NE(third, nullptr);
    // Labels count from one, so the field at index 2 is "Value 3".
    EXPECT_EQ(third->label()->text(), "Value 3");
    EXPECT_TRUE(rec.reports.empty()) << "a form reports only through Update";

    click(form->form()->submitButton());
    ASSERT_TRUE(closed<UnitListValueForm>());
    // Gives a second, unwanted report time to arrive before the reports are counted.
    QTest::qWait(20);
    ASSERT_EQ(rec.reports.size(), 1u);
    EXPECT_TRUE(rec.last().second);
    const auto& saved = items(rec.last().first);
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(literal(saved[0]), std::optional<Value>(keystone::IntegerValue{17}));
    // The bound item went through the form untouched and must still be the variable, not the value
    // behind it.
    EXPECT_EQ(saved[1], bound);
    // An added item takes the default of the item type, here 0.
    EXPECT_EQ(literal(saved[2]), std::optional<Value>(keystone::IntegerValue{0}));
}

TEST_F(UnitFormsTest, CancelDropsWhatTheFormChanged) {
    auto& rec = recorder<Unit>();
    auto* f = list(rec, ValueType::integer, {toUnit(1), toUnit(2)});
    ASSERT_NO_FATAL_FAILURE(showWindow());
    click(f->box());
    auto* form = sheet<UnitListValueForm>();
    ASSERT_NE(form, nullptr);
    click(form->addButton());
    // The added item is in the form's draft, which is separate from the value the field holds.
    ASSERT_EQ(form->draft().size(), 3u);
    click(form->form()->cancelButton());
    ASSERT_TRUE(closed<UnitListValueForm>());
    QTest::qWait(20);
    EXPECT_TRUE(rec.reports.empty());
    // Opened again, the list is the field's own.
    click(f->box());
    // The sheet is looked up afresh, since the earlier pointer belongs to a form that was closed
    // and may be deleted.
    form = sheet<UnitListValueForm>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->draft().size(), 2u);
}

TEST_F(UnitFormsTest, AnUnknownVariableShowsUnknownAndUnlinkingCommitsTheTypesDefault) {
    const struct {
        ValueType type;
        std::optional<Value> fallback;
    } cases[] = {
        {ValueType::integer, Value(keystone::IntegerValue{0})},
        {ValueType::string, Value(keystone::StringValue{""})},
        {ValueType::boolean, Value(keystone::BooleanValue{false})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.type));
        // Each pass expects exactly one report, which works because this call gives it a recorder
        // with none in it.
        auto& rec = recorder<Unit>();
        auto* f = list(rec, c.type, {Unit::ofVariable("var_gone")});
        // The window is shown once, in the first pass; later fields are placed into it while it is
        // already visible.
        if (!window->isVisible()) {
            ASSERT_NO_FATAL_FAILURE(showWindow());
        }
        click(f->box());
        auto* form = sheet<UnitListValueForm>();
        ASSERT_NE(form, nullptr);
        auto* chip = form->fields()[0]->chip();
        ASSERT_NE(chip, nullptr);
        EXPECT_EQ(chip->name(), "Unknown");
        EXPECT_FALSE(chip->found());
        click(chip->unlinkButton());
        // The chip is asked for again through the field, as the pointer taken above may not
        // outlive the switch to a literal.
        EXPECT_EQ(form->fields()[0]->chip(), nullptr) << "the item shows its literal now";
        click(form->form()->submitButton());
        ASSERT_TRUE(closed<UnitListValueForm>());
        QTest::qWait(20);
        ASSERT_EQ(rec.reports.size(), 1u);
        EXPECT_EQ(literal(items(rec.last().first).at(0)), c.fallback);
        // Removes this pass's field so that the next one does not share the window with it.
        delete f;
    }
}

TEST_F(UnitFormsTest, AMemberWhoMayNotEditSeesTheFormDisabledAndItsClicksSendNothing) {
    auto& rec = recorder<Unit>();
    auto* f = list(rec, ValueType::integer, {Unit::ofVariable("var_width")});
    ASSERT_NO_FATAL_FAILURE(showWindow());
    click(f->box());
    auto* form = sheet<UnitListValueForm>();
    ASSERT_NE(form, nullptr);
    // Checked first, so that the disabled state below can only come from the right being
    // withdrawn.
    EXPECT_TRUE(form->addButton()->isEnabled());
    // The right goes while the form is open (the owner made them a viewer).
    context->setCanEdit(false);
    EXPECT_FALSE(form->addButton()->isEnabled());
    EXPECT_FALSE(form->form()->submitButton()->isEnabled());
    EXPECT_FALSE(form->fields()[0]->chip()->unlinkButton()->isVisible());
    // The clicks are sent although the buttons are disabled: the draft and the recorder must show
    // that nothing acted on them.
    click(form->addButton());
    click(form->fields()[0]->chip());
    click(form->form()->submitButton());
    QTest::qWait(20);
    EXPECT_EQ(form->draft().size(), 1u);
    EXPECT_EQ(form->draft()[0], Unit::ofVariable("var_width"));
    EXPECT_TRUE(rec.reports.empty());
    // The field's own flag does the same, and its box does not open.
    click(form->form()->cancelButton());
    ASSERT_TRUE(closed<UnitListValueForm>());
    // With the right restored, only the field's own flag can keep the next box from opening.
    context->setCanEdit(true);
    auto* off = list(rec, ValueType::integer, {toUnit(1)}, false);
    QTest::qWait(20);
    click(off->box());
    QTest::qWait(20);
    // No sheet is expected, so the wait always runs to its end; 100 ms keeps that short.
    EXPECT_EQ(sheet<UnitListValueForm>(100), nullptr);
}

TEST_F(UnitFormsTest, ASheetOutlivingItsFieldReportsToNoOneAndGoesWithItsContext) {
    auto& rec = recorder<Unit>();
    auto* f = list(rec, ValueType::integer, {toUnit(1)});
    ASSERT_NO_FATAL_FAILURE(showWindow());
    click(f->box());
    // The guarded pointer turns null when the form is deleted, so the checks further down can ask
    // about it after its end.
    QPointer<UnitListValueForm> form = sheet<UnitListValueForm>();
    ASSERT_NE(form, nullptr);
    delete f;  // its panel was rebuilt meanwhile
    // The save callback now belongs to a field that is gone. It must drop the result, not reach
    // into the deleted field or its recorder.
    click(form->form()->submitButton());
    ASSERT_TRUE(closed<UnitListValueForm>());
    EXPECT_TRUE(rec.reports.empty());

    auto* other = list(rec, ValueType::integer, {toUnit(1)});
    QTest::qWait(20);
    click(other->box());
    form = sheet<UnitListValueForm>();
    ASSERT_NE(form, nullptr);
    // The properties column closed: its fields go, then their context.
    delete other;
    delete context;
    // Leaves the fixture no pointer to the deleted context.
    context = nullptr;
    // The sheet has to be off the screen as soon as its context goes; the object itself may be
    // deleted a little later by the event loop.
    EXPECT_FALSE(form && form->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.isNull(); }, 1000));
}

TEST_F(UnitFormsTest, ARecordValueKeepsItsBoundFieldAndFillsTheOthersFromTheirDefaults) {
    keystone::Structure card = keystone::Structure::empty(keystone::StructureType::type, "lay_1");
    card.id = "struct_card";
    card.name = "Card";
    keystone::TypeField title = keystone::TypeField::empty();
    title.id = "field_title";
    title.name = "title";
    keystone::TypeField count = keystone::TypeField::empty();
    count.id = "field_count";
    count.name = "count";
    count.type = optional(ValueType::integer);
    // With no default at all, the form has nothing to put in for this field and begins it as null.
    count.value = std::nullopt;
    card.properties = keystone::TypeProperties{{title, count}};
    context->setStructures({card});
    TypeDetails type = TypeDetails::empty(ValueType::type);
    std::get<keystone::NormalTypeDetails>(type).structureId = "struct_card";
    TypeDetails missing = type;
    // The context holds no structure with this id, as when a type was deleted while values still
    // refer to it.
    std::get<keystone::NormalTypeDetails>(missing).structureId = "struct_gone";

    auto& rec = recorder<Unit>();
    const Unit bound = Unit::ofVariable("var_title");
    keystone::FieldMap<Unit> start;
    // Only the title is given. The count has no entry, which differs from an entry that is null,
    // and the form has to add it.
    start.entries.emplace_back("field_title", bound);
    auto* f = place(new ValueField(context, "Card", Unit::ofValue(keystone::UnitJsonValue{start}), type, rec.sink(), true));
    auto* gone = place(new ValueField(context, "Gone", Unit::ofValue(keystone::UnitJsonValue{}), missing, rec.sink(), true));
    ASSERT_NO_FATAL_FAILURE(showWindow());
    EXPECT_EQ(f->box()->text(), "Card");
    // The box takes its text from the structure, so without one it falls back to "Unknown".
    EXPECT_EQ(gone->box()->text(), "Unknown");

    click(f->box());
    auto* form = sheet<UnitTypeValueForm>();
    ASSERT_NE(form, nullptr);
    ASSERT_NE(form->field("field_title")->chip(), nullptr);
    EXPECT_EQ(form->field("field_title")->chip()->name(), "title");
    // A field without a default shows "Null"; its plus sets the type's default.
    ASSERT_NE(form->field("field_count")->plusButton(), nullptr);
    click(form->field("field_count")->plusButton());
    click(form->form()->submitButton());
    ASSERT_TRUE(closed<UnitTypeValueForm>());
    QTest::qWait(20);
    ASSERT_EQ(rec.reports.size(), 1u);
    const auto& map = rec.last().first.valueUnit()->value->as<keystone::UnitJsonValue>().value;
    // The saved record holds both fields although the starting one held only the title.
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(*map.find("field_title"), bound);
    EXPECT_EQ(literal(*map.find("field_count")), std::optional<Value>(keystone::IntegerValue{0}));

    click(gone->box());
    auto* lost = sheet<UnitTypeValueForm>();
    ASSERT_NE(lost, nullptr);
    EXPECT_EQ(lost->form(), nullptr) << "Type not found, nothing to save";
    // The one report is still the first form's; opening the form without a type added none.
    EXPECT_EQ(rec.reports.size(), 1u);
}

}  // namespace
}  // namespace fieldstest
