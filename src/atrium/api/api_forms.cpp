#include "atrium/api/api_forms.hpp"

#include "atrium/api/api_form_parts.hpp"
#include "atrium/forms/atrium_form.hpp"
#include "atrium/forms/dialogs.hpp"
#include "atrium/forms/fields.hpp"
#include "atrium/forms/indicators.hpp"
#include "atrium/forms/layout_fields.hpp"
#include "atrium/forms/strings.hpp"

#include "keystone/api/api_names.hpp"
#include "lumen/components/button.hpp"
#include "lumen/components/display.hpp"
#include "lumen/components/popup_menu.hpp"
#include "lumen/icons.hpp"
#include "lumen/lumen.hpp"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace atrium {

using keystone::Api;
using keystone::ApiGroup;
using keystone::ApiValue;
using keystone::SpecificApiValue;
using keystone::TypeDetails;
using keystone::ValueType;
using keystone::Variable;
using keystone::VariableApiValue;
using lumen::LumenContextMenuItem;

namespace {

lumen::LumenTextField* textFieldOf(lumen::LumenLabel* label) {
    return static_cast<StringField*>(label->child())->field();
}

const lumen::LumenFieldDecoration kMultiLine{.maxLines = std::nullopt};

// What a description field stores: the text trimmed, none when nothing is left.
std::optional<std::string> trimmedDescription(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    return t.toStdString();
}

const Variable* findVariable(const std::vector<Variable>& variables, const std::string& id) {
    auto it = std::ranges::find_if(variables, [&](const Variable& v) { return v.id == id; });
    return it != variables.end() ? &*it : nullptr;
}

// Opens the value form on `owner` with `submit` as its action.
void openValueForm(QWidget* anchor, const ApiScope& scope, const ApiOwner& owner, ApiValueType type,
                   ApiSubmit<ApiValue> submit, std::optional<ApiValue> value) {
    showFormDialog(anchor, new ApiValueForm(scope, owner, type, std::move(submit), std::move(value)));
}
void openVariableForm(QWidget* anchor, const ApiScope& scope, const ApiOwner& owner, ApiVariableType type,
                      ApiSubmit<Variable> submit, std::optional<Variable> variable) {
    showFormDialog(anchor, new ApiVariableForm(scope, owner, type, std::move(submit), std::move(variable)));
}

// The row menu's "Edit" hands the form's result to `onChanged` and ends.
ApiSubmit<ApiValue> valueSubmit(ApiContextMenus::OnValue onChanged) {
    return [onChanged](ApiValue v) {
        if (onChanged) onChanged(v);
        return apiFormDone();
    };
}
ApiSubmit<Variable> variableSubmit(ApiContextMenus::OnVariable onChanged) {
    return [onChanged](Variable v) {
        if (onChanged) onChanged(v);
        return apiFormDone();
    };
}

lumen::LumenMenuItems valueMenu(QWidget* anchor, const ApiScope& scope, const ApiOwner& owner, const ApiValue& value,
                                ApiValueType type, ApiContextMenus::OnValue onChanged, std::function<void()> onDelete) {
    QPointer<QWidget> where(anchor);
    return {
        LumenContextMenuItem::single(QStringLiteral("Edit"),
                                     [where, scope, owner, value, type, onChanged] {
                                         if (where) openValueForm(where, scope, owner, type, valueSubmit(onChanged), value);
                                     }),
        LumenContextMenuItem::single(QStringLiteral("Delete"),
                                     [onDelete] {
                                         if (onDelete) onDelete();
                                     }),
    };
}

// The tile's square with the type's icon.
class TypeSquare : public QWidget {
public:
    explicit TypeSquare(char32_t icon) : icon_(icon) { setFixedSize(22, 22); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto& c = lumen::Lumen::colors(this);
        p.setPen(Qt::NoPen);
        p.setBrush(c.border.base);
        p.drawRoundedRect(QRectF(rect()), 4, 4);
        p.setPen(c.text.secondary);
        p.setFont(lumen::iconFont(icon_, 14));
        p.drawText(rect(), Qt::AlignCenter, QString::fromUcs4(&icon_, 1));
    }

private:
    char32_t icon_;
};

QWidget* tileRow(char32_t icon, const QString& name, const QString& typeName, QWidget* badge, lumen::LumenMenuItems items,
                 QWidget* tile) {
    tile->setFixedHeight(30);
    tile->setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new TypeSquare(icon));
    auto* n = new lumen::LumenText(name, [](const QWidget* w) { return lumen::Lumen::text(w).textSmall; });
    n->setObjectName(QStringLiteral("tileName"));
    n->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(n, 2);
    auto* t = new lumen::LumenText(typeName, [](const QWidget* w) {
        return lumen::Lumen::text(w).textSmall.withColor(lumen::Lumen::colors(w).text.secondary);
    });
    t->setObjectName(QStringLiteral("tileType"));
    t->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(t, 2);
    if (badge) row->addWidget(badge);
    auto* menu = new lumen::LumenPopupMenu(std::move(items), lumen::icons::more,
                                           {.align = plinth::MenuAlign::bottomRight, .size = lumen::WidgetSize::small,
                                            .width = 80, .background = false});
    menu->setObjectName(QStringLiteral("tileMenu"));
    row->addWidget(menu);
    return tile;
}

}  // namespace

