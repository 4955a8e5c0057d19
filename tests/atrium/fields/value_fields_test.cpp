#include "atrium/fields/value_fields.hpp"

#include "field_harness.hpp"

#include "lumen/components/button.hpp"

namespace fieldstest {
namespace {

using namespace atrium;
using keystone::toUnit;
using keystone::TypeDetails;
using keystone::Unit;
using keystone::Value;
using keystone::ValueType;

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
    auto* field = qobject_cast<IntegerField*>(required->row());
    ASSERT_NE(field, nullptr);
    EXPECT_NE(field->steps(), nullptr);
    EXPECT_EQ(field->clearButton(), nullptr);
    auto* looseField = qobject_cast<IntegerField*>(loose->row());
    ASSERT_NE(looseField, nullptr);
    click(looseField->clearButton());
    ASSERT_EQ(rec.reports.size(), 1u);
    EXPECT_TRUE(rec.last().first.isNull());
    loose->setValue(rec.last().first);
    ASSERT_NE(loose->plusButton(), nullptr);
    click(loose->plusButton());
    EXPECT_EQ(rec.last().first.valueUnit()->value, std::optional<Value>(keystone::IntegerValue{0}));
    EXPECT_TRUE(rec.last().second);
}

TEST_F(ValueFieldTest, FileAndFunctionTypesShowNoRowAndColoursNoClearButton) {
    auto& rec = recorder<Unit>();
    auto* file = place(new ValueField(context, "File", toUnit("a.png"), TypeDetails::empty(ValueType::file), rec.sink(),
                                      false));
    auto* fn = place(new ValueField(context, "Run", toUnit("x"), keystone::FunctionTypeDetails{}, rec.sink(), false));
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
    EXPECT_EQ(f->box()->text(), "List<Integer>");
    click(f->box());
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1].valueUnit()->value, std::optional<Value>(keystone::IntegerValue{2}));
    ASSERT_TRUE(save);
    EXPECT_TRUE(rec.reports.empty()) << "a form reports only through Update";
    opened.push_back(toUnit(0));
    save(opened);
    ASSERT_EQ(rec.reports.size(), 1u);
    EXPECT_TRUE(rec.last().second);
    EXPECT_EQ(rec.last().first.valueUnit()->value->unitListValue().size(), 3u);

    // A viewer cannot open it.
    opened.clear();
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
    std::get<keystone::NormalTypeDetails>(type).structureId = "struct_colours";
    auto& rec = recorder<Unit>();
    auto* f = place(new ValueField(context, "Shade", toUnit("enum-val_a"), type, rec.sink(), true));
    ASSERT_NO_FATAL_FAILURE(showWindow());
    auto* select = dynamic_cast<SelectField<std::string>*>(f->row());
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->select()->label(), "light");
    EXPECT_TRUE(select->label()->variableFields().empty()) << "no binding for an enum";
    click(select->select());
    auto* list = select->select()->list();
    ASSERT_NE(list, nullptr);
    clickAt(list, list->rowRect(1).center());
    ASSERT_EQ(rec.reports.size(), 1u);
    EXPECT_EQ(rec.last().first, toUnit("enum-val_b"));
}

TEST_F(ValueFieldTest, TheTypeFieldOpensTheTypeFormAndCommitsWhatItSaves) {
    auto& rec = recorder<TypeDetails>();
    std::optional<FieldForms::TypeFlags> flags;
    context->forms.typeDetails = [&](const TypeDetails&, FieldForms::TypeFlags f, std::function<void(TypeDetails)> s) {
        flags = f;
        s(TypeDetails::empty(ValueType::boolean));
    };
    auto* f = place(new TypeField(context, optional(ValueType::string), false, true, rec.sink(), true));
    ASSERT_NO_FATAL_FAILURE(showWindow());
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

}  // namespace
}  // namespace fieldstest
