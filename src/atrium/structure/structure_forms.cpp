#include "atrium/structure/structure_forms.hpp"

#include "atrium/forms/atrium_form.hpp"
#include "atrium/forms/dialogs.hpp"
#include "atrium/forms/fields.hpp"
#include "atrium/forms/layout_fields.hpp"
#include "atrium/forms/strings.hpp"

#include "keystone/structure/structure_names.hpp"
#include "keystone/values/value_type.hpp"
#include "lumen/components/button.hpp"
#include "lumen/components/display.hpp"
#include "lumen/components/popup_menu.hpp"
#include "lumen/components/text_field.hpp"
#include "lumen/icons.hpp"
#include "lumen/lumen.hpp"
#include "lumen/tokens.hpp"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace atrium {

using keystone::EnumValue;
using keystone::Structure;
using keystone::StructureType;
using keystone::TypeField;

namespace {

std::string ss(const QString& s) { return s.toStdString(); }

std::optional<std::string> trimmedOrNone(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    return ss(t);
}

lumen::LumenText* errorText(QWidget* parent) {
    auto* label = new lumen::LumenText(
        QString(),
        [](const QWidget* w) { return lumen::Lumen::text(w).textSmall.withColor(lumen::Lumen::colors(w).basic.red); },
        parent);
    label->setWordWrap(true);
    label->hide();
    return label;
}

void showError(lumen::LumenText* label, const std::optional<std::string>& message) {
    label->setText(message ? qs(*message) : QString());
    label->setVisible(message.has_value());
}

// "OR" between two rules.
QWidget* orRule() {
    auto* w = new QWidget;
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(8);
    row->addWidget(new FormDivider, 1);
    row->addWidget(new lumen::LumenText(QStringLiteral("OR"),
                                        [](const QWidget* x) { return lumen::Lumen::text(x).labelTiny; }));
    row->addWidget(new FormDivider, 1);
    return w;
}

std::shared_ptr<StructureFormViewModel> formViewModel(const LayoutScope& scope) {
    return scope.container->read(structureFormViewModelProvider, StructureFormIds{scope.projectId, scope.layoutId});
}

// The field and value forms' submit: `draft` goes to `save` and the form
// closes after, unless its name has a problem, which then shows instead.
template <typename Item>
QCoro::Task<void> saveItem(QWidget* form, StringField* name, bool nameProblem,
                           std::function<QCoro::Task<void>(Item)> save, Item draft) {
    if (nameProblem) {
        name->field()->setAutovalidate(true);
        name->field()->validate();
        co_return;
    }
    QPointer<QWidget> self(form);
    auto saving = save(std::move(draft));
    co_await saving;
    if (self) closeDialog(self);
}

char32_t fieldIcon(const keystone::TypeDetails& type) {
    const keystone::TypeDetails* t = &type;
    while (const auto* l = t->list()) t = &*l->type;
    const auto value = t->valueType();
    return keystone::valueTypeIcon(value.value_or(keystone::ValueType::string));
}

}  // namespace

// ---- names ----

std::optional<QString> typeFieldNameProblem(const QString& name, const TypeField& field, const Structure& structure) {
    if (auto failure = keystone::FieldName(ss(name)).failure()) return qs(*failure);
    if (const auto* t = structure.properties.type())
        for (const auto& f : t->fields)
            if (f.id != field.id && f.name == ss(name)) return QStringLiteral("Field with this name already exists");
    return std::nullopt;
}

std::optional<QString> enumValueNameProblem(const QString& name, const EnumValue& value, const Structure& structure) {
    if (auto failure = keystone::ValueName(ss(name)).failure()) return qs(*failure);
    if (const auto* e = structure.properties.enums())
        for (const auto& v : e->values)
            if (v.id != value.id && v.name == ss(name)) return QStringLiteral("Value with this name already exists");
    return std::nullopt;
}

// ---- opening ----

void openTypeForm(QWidget* anchor, LayoutScope scope, std::optional<Structure> structure,
                  std::optional<std::string> folderId) {
    showFormDialog(anchor, new StructureForm(std::move(scope), StructureType::type, std::move(structure), std::move(folderId)));
}

void openEnumForm(QWidget* anchor, LayoutScope scope, std::optional<Structure> structure,
                  std::optional<std::string> folderId) {
    showFormDialog(anchor, new StructureForm(std::move(scope), StructureType::enums, std::move(structure), std::move(folderId)));
}