QString apiValueKindTitle(ApiValueType type) {
    switch (type) {
        case ApiValueType::header: return QStringLiteral("Header");
        case ApiValueType::query: return QStringLiteral("Query");
        case ApiValueType::form: return QStringLiteral("Form Parameter");
        case ApiValueType::multipart: return QStringLiteral("Multipart Parameter");
    }
    return {};
}

std::vector<Variable> offeredVariables(const ApiOwner& owner, ApiValueType type) {
    std::vector<Variable> out;
    for (const Variable& v : ownVariables(owner)) {
        const auto vt = v.type.valueType();
        const bool plain = !vt || (*vt != ValueType::dateTime && *vt != ValueType::color && *vt != ValueType::type &&
                                   *vt != ValueType::file);
        if (type == ApiValueType::multipart || plain) out.push_back(v);
    }
    return out;
}

std::optional<QString> variableNameMessage(const ApiOwner& owner, const Variable& variable) {
    keystone::VariableName name(variable.name);
    if (!name.isValid()) return qs(*name.failure());
    const auto& variables = ownVariables(owner);
    if (std::ranges::any_of(variables, [&](const Variable& v) { return v.id != variable.id && v.name == variable.name; }))
        return QStringLiteral("Variable with this name already exists");
    return std::nullopt;
}

namespace ApiContextMenus {

lumen::LumenMenuItems headers(QWidget* anchor, const ApiScope& scope, const ApiOwner& owner, const ApiValue& value,
                              OnValue onChanged, std::function<void()> onDelete) {
    return valueMenu(anchor, scope, owner, value, ApiValueType::header, std::move(onChanged), std::move(onDelete));
}

lumen::LumenMenuItems queries(QWidget* anchor, const ApiScope& scope, const Api& api, const ApiValue& value,
                              OnValue onChanged, std::function<void()> onDelete) {
    return valueMenu(anchor, scope, api, value, ApiValueType::query, std::move(onChanged), std::move(onDelete));
}

lumen::LumenMenuItems bodyParams(QWidget* anchor, const ApiScope& scope, const Api& api, const ApiValue& value,
                                 ApiValueType type, OnValue onChanged, std::function<void()> onDelete) {
    return valueMenu(anchor, scope, api, value, type, std::move(onChanged), std::move(onDelete));
}

lumen::LumenMenuItems variables(QWidget* anchor, const ApiScope& scope, const ApiOwner& owner, const Variable& variable,
                                OnVariable onChanged, std::function<void()> onDelete) {
    QPointer<QWidget> where(anchor);
    return {
        LumenContextMenuItem::single(QStringLiteral("Edit"),
                                     [where, scope, owner, variable, onChanged] {
                                         if (where)
                                             openVariableForm(where, scope, owner, ApiVariableType::variable,
                                                              variableSubmit(onChanged), variable);
                                     }),
        LumenContextMenuItem::single(QStringLiteral("Delete"),
                                     [onDelete] {
                                         if (onDelete) onDelete();
                                     }),
    };
}

lumen::LumenMenuItems pathParams(QWidget* anchor, const ApiScope& scope, const Api& api, const Variable& variable,
                                 OnVariable onChanged) {
    QPointer<QWidget> where(anchor);
    return {LumenContextMenuItem::single(QStringLiteral("Edit"), [where, scope, api, variable, onChanged] {
        if (where) openVariableForm(where, scope, api, ApiVariableType::path, variableSubmit(onChanged), variable);
    })};
}

}  // namespace ApiContextMenus

