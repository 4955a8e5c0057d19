// The property fields of the visual editor: a panel of every kind, for a
// member who may edit and for one who may not, light and dark.

#include "gallery.hpp"

#include "atrium/fields/part_fields.hpp"
#include "atrium/fields/size_field.hpp"
#include "atrium/fields/unit_value_forms.hpp"
#include "atrium/fields/value_fields.hpp"

#include <QVBoxLayout>

namespace {

using namespace atrium;
using keystone::toUnit;
using keystone::Unit;

keystone::VarData parameter(std::string id, std::string name, keystone::ValueType type) {
    keystone::Variable v = keystone::Variable::empty(std::move(name));
    v.id = std::move(id);
    v.type = keystone::TypeDetails::empty(type);
    return keystone::VarData::parameter(std::move(v));
}

// A 260-wide column of fields, as the properties column shows them, with its
// field context: one variable, "cardWidth", of `widthType` in scope.
struct Column {
    QWidget* root;
    QVBoxLayout* column;
    FieldContext* context;
};
Column fieldColumn(bool canEdit, keystone::ValueType widthType) {
    auto* root = new QWidget;
    root->setFixedWidth(260);
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(12);
    auto* context = new FieldContext(root);
    context->setCanEdit(canEdit);
    context->setScope({parameter("var_width", "cardWidth", widthType)});
    return {root, column, context};
}

QWidget* panel(bool canEdit, int part) {
    auto [root, column, context] = fieldColumn(canEdit, keystone::ValueType::double_);
    const auto ignore = [](const Unit&, bool) {};
    if (part == 0) {
        column->addWidget(new BooleanField(context, "Clip", toUnit(true), ignore, true, {.hint = QString("Cuts off the children")}));
        using Item = lumen::LumenSelectItem<int>;
        column->addWidget(new SelectField<int>(context, "Shape", 0, {Item::single("Rectangle", 0), Item::single("Circle", 1)},
                                               [](const int&, bool) {}));
        column->addWidget(new TabField(context, "Direction", 1,
                                       {lumen::LumenTabItem::label(0, "Row"), lumen::LumenTabItem::label(1, "Column")},
                                       [](const QVariant&, bool) {}));
        column->addWidget(new DoubleField(context, "Opacity", toUnit(0.35), ignore, true));
        column->addWidget(new DoubleField(context, "Rotation", toUnit(-12.5), ignore, true, {.negative = true}));
        column->addWidget(new IntegerField(context, "Max Lines", toUnit(std::int64_t(3)), ignore, true, {.nullable = true}));
        column->addWidget(new DoubleField(context, "Value", keystone::nullUnit(keystone::ValueKind::double_), ignore, true,
                                          {.nullable = true}));
        column->addWidget(new DoubleField(context, "Width", Unit::ofVariable("var_width", {}, keystone::ValueKind::double_),
                                          ignore, true));
        column->addWidget(new DoubleField(context, "Height", Unit::ofVariable("var_gone", {}, keystone::ValueKind::double_),
                                          ignore, true));
        column->addWidget(new ContentField(context, "Content", toUnit("Hello, world"), ignore, true));
        column->addWidget(new DateTimeField(context, "Due",
                                            toUnit(sprig::DateTime::fromCivil({2024, 3, 1, 9, 5, 0, 0}, false)), ignore,
                                            true, {.nullable = true}));
        column->addWidget(new DurationField(context, "Time",
                                            toUnit(keystone::DurationData{86'400'000'000, keystone::DurationUnit::hours}),
                                            ignore, true));
    } else {
        column->addWidget(new AlignmentField(context, keystone::ElementAlignment::center(),
                                             [](const keystone::ElementAlignment&, bool) {}));
        column->addWidget(new OffsetField(context, {toUnit(0.0), toUnit(48.0)}, [](const keystone::ElementOffset&, bool) {}));
        column->addWidget(new GapField(context, {toUnit(8.0), toUnit(0.0)}, [](const keystone::ElementGap&, bool) {}));
        column->addWidget(new PaddingField(context, {toUnit(8.0), toUnit(16.0), toUnit(8.0), toUnit(16.0)},
                                           [](const keystone::ElementPadding&, bool) {}));
        column->addWidget(new PaddingField(context, {toUnit(1.0), toUnit(2.0), toUnit(3.0), toUnit(4.0)},
                                           [](const keystone::ElementPadding&, bool) {}));
        column->addWidget(new RadiusField(context, keystone::ElementRadius::same(toUnit(4.0)),
                                          [](const keystone::ElementRadius&, bool) {}));
        column->addWidget(new SafeAreaField(context, {toUnit(true), toUnit(false), toUnit(true), toUnit(false)},
                                            [](const keystone::ElementSafeArea&, bool) {}));
        column->addWidget(new SizeField(context, "Width", keystone::ElementLength::empty(200.0), false,
                                        [](const keystone::ElementLength&, bool) {},
                                        {{keystone::SizingMode::fitContent, true}, {keystone::SizingMode::fixed, true}}));
        column->addWidget(new SizeField(context, "Height", keystone::ElementLength::empty(std::nullopt), true,
                                        [](const keystone::ElementLength&, bool) {}));
        column->addWidget(new ValueField(context, "Items", Unit::ofValue(keystone::UnitListValue{}),
                                         keystone::TypeDetails::listOf(keystone::TypeDetails::empty(keystone::ValueType::string)),
                                         ignore, true));
        column->addWidget(new TypeField(context, keystone::TypeDetails::empty(keystone::ValueType::integer), false, true,
                                        [](const keystone::TypeDetails&, bool) {}));
    }
    column->addStretch(1);
    root->adjustSize();
    return root;
}

// A list value that allows variables (a literal and a bound item): its field,
// and its form as the side sheet holds it.
QWidget* listValue(bool canEdit) {
    auto [root, column, context] = fieldColumn(canEdit, keystone::ValueType::integer);
    const auto itemType = keystone::TypeDetails::empty(keystone::ValueType::integer);
    const std::vector<Unit> items{toUnit(std::int64_t(8)), Unit::ofVariable("var_width", {}, keystone::ValueKind::integer)};
    column->addWidget(new ValueField(context, "Widths", toUnit(items), keystone::TypeDetails::listOf(itemType),
                                     [](const Unit&, bool) {}, true));
    auto* sheet = new UnitListValueForm(context, itemType, items, true, {});
    sheet->setFixedHeight(300);
    column->addWidget(sheet);
    root->adjustSize();
    return root;
}

FW_GALLERY_PAGE("fields", [](gallery::GalleryPage& page) {
    page.section("Property fields");
    page.addRow("editor", {panel(true, 0), panel(true, 1)});
    page.addRow("viewer", {panel(false, 0), panel(false, 1)});
    page.addRow("list value", {listValue(true), listValue(false)});
});

}  // namespace