void openTypeFieldForm(QWidget* anchor, LayoutScope scope, Structure structure, FieldSave save,
                       std::optional<TypeField> field) {
    showFormDialog(anchor, new TypeFieldForm(std::move(scope), std::move(structure), std::move(save), std::move(field)));
}

void openEnumValueForm(QWidget* anchor, LayoutScope scope, Structure structure, ValueSave save,
                       std::optional<EnumValue> value) {
    showFormDialog(anchor, new EnumValueForm(std::move(scope), std::move(structure), std::move(save), std::move(value)));
}

// ---- menus ----

namespace StructureContextMenus {

lumen::LumenMenuItems structure(QWidget* anchor, LayoutScope scope, const Structure& structure) {
    using Item = lumen::LumenContextMenuItem;
    QPointer<QWidget> at(anchor);
    return {
        Item::single(QStringLiteral("Edit"),
                     [at, scope, structure] {
                         if (!at) return;
                         if (structure.type == StructureType::enums) openEnumForm(at, scope, structure);
                         else openTypeForm(at, scope, structure);
                     }),
        Item::single(QStringLiteral("Duplicate"),
                     [scope, structure] {
                         auto vm = formViewModel(scope);
                         vm->duplicateStructure(structure);
                     }),
        Item::divider(),
        Item::single(QStringLiteral("Delete"),
                     [at, scope, structure] {
                         if (!at) return;
                         auto remove = formViewModel(scope)->deleteStructure(structure);
                         std::function<void()> run;
                         if (remove) run = [remove] { (*remove)(); };
                         showDeleteDialog(at, structure.type == StructureType::enums ? QStringLiteral("enum")
                                                                                    : QStringLiteral("type"),
                                          qs(structure.name), std::move(run));
                     }),
    };
}

lumen::LumenMenuItems folder(QWidget* anchor, LayoutScope scope, const keystone::FolderTree<Structure>& tree) {
    using Item = lumen::LumenContextMenuItem;
    QPointer<QWidget> at(anchor);
    const std::string id = tree.folder.id;
    return {
        Item::single(QStringLiteral("New Type"),
                     [at, scope, id] {
                         if (at) openTypeForm(at, scope, std::nullopt, id);
                     }),
        Item::single(QStringLiteral("New Enum"),
                     [at, scope, id] {
                         if (at) openEnumForm(at, scope, std::nullopt, id);
                     }),
        Item::single(QStringLiteral("Delete"),
                     [at, scope, tree] {
                         if (!at) return;
                         auto remove = formViewModel(scope)->deleteFolder(tree);
                         std::function<void()> run;
                         if (remove) run = [remove] { (*remove)(); };
                         showDeleteDialog(at, QStringLiteral("folder"), qs(tree.folder.name), std::move(run));
                     }),
    };
}

lumen::LumenMenuItems field(QWidget* anchor, LayoutScope scope, const Structure& structure, const TypeField& field,
                            FieldSave save, std::function<void()> remove) {
    using Item = lumen::LumenContextMenuItem;
    QPointer<QWidget> at(anchor);
    return {
        Item::single(QStringLiteral("Edit"),
                     [at, scope, structure, field, save] {
                         if (at) openTypeFieldForm(at, scope, structure, save, field);
                     }),
        Item::single(QStringLiteral("Delete"), std::move(remove)),
    };
}

lumen::LumenMenuItems value(QWidget* anchor, LayoutScope scope, const Structure& structure, const EnumValue& value,
                            ValueSave save, std::function<void()> remove) {
    using Item = lumen::LumenContextMenuItem;
    QPointer<QWidget> at(anchor);
    lumen::LumenMenuItems items{Item::single(QStringLiteral("Edit"), [at, scope, structure, value, save] {
        if (at) openEnumValueForm(at, scope, structure, save, value);
    })};
    const auto* e = structure.properties.enums();
    if (e && e->values.size() > 1) items.push_back(Item::single(QStringLiteral("Delete"), std::move(remove)));
    return items;
}

}  // namespace StructureContextMenus

// ---- rows ----

StructureItemRow::StructureItemRow(char32_t icon, QString name, QString typeName, lumen::LumenMenuItems menu,
                                   std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), icon_(icon), name_(std::move(name)), typeName_(std::move(typeName)), onTap_(std::move(onTap)) {
    setFixedHeight(30);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 4, 0);
    row->addStretch(1);
    menu_ = new lumen::LumenPopupMenu(std::move(menu), lumen::icons::more, {.width = 80, .background = false}, this);
    menu_->setObjectName(QStringLiteral("rowMenu"));
    row->addWidget(menu_);
}