// ---- tiles ----

ApiValueComponent::ApiValueComponent(ApiScope scope, ApiOwner owner, ApiValue value, ApiValueType type,
                                     ApiContextMenus::OnValue onChanged, std::function<void()> onDelete,
                                     QWidget* parent)
    : QWidget(parent), scope_(std::move(scope)), owner_(std::move(owner)), value_(std::move(value)), type_(type),
      onChanged_(std::move(onChanged)) {
    setObjectName(QStringLiteral("apiValueTile"));
    const auto structures = scope_.form()->state().value ? scope_.form()->state().value->structures
                                                         : std::vector<keystone::Structure>{};
    std::optional<TypeDetails> typeOf;
    QWidget* badge = nullptr;
    if (const auto* s = value_.specific()) {
        typeOf = TypeDetails(s->type);
    } else {
        const Variable* bound = findVariable(ownVariables(owner_), value_.variable()->variableId);
        if (bound) typeOf = bound->type;
        badge = AtriumIndicators::variable(type_, bound ? qs(bound->name) : QStringLiteral("Unknown"));
    }
    typeText_ = typeOf ? qs(typeOf->typeName(structures)) : QStringLiteral("Unknown");
    const auto vt = typeOf ? typeOf->valueType() : std::nullopt;
    lumen::LumenMenuItems items;
    switch (type_) {
        case ApiValueType::header: items = ApiContextMenus::headers(this, scope_, owner_, value_, onChanged_, onDelete); break;
        case ApiValueType::query:
            items = ApiContextMenus::queries(this, scope_, std::get<Api>(owner_), value_, onChanged_, onDelete);
            break;
        default:
            items = ApiContextMenus::bodyParams(this, scope_, std::get<Api>(owner_), value_, type_, onChanged_, onDelete);
    }
    tileRow(vt ? keystone::valueTypeIcon(*vt) : lumen::icons::variable, qs(value_.key()), typeText_, badge,
            std::move(items), this);
}

void ApiValueComponent::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        openValueForm(this, scope_, owner_, type_, valueSubmit(onChanged_), value_);
    QWidget::mouseReleaseEvent(event);
}

ApiVariableComponent::ApiVariableComponent(ApiScope scope, ApiOwner owner, Variable variable, ApiVariableType type,
                                           ApiContextMenus::OnVariable onChanged, std::function<void()> onDelete,
                                           QWidget* parent)
    : QWidget(parent), scope_(std::move(scope)), owner_(std::move(owner)), variable_(std::move(variable)), type_(type),
      onChanged_(std::move(onChanged)) {
    setObjectName(QStringLiteral("apiVariableTile"));
    const auto structures = scope_.form()->state().value ? scope_.form()->state().value->structures
                                                         : std::vector<keystone::Structure>{};
    const auto vt = variable_.type.valueType();
    auto items = type_ == ApiVariableType::path
                     ? ApiContextMenus::pathParams(this, scope_, std::get<Api>(owner_), variable_, onChanged_)
                     : ApiContextMenus::variables(this, scope_, owner_, variable_, onChanged_, std::move(onDelete));
    tileRow(vt ? keystone::valueTypeIcon(*vt) : lumen::icons::variable, qs(variable_.name),
            qs(variable_.type.typeName(structures)), nullptr, std::move(items), this);
}

void ApiVariableComponent::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        openVariableForm(this, scope_, owner_, type_, variableSubmit(onChanged_), variable_);
    QWidget::mouseReleaseEvent(event);
}

// ---- the value form ----

ApiValueForm::ApiValueForm(ApiScope scope, ApiOwner owner, ApiValueType type, ApiSubmit<ApiValue> onSubmit,
                           std::optional<ApiValue> value, QWidget* parent)
    : QWidget(parent), scope_(std::move(scope)), owner_(std::move(owner)), type_(type), onSubmit_(std::move(onSubmit)),
      draft_(value ? *value : ApiValue::empty()), offered_(offeredVariables(owner_, type)) {
    setObjectName(QStringLiteral("ApiValueForm"));
    QPointer<ApiValueForm> self(this);
    auto* key = AtriumFields::string(
        QStringLiteral("Key"),
        [self](const QString& text) {
            if (!self) return;
            std::visit([&](auto& v) { v.key = text.toStdString(); }, static_cast<keystone::ApiValueVariant&>(self->draft_));
        },
        qs(draft_.key()));
    const auto& description = draft_.specific() ? draft_.specific()->description : draft_.variable()->description;
    auto* describe = AtriumFields::string(
        QStringLiteral("Description"),
        [self](const QString& text) {
            if (!self) return;
            const std::string t = text.trimmed().toStdString();
            std::visit([&](auto& v) { v.description = t; }, static_cast<keystone::ApiValueVariant&>(self->draft_));
        },
        qs(description.value_or("")), {.decoration = kMultiLine});
    module_ = new AtriumModule(value ? qs(value->key()) : apiValueKindTitle(type), {key, describe});

    auto* valueBox = new QWidget;
    valueFields_ = new QVBoxLayout(valueBox);
    valueFields_->setContentsMargins(0, 0, 0, 0);
    valueFields_->setSpacing(12);
    auto* valueModule = new AtriumModule(QStringLiteral("Value"), {valueBox});

    form_ = new AtriumForm(
        {.submitLabel = value ? QStringLiteral("Update") : QStringLiteral("Create"),
         .onSubmitAsync = [self]() -> QCoro::Task<void> { return self ? self->submit() : apiFormDone(); }},
        {module_, new FormDivider, valueModule});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form_);
    rebuildValue();
}

void ApiValueForm::rebuildValue() {
    clearApiColumn(valueFields_);
    QPointer<ApiValueForm> self(this);
    const auto structures = scope_.layout().structures();

    std::vector<lumen::LumenSelectItem<std::string>> sources{
        lumen::LumenSelectItem<std::string>::single(QStringLiteral("Specific"), "specific")};
    if (!offered_.empty()) {
        std::vector<lumen::LumenSelectSingleItem<std::string>> entries;
        for (const Variable& v : offered_) entries.push_back({v.id, qs(v.name)});
        sources.push_back(lumen::LumenSelectItem<std::string>::group(QStringLiteral("Variables"), std::move(entries)));
    }
    const std::string source = draft_.specific() ? std::string("specific") : draft_.variable()->variableId;
    valueFields_->addWidget(AtriumFields::select<std::string>(
        std::move(sources), QStringLiteral("Source"),
        [self](const std::string& chosen) {
            if (!self) return;
            const std::string id = self->draft_.id();
            const std::string key = self->draft_.key();
            const auto description =
                self->draft_.specific() ? self->draft_.specific()->description : self->draft_.variable()->description;
            if (chosen == "specific")
                self->draft_ = SpecificApiValue{id, keystone::NormalTypeDetails{}, key,
                                                keystone::Value(keystone::StringValue{""}), description};
            else self->draft_ = VariableApiValue{id, key, chosen, description};
            self->rebuildValue();
        },
        source));

    const Variable* bound = draft_.variable() ? findVariable(offered_, draft_.variable()->variableId) : nullptr;
    std::optional<TypeDetails> type;
    if (const auto* s = draft_.specific()) type = TypeDetails(s->type);
    else if (bound) type = bound->type;
    valueFields_->addWidget(LayoutFields::type(
        scope_.layout(), false, QStringLiteral("Type"), false,
        [self](const TypeDetails& chosen) {
            if (!self || !self->draft_.specific() || !chosen.normal()) return;
            auto s = *self->draft_.specific();
            s.type = *chosen.normal();
            self->draft_ = ApiValue(s).changeValue(self->scope_.layout().structures());
            self->rebuildValue();
        },
        type, bool(draft_.specific()), true));

    const bool boundToFile = bound && bound->type.valueType() == ValueType::file;
    if (boundToFile) return;
    if (const auto* s = draft_.specific()) {
        valueFields_->addWidget(LayoutFields::multi(
            scope_.layout(), QStringLiteral("Value"),
            [self](const std::optional<keystone::Value>& v) {
                if (!self || !self->draft_.specific()) return;
                auto next = *self->draft_.specific();
                next.value = v.value_or(keystone::Value(keystone::StringValue{""}));
                self->draft_ = next;
            },
            TypeDetails(s->type), s->value));
    } else {
        const TypeDetails shown = bound ? bound->type : TypeDetails::empty(ValueType::string);
        std::optional<keystone::Value> value = bound && bound->value ? bound->value
                                                                     : std::optional(keystone::Value(keystone::StringValue{""}));
        if (!bound) value = keystone::Value(keystone::StringValue{""});
        valueFields_->addWidget(LayoutFields::multi(scope_.layout(), QStringLiteral("Value"), {}, shown, value, false));
    }
}