QSize StructureItemRow::sizeHint() const { return {200, 30}; }

void StructureItemRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto& colors = lumen::Lumen::colors(this);
    p.setPen(Qt::NoPen);
    p.setBrush(colors.widget.base);
    p.drawPath(lumen::LumenRadius::xs().path(rect()));
    const QRectF tile(4, 4, 22, 22);
    p.setBrush(colors.surface);
    p.drawPath(lumen::LumenRadius::xxs().path(tile));
    lumen::paintIcon(p, tile.adjusted(4, 4, -4, -4), icon_, colors.text.primary);

    const int right = menu_->geometry().left() - 4;
    const auto nameStyle = lumen::Lumen::text(this).textSmall;
    const auto typeStyle = lumen::Lumen::text(this).textTiny.withColor(colors.text.secondary);
    QFontMetrics nameMetrics(nameStyle.font), typeMetrics(typeStyle.font);
    const int typeWidth = typeName_.isEmpty() ? 0 : typeMetrics.horizontalAdvance(typeName_) + 4;
    const int nameLeft = 32;
    const int nameWidth = std::max(0, right - nameLeft - typeWidth);
    const QString shownName = nameMetrics.elidedText(name_, Qt::ElideRight, nameWidth);
    const int baseline = (height() + nameMetrics.ascent() - nameMetrics.descent()) / 2;
    p.setFont(nameStyle.font);
    p.setPen(nameStyle.color);
    p.drawText(nameLeft, baseline, shownName);
    if (!typeName_.isEmpty()) {
        p.setFont(typeStyle.font);
        p.setPen(typeStyle.color);
        p.drawText(nameLeft + nameMetrics.horizontalAdvance(shownName) + 4, baseline, typeName_);
    }
}

void StructureItemRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
    QWidget::mouseReleaseEvent(event);
}

// ---- type and enum forms ----

StructureForm::StructureForm(LayoutScope scope, StructureType kind, std::optional<Structure> structure,
                             std::optional<std::string> folderId, QWidget* parent)
    : QWidget(parent), scope_(std::move(scope)), isNew_(!structure) {
    setObjectName(kind == StructureType::enums ? QStringLiteral("EnumForm") : QStringLiteral("TypeForm"));
    vm_ = formViewModel(scope_);
    if (structure) {
        copy_ = *structure;
    } else {
        copy_ = Structure::empty(kind, scope_.layoutId);
        copy_.folderId = std::move(folderId);
    }
    const bool isEnum = kind == StructureType::enums;
    QPointer<StructureForm> self(this);

    auto* nameLabel = AtriumFields::string(
        QStringLiteral("Name"),
        [self](const QString& text) {
            if (self) self->copy_.name = ss(text);
        },
        qs(copy_.name),
        {.hint = isEnum ? QStringLiteral("Use PascalCase for enum names, e.g. UserRole and ProductOrderStatus")
                        : QStringLiteral("Use PascalCase for type names, e.g. User and ProductOrder"),
         .validator = [self](const QString& text) -> std::optional<QString> {
             if (!self) return std::nullopt;
             if (auto failure = keystone::StructureName(ss(text)).failure()) return qs(*failure);
             for (const auto& s : self->vm_->structures())
                 if (s.id != self->copy_.id && s.name == ss(text))
                     return QStringLiteral("Structure with this name already exists");
             return std::nullopt;
         }});
    name_ = static_cast<StringField*>(nameLabel->child());
    std::vector<QWidget*> first{nameLabel};

    std::vector<lumen::LumenSelectItem<std::string>> folders;
    if (const auto& value = vm_->state().value)
        for (const auto& f : value->layout.folders)
            if (f.type == keystone::FolderType::structures) folders.push_back(lumen::LumenSelectItem<std::string>::single(qs(f.name), f.id));
    if (!folders.empty()) {
        folders.insert(folders.begin(), lumen::LumenSelectItem<std::string>::single(QStringLiteral("--"), std::string()));
        first.push_back(AtriumFields::select<std::string>(
            std::move(folders), QStringLiteral("Folder"),
            [self](const std::string& id) {
                if (self) self->copy_.folderId = id.empty() ? std::nullopt : std::optional(id);
            },
            std::optional(copy_.folderId.value_or(std::string()))));
    }
    first.push_back(AtriumFields::string(
        QStringLiteral("Description"),
        [self](const QString& text) {
            if (self) self->copy_.description = trimmedOrNone(text);
        },
        qs(copy_.description.value_or(std::string())), {.decoration = {.maxLines = 3}}));

    auto* head = new AtriumModule(isNew_ ? (isEnum ? QStringLiteral("Enum") : QStringLiteral("Type")) : qs(copy_.name),
                                  first);

    auto* body = new AtriumModule(isEnum ? QStringLiteral("Values") : QStringLiteral("Fields"), {});
    auto* rowsBox = new QWidget;
    rows_ = new QVBoxLayout(rowsBox);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(4);
    body->addField(rowsBox);
    add_ = new lumen::LumenButton(
        isEnum ? QStringLiteral("Add Value") : QStringLiteral("Add Field"),
        {.onTap =
             [self, isEnum] {
                 if (!self) return;
                 if (isEnum)
                     openEnumValueForm(self, self->scope_, self->copy_,
                                       self->itemSave(&StructureFormViewModel::onEnumValueChanged), std::nullopt);
                 else
                     openTypeFieldForm(self, self->scope_, self->copy_,
                                       self->itemSave(&StructureFormViewModel::onTypeFieldChanged), std::nullopt);
             },
         .size = lumen::WidgetSize::small,
         .type = lumen::ButtonType::properties});
    body->addField(add_);
    valuesError_ = errorText(this);
    body->addField(valuesError_);
    if (isNew_ && !isEnum) {
        body->addField(orRule());
        auto* sampleLabel = AtriumFields::string(
            QStringLiteral("Sample data"),
            [self](const QString& text) {
                if (self) self->sample_ = trimmedOrNone(text);
            },
            QString(),
            {.decoration = {.maxLines = std::nullopt},
             .hint = QStringLiteral("JSON data to be used as sample data. Fields that are added above will be ignored.")});
        sample_field_ = static_cast<StringField*>(sampleLabel->child());
        body->addField(sampleLabel);
        sampleError_ = errorText(this);
        body->addField(sampleError_);
    }

    form_ = new AtriumForm({.submitLabel = isNew_ ? QStringLiteral("Create") : QStringLiteral("Update"),
                            .onSubmitAsync = [self]() -> QCoro::Task<void> {
                                if (self) co_await self->submit();
                            }},
                           {head, new FormDivider, body});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form_);
    rebuildRows();
    sub_ = vm_->changes().subscribe([self](const StructureFormViewModel::State& state) {
        if (self) self->follow(state);
    });
}

StructureForm::~StructureForm() = default;

lumen::LumenTextField* StructureForm::nameField() const { return name_->field(); }
lumen::LumenTextField* StructureForm::sampleField() const { return sample_field_ ? sample_field_->field() : nullptr; }
QString StructureForm::valuesError() const { return valuesError_->isVisibleTo(this) ? valuesError_->text() : QString(); }
QString StructureForm::sampleError() const {
    return sampleError_ && sampleError_->isVisibleTo(this) ? sampleError_->text() : QString();
}

std::vector<QWidget*> StructureForm::rows() const {
    std::vector<QWidget*> out;
    for (int i = 0; i < rows_->count(); ++i)
        if (auto* w = rows_->itemAt(i)->widget()) out.push_back(w);
    return out;
}

void StructureForm::setCopy(Structure copy) {
    copy_ = std::move(copy);
    rebuildRows();
    follow(vm_->state());
}

template <typename Item>
std::function<QCoro::Task<void>(Item)> StructureForm::itemSave(Structure (*edit)(Structure, const Item&)) {
    QPointer<StructureForm> self(this);
    return [self, edit](Item item) -> QCoro::Task<void> {
        if (self) self->setCopy(edit(self->copy_, item));
        co_return;
    };
}

template <typename Item>
std::function<void()> StructureForm::itemRemove(QString kind, Item item, Structure (*edit)(Structure, const Item&)) {
    QPointer<StructureForm> self(this);
    return [self, kind, item, edit] {
        if (!self) return;
        showDeleteDialog(self, kind, qs(item.name), [self, item, edit] {
            if (self) self->setCopy(edit(self->copy_, item));
        });
    };
}