QCoro::Task<void> ApiValueForm::submit() {
    QPointer<ApiValueForm> self(this);
    auto fn = onSubmit_;
    auto running = fn(draft_);
    co_await running;
    if (self) closeDialog(self);
}

// ---- the variable form ----

ApiVariableForm::ApiVariableForm(ApiScope scope, ApiOwner owner, ApiVariableType type, ApiSubmit<Variable> onSubmit,
                                 std::optional<Variable> variable, QWidget* parent)
    : QWidget(parent), scope_(std::move(scope)), owner_(std::move(owner)), type_(type), onSubmit_(std::move(onSubmit)),
      draft_(variable ? *variable : Variable::empty("variable")) {
    setObjectName(QStringLiteral("ApiVariableForm"));
    QPointer<ApiVariableForm> self(this);
    const bool path = type == ApiVariableType::path;
    // A path parameter's name belongs to the URL: shown, not edited here.
    auto* nameLabel = AtriumFields::string(
        QStringLiteral("Name"),
        [self](const QString& text) {
            if (self) self->draft_.name = text.toStdString();
        },
        qs(draft_.name),
        {.enabled = !path,
         .hint = QStringLiteral("Use camelCase for ") + (path ? QStringLiteral("path param") : QStringLiteral("variable")) +
                 QStringLiteral(" name e.g. username and firstName."),
         .validator = [self](const QString&) { return self ? self->nameMessage() : std::nullopt; }});
    name_ = textFieldOf(nameLabel);
    auto* describe = AtriumFields::string(
        QStringLiteral("Description"),
        [self](const QString& text) {
            if (self) self->draft_.description = text.trimmed().toStdString();
        },
        qs(draft_.description.value_or("")), {.decoration = kMultiLine});
    auto* module = new AtriumModule(variable ? qs(variable->name) : QStringLiteral("Variable"), {nameLabel, describe});

    auto* valueBox = new QWidget;
    valueFields_ = new QVBoxLayout(valueBox);
    valueFields_->setContentsMargins(0, 0, 0, 0);
    valueFields_->setSpacing(12);
    auto* valueModule = new AtriumModule(QStringLiteral("Value"), {valueBox});
    form_ = new AtriumForm(
        {.submitLabel = variable ? QStringLiteral("Update") : QStringLiteral("Create"),
         .onSubmitAsync = [self]() -> QCoro::Task<void> { return self ? self->submit() : apiFormDone(); }},
        {module, new FormDivider, valueModule});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form_);
    rebuildValue();
}

std::optional<QString> ApiVariableForm::nameMessage() const {
    if (type_ == ApiVariableType::path) return std::nullopt;
    return variableNameMessage(owner_, draft_);
}