void StructureForm::rebuildRows() {
    while (auto* item = rows_->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    QPointer<StructureForm> self(this);
    if (const auto* t = copy_.properties.type()) {
        const auto structures = vm_->structures();
        const FieldSave save = itemSave(&StructureFormViewModel::onTypeFieldChanged);
        for (const auto& f : t->fields) {
            auto remove = itemRemove(QStringLiteral("type field"), f, &StructureFormViewModel::onTypeFieldDeleted);
            auto menu = StructureContextMenus::field(this, scope_, copy_, f, save, std::move(remove));
            auto* row = new StructureItemRow(fieldIcon(f.type), qs(f.name), qs(f.type.typeName(structures)),
                                             std::move(menu), [self, f, save] {
                                                 if (self) openTypeFieldForm(self, self->scope_, self->copy_, save, f);
                                             });
            rows_->addWidget(row);
        }
    } else if (const auto* e = copy_.properties.enums()) {
        const ValueSave save = itemSave(&StructureFormViewModel::onEnumValueChanged);
        for (const auto& v : e->values) {
            auto remove = itemRemove(QStringLiteral("enum value"), v, &StructureFormViewModel::onEnumValueDeleted);
            auto menu = StructureContextMenus::value(this, scope_, copy_, v, save, std::move(remove));
            auto* row = new StructureItemRow(keystone::valueTypeIcon(keystone::ValueType::enums), qs(v.name), QString(),
                                             std::move(menu), [self, v, save] {
                                                 if (self) openEnumValueForm(self, self->scope_, self->copy_, save, v);
                                             });
            rows_->addWidget(row);
        }
    }
}

void StructureForm::follow(const StructureFormViewModel::State& state) {
    form_->setLoading(state.isLoading);
    showErrors_ = state.isError;
    name_->field()->setAutovalidate(showErrors_);
    if (showErrors_) name_->field()->validate();
    else name_->field()->resetValidation();
    showError(valuesError_, showErrors_ && copy_.properties.enums() ? copy_.properties.validValuesOrFields() : std::nullopt);
    if (sampleError_) showError(sampleError_, showErrors_ ? sampleProblem_ : std::nullopt);
}

QCoro::Task<void> StructureForm::submit() {
    QPointer<StructureForm> self(this);
    auto vm = vm_;
    const Structure copy = copy_;
    bool saved = false;
    if (sample_) {
        auto creating = vm->createStructureFromSampleData(copy, *sample_);
        const SampleOutcome outcome = co_await creating;
        if (!self) co_return;
        sampleProblem_ = outcome.sampleError;
        saved = outcome.saved;
    } else {
        auto saving = vm->saveStructure(copy);
        saved = co_await saving;
        if (!self) co_return;
        sampleProblem_.reset();
    }
    if (saved) closeDialog(this);
    else follow(vm->state());
}

// ---- field form ----

TypeFieldForm::TypeFieldForm(LayoutScope scope, Structure structure, FieldSave save, std::optional<TypeField> field,
                             QWidget* parent)
    : QWidget(parent), scope_(std::move(scope)), structure_(std::move(structure)), save_(std::move(save)) {
    setObjectName(QStringLiteral("TypeFieldForm"));
    vm_ = formViewModel(scope_);
    const bool isNew = !field;
    draft_ = field ? *field : TypeField::empty();
    QPointer<TypeFieldForm> self(this);

    auto* nameLabel = AtriumFields::string(
        QStringLiteral("Name"),
        [self](const QString& text) {
            if (self) self->draft_.name = ss(text);
        },
        qs(draft_.name),
        {.hint = QStringLiteral("Use camelCase for field name e.g. username and firstName."),
         .validator = [self](const QString& text) -> std::optional<QString> {
             if (!self) return std::nullopt;
             return typeFieldNameProblem(text, self->draft_, self->structure_);
         }});
    name_ = static_cast<StringField*>(nameLabel->child());
    auto* keyLabel = AtriumFields::string(
        QStringLiteral("JSON key"),
        [self](const QString& text) {
            if (self) self->draft_.jsonKey = trimmedOrNone(text);
        },
        qs(draft_.jsonKey.value_or(std::string())),
        {.hint = QStringLiteral("Used when key in JSON (from API) is different from the name of the field.")});
    jsonKey_ = static_cast<StringField*>(keyLabel->child());
    auto* descriptionLabel = AtriumFields::string(
        QStringLiteral("Description"),
        [self](const QString& text) {
            if (self) self->draft_.description = ss(text.trimmed());
        },
        qs(draft_.description.value_or(std::string())));
    auto* head = new AtriumModule(isNew ? QStringLiteral("Type Field") : qs(draft_.name),
                                  {nameLabel, keyLabel, descriptionLabel});

    auto* typeLabel = LayoutFields::type(
        scope_, false, QStringLiteral("Type"), true,
        [self](const keystone::TypeDetails& type) {
            if (self) self->setType(type);
        },
        draft_.type);
    auto* valueBox = new QWidget;
    valueSlot_ = new QVBoxLayout(valueBox);
    valueSlot_->setContentsMargins(0, 0, 0, 0);
    auto* defaultLabel = AtriumFields::boolean(
        QStringLiteral("Whether the above value is the field's default value or not"), QStringLiteral("Default"),
        [self](bool on) {
            if (self) self->draft_.hasDefaultValue = on;
        },
        draft_.hasDefaultValue);
    auto* body = new AtriumModule(QStringLiteral("Value"), {typeLabel, valueBox, defaultLabel});

    form_ = new AtriumForm({.submitLabel = isNew ? QStringLiteral("Create") : QStringLiteral("Update"),
                            .onSubmitAsync = [self]() -> QCoro::Task<void> {
                                if (self) co_await self->submit();
                            }},
                           {head, new FormDivider, body});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form_);
    setType(draft_.type);
    if (field) draft_.value = field->value;  // opening shows the stored value, not the type's default
    if (value_) value_->setValue(draft_.value);
    sub_ = vm_->changes().subscribe([self](const StructureFormViewModel::State& state) {
        if (self) self->form_->setLoading(state.isLoading);
    });
}

TypeFieldForm::~TypeFieldForm() = default;

lumen::LumenTextField* TypeFieldForm::nameField() const { return name_->field(); }
lumen::LumenTextField* TypeFieldForm::jsonKeyField() const { return jsonKey_->field(); }

void TypeFieldForm::setType(const keystone::TypeDetails& type) {
    draft_.type = type;
    draft_ = draft_.changeValue(vm_->structures());
    if (value_) value_->deleteLater();
    QPointer<TypeFieldForm> self(this);
    value_ = LayoutFields::multi(
        scope_, QStringLiteral("Value"),
        [self](const std::optional<keystone::Value>& v) {
            if (self) self->draft_.value = v;
        },
        draft_.type, draft_.value);
    valueSlot_->addWidget(value_);
}

QCoro::Task<void> TypeFieldForm::submit() {
    return saveItem(this, name_, typeFieldNameProblem(name_->text(), draft_, structure_).has_value(), save_, draft_);
}

// ---- value form ----

EnumValueForm::EnumValueForm(LayoutScope scope, Structure structure, ValueSave save, std::optional<EnumValue> value,
                             QWidget* parent)
    : QWidget(parent), structure_(std::move(structure)), save_(std::move(save)) {
    setObjectName(QStringLiteral("EnumValueForm"));
    vm_ = formViewModel(scope);
    const bool isNew = !value;
    draft_ = value ? *value : EnumValue::empty();
    QPointer<EnumValueForm> self(this);
    auto* nameLabel = AtriumFields::string(
        QStringLiteral("Name"),
        [self](const QString& text) {
            if (self) self->draft_.name = ss(text);
        },
        qs(draft_.name),
        {.validator = [self](const QString& text) -> std::optional<QString> {
            if (!self) return std::nullopt;
            return enumValueNameProblem(text, self->draft_, self->structure_);
        }});
    name_ = static_cast<StringField*>(nameLabel->child());
    auto* descriptionLabel = AtriumFields::string(
        QStringLiteral("Description"),
        [self](const QString& text) {
            if (self) self->draft_.description = ss(text.trimmed());
        },
        qs(draft_.description.value_or(std::string())));
    auto* module = new AtriumModule(isNew ? QStringLiteral("Enum Value") : qs(draft_.name), {nameLabel, descriptionLabel});
    form_ = new AtriumForm({.submitLabel = isNew ? QStringLiteral("Create") : QStringLiteral("Update"),
                            .onSubmitAsync = [self]() -> QCoro::Task<void> {
                                if (self) co_await self->submit();
                            }},
                           {module});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form_);
    sub_ = vm_->changes().subscribe([self](const StructureFormViewModel::State& state) {
        if (self) self->form_->setLoading(state.isLoading);
    });
}

EnumValueForm::~EnumValueForm() = default;

lumen::LumenTextField* EnumValueForm::nameField() const { return name_->field(); }

QCoro::Task<void> EnumValueForm::submit() {
    return saveItem(this, name_, enumValueNameProblem(name_->text(), draft_, structure_).has_value(), save_, draft_);
}

}  // namespace atrium