void ApiVariableForm::rebuildValue() {
    clearApiColumn(valueFields_);
    QPointer<ApiVariableForm> self(this);
    valueFields_->addWidget(LayoutFields::type(
        scope_.layout(), false, QStringLiteral("Type"), false,
        [self](const TypeDetails& chosen) {
            if (!self) return;
            self->draft_.type = chosen;
            self->draft_ = self->draft_.changeValue(self->scope_.layout().structures());
            self->rebuildValue();
        },
        draft_.type, true, true));
    if (draft_.type.valueType() == ValueType::file) return;
    valueFields_->addWidget(LayoutFields::multi(
        scope_.layout(), QStringLiteral("Value"),
        [self](const std::optional<keystone::Value>& v) {
            if (self) self->draft_.value = v;
        },
        draft_.type, draft_.value));
}

QCoro::Task<void> ApiVariableForm::submit() {
    QPointer<ApiVariableForm> self(this);
    if (nameMessage()) {
        refused_ = true;
        name_->setAutovalidate(true);
        name_->validate();
        co_return;
    }
    auto fn = onSubmit_;
    auto running = fn(draft_);
    co_await running;
    if (self) closeDialog(self);
}

// ---- the group form ----

ApiGroupForm::ApiGroupForm(ApiScope scope, std::optional<ApiGroup> group, QWidget* parent)
    : QWidget(parent), scope_(std::move(scope)), vm_(scope_.form()),
      draft_(group ? *group : ApiGroup::empty(scope_.layoutId)) {
    setObjectName(QStringLiteral("ApiGroupForm"));
    QPointer<ApiGroupForm> self(this);
    auto* nameLabel = AtriumFields::string(
        QStringLiteral("Name"),
        [self](const QString& text) {
            if (self) self->draft_.name = text.toStdString();
        },
        qs(draft_.name),
        {.hint = QStringLiteral("Use PascalCase for API Group names, e.g. User and Product"),
         .validator = [self](const QString&) { return self ? self->nameMessage() : std::nullopt; }});
    name_ = textFieldOf(nameLabel);
    auto* describe = AtriumFields::string(
        QStringLiteral("Description"),
        [self](const QString& text) {
            if (self) self->draft_.description = trimmedDescription(text);
        },
        qs(draft_.description.value_or("")), {.decoration = kMultiLine});
    auto* module = new AtriumModule(group ? qs(group->name) : QStringLiteral("API Group"), {nameLabel, describe});

    const ApiFormDraft<ApiGroup> lists(this, scope_, draft_, [this] { rebuildLists(); });
    auto* variablesModule = new AtriumModule(QStringLiteral("Variables"), {apiListBox(variables_)});
    variablesModule->addField(apiAddButton(QStringLiteral("Add Variable"), newApiVariable(lists)));
    auto* headersModule = new AtriumModule(QStringLiteral("Headers"), {apiListBox(headers_)});
    headersModule->addField(apiAddButton(QStringLiteral("Add Header"), newApiValue(lists, ApiValueType::header)));

    form_ = new AtriumForm(
        {.submitLabel = group ? QStringLiteral("Update") : QStringLiteral("Create"),
         .onSubmitAsync = [self]() -> QCoro::Task<void> { return self ? self->submit() : apiFormDone(); },
         .loading = vm_->state().isLoading},
        {module, new FormDivider, variablesModule, new FormDivider, headersModule});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form_);
    sub_ = vm_->changes().subscribe([self](const ApiFormViewModel::State& state) {
        if (!self) return;
        self->form_->setLoading(state.isLoading);
        if (state.isError) self->name_->setAutovalidate(true);
    });
    rebuildLists();
}

std::optional<QString> ApiGroupForm::nameMessage() const {
    const auto& value = vm_->state().value;
    auto message = apiGroupNameMessage(value ? value->apiGroups : std::vector<ApiGroup>{}, draft_);
    if (message) return qs(*message);
    return std::nullopt;
}

void ApiGroupForm::rebuildLists() {
    clearApiColumn(variables_);
    clearApiColumn(headers_);
    const ApiFormDraft<ApiGroup> lists(this, scope_, draft_, [this] { rebuildLists(); });
    addApiVariableRows(variables_, lists);
    addApiValueRows(headers_, lists, ApiValueType::header, QStringLiteral("header"));
}

QCoro::Task<void> ApiGroupForm::submit() {
    auto vm = vm_;
    if (co_await apiSaveRefused(this, vm->saveApiGroup(draft_), name_)) refused_ = true;
}

}  // namespace atrium
