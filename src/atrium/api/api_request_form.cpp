// The request form (ApiForm): every control changes only the local copy,
// which the submit button hands to saveApi.

#include "atrium/api/api_forms.hpp"

#include "atrium/api/api_form_parts.hpp"
#include "atrium/forms/atrium_form.hpp"
#include "atrium/forms/dialogs.hpp"
#include "atrium/forms/fields.hpp"
#include "atrium/forms/layout_fields.hpp"

#include "keystone/core/unexpected_error.hpp"
#include "lumen/components/button.hpp"
#include "lumen/components/display.hpp"
#include "lumen/icons.hpp"

#include <QVBoxLayout>

namespace atrium {

using keystone::Api;
using keystone::ApiValue;
using keystone::TypeDetails;
using keystone::ValueType;
using keystone::Variable;

namespace {

enum class BodyKind { none, json, text, form, multipart };

BodyKind bodyKind(const keystone::ApiBody& body) {
    if (std::holds_alternative<keystone::JsonApiBody>(body)) return BodyKind::json;
    if (std::holds_alternative<keystone::TextApiBody>(body)) return BodyKind::text;
    if (std::holds_alternative<keystone::FormApiBody>(body)) return BodyKind::form;
    if (std::holds_alternative<keystone::MultipartApiBody>(body)) return BodyKind::multipart;
    return BodyKind::none;
}

keystone::ApiBody newBody(BodyKind kind) {
    switch (kind) {
        case BodyKind::none: return keystone::NoApiBody{};
        case BodyKind::json:
            return keystone::JsonApiBody{keystone::Value(keystone::StringValue{"Value"}), TypeDetails::empty(ValueType::string)};
        case BodyKind::text: return keystone::TextApiBody{"Value"};
        case BodyKind::form: return keystone::FormApiBody{};
        case BodyKind::multipart: return keystone::MultipartApiBody{};
    }
    throw keystone::UnexpectedError();
}

}  // namespace

ApiForm::ApiForm(ApiScope scope, std::optional<std::string> groupId, std::optional<Api> api, QWidget* parent)
    : QWidget(parent), scope_(std::move(scope)), vm_(scope_.form()) {
    setObjectName(QStringLiteral("ApiForm"));
    if (api) {
        draft_ = *api;
    } else {
        draft_ = Api::empty(scope_.layoutId);
        draft_.apiGroupId = std::move(groupId);
    }
    QPointer<ApiForm> self(this);
    const auto& state = vm_->state();

    // API
    auto* nameLabel = AtriumFields::string(
        QStringLiteral("Name"),
        [self](const QString& text) {
            if (self) self->draft_.name = text.toStdString();
        },
        qs(draft_.name),
        {.hint = QStringLiteral("Use camelCase for API names, e.g. getUser and createProduct"),
         .validator = [self](const QString&) { return self ? self->nameMessage() : std::nullopt; }});
    name_ = static_cast<StringField*>(nameLabel->child())->field();
    auto* describe =
        AtriumFields::string(QStringLiteral("Description"),
                             [self](const QString& text) {
                                 if (!self) return;
                                 const QString t = text.trimmed();
                                 self->draft_.description = t.isEmpty() ? std::nullopt : std::optional(t.toStdString());
                             },
                             qs(draft_.description.value_or("")), {.decoration = {.maxLines = std::nullopt}});
    auto* apiModule = new AtriumModule(api ? qs(api->name) : QStringLiteral("API"), {nameLabel, describe});
    if (state.value && !state.value->apiGroups.empty()) {
        std::vector<lumen::LumenSelectItem<std::string>> groups{lumen::LumenSelectItem<std::string>::single("--", "")};
        for (const auto& g : state.value->apiGroups)
            groups.push_back(lumen::LumenSelectItem<std::string>::single(qs(g.name), g.id));
        groupField_ = AtriumFields::select<std::string>(
            std::move(groups), QStringLiteral("Group"),
            [self](const std::string& id) {
                if (!self) return;
                self->draft_.apiGroupId = id.empty() ? std::nullopt : std::optional(id);
                if (auto* select = dynamic_cast<lumen::LumenSelect<std::string>*>(
                        static_cast<lumen::LumenLabel*>(self->groupField_)->child()))
                    select->setValue(id);
                self->refreshMessages();
            },
            draft_.apiGroupId.value_or(""));
        apiModule->addField(groupField_);
    }

    // Details
    std::vector<lumen::LumenSelectItem<keystone::ApiMethod>> methods;
    for (std::size_t i = 0; i < keystone::kApiMethodNames.names.size(); ++i)
        methods.push_back(lumen::LumenSelectItem<keystone::ApiMethod>::single(
            qs(std::string(keystone::kApiMethodNames.names[i])).toUpper(), keystone::ApiMethod(i)));
    auto* methodLabel = AtriumFields::select<keystone::ApiMethod>(
        std::move(methods), QStringLiteral("Method"),
        [self](const keystone::ApiMethod& m) {
            if (!self) return;
            self->draft_.method = m;
            self->bodySection_->setVisible(m != keystone::ApiMethod::get);
        },
        draft_.method);
    methodLabel->setObjectName(QStringLiteral("methodField"));
    auto* urlLabel = AtriumFields::string(
        QStringLiteral("URL"),
        [self](const QString& text) {
            if (!self) return;
            self->draft_ = onApiURLChanged(self->draft_, text.toStdString());
            self->rebuildPath();
        },
        qs(draft_.url));
    url_ = static_cast<StringField*>(urlLabel->child())->field();
    auto* streaming = AtriumFields::boolean(
        QStringLiteral("When API sends real-time responses as it is being generated."), QStringLiteral("Streaming"),
        [self](bool on) {
            if (self) self->draft_.properties.isStreamingApi = on;
        },
        draft_.properties.isStreamingApi);
    auto* details = new AtriumModule(QStringLiteral("Details"), {methodLabel, urlLabel, streaming});

    auto* pathModule = new AtriumModule(QStringLiteral("Path Params"), {apiListBox(path_)});
    auto* variablesModule = new AtriumModule(QStringLiteral("Variables"), {apiListBox(variables_)});
    variablesModule->addField(apiAddButton(QStringLiteral("Add Variable"), newApiVariable(listDraft())));
    auto* headersModule = new AtriumModule(QStringLiteral("Headers"), {apiListBox(headers_)});
    headersModule->addField(
        apiAddButton(QStringLiteral("Add Header"), newApiValue(valueDraft(), ApiValueType::header)));
    auto* queriesModule = new AtriumModule(QStringLiteral("Query Params"), {apiListBox(queries_)});
    queriesModule->addField(
        apiAddButton(QStringLiteral("Add Query Param"), newApiValue(valueDraft(), ApiValueType::query)));

    // Body, shown for every method but GET; the copy keeps its body either way.
    bodySection_ = new QWidget;
    auto* bodyColumn = new QVBoxLayout(bodySection_);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);
    auto* bodyModule = new AtriumModule(QStringLiteral("Body"), {apiListBox(body_)});
    body_->setSpacing(12);
    bodyColumn->addWidget(new FormDivider);
    bodyColumn->addWidget(bodyModule);
    bodySection_->setVisible(draft_.method != keystone::ApiMethod::get);

    auto* responseModule = new AtriumModule(QStringLiteral("Response"), {apiListBox(response_)});
    response_->setSpacing(12);

    form_ = new AtriumForm(
        {.submitLabel = api ? QStringLiteral("Update") : QStringLiteral("Create"),
         .onSubmitAsync = [self]() -> QCoro::Task<void> { return self ? self->submit() : apiFormDone(); },
         .loading = state.isLoading},
        {apiModule, new FormDivider, details, new FormDivider, pathModule, new FormDivider, variablesModule,
         new FormDivider, headersModule, new FormDivider, queriesModule, bodySection_, new FormDivider,
         responseModule});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form_);

    sub_ = vm_->changes().subscribe([self](const ApiFormViewModel::State& s) {
        if (!self) return;
        self->form_->setLoading(s.isLoading);
        if (s.isError) self->name_->setAutovalidate(true);
        self->refreshMessages();
    });
    rebuildPath();
    rebuildLists();
    rebuildBody();
    rebuildResponse();
}

std::optional<QString> ApiForm::nameMessage() const {
    const auto& value = vm_->state().value;
    if (!value) return std::nullopt;
    auto message = apiNameMessage(value->apiGroups, value->apis, draft_);
    if (message) return qs(*message);
    return std::nullopt;
}

void ApiForm::refreshMessages() {
    if (refused_ || vm_->state().isError) name_->validate();
}

std::vector<ApiVariableComponent*> ApiForm::pathTiles() const {
    std::vector<ApiVariableComponent*> out;
    for (int i = 0; i < path_->count(); ++i)
        if (auto* tile = qobject_cast<ApiVariableComponent*>(path_->itemAt(i)->widget())) out.push_back(tile);
    return out;
}

void ApiForm::rebuildPath() {
    clearApiColumn(path_);
    QPointer<ApiForm> self(this);
    if (draft_.properties.pathVariables.empty()) {
        path_->addWidget(new lumen::LumenEmptyState(
            {.title = QStringLiteral("No Path Parameters"),
             .text = QStringLiteral("Path parameters are taken automatically from the URL. Any variables between '{' "
                                    "and '}' are taken as path parameters.")}));
        return;
    }
    for (const Variable& variable : draft_.properties.pathVariables) {
        path_->addWidget(new ApiVariableComponent(
            scope_, draft_, variable, ApiVariableType::path,
            [self](const Variable& v) {
                if (!self) return;
                self->draft_ = std::get<Api>(onVariableChanged(self->draft_, v, ApiVariableType::path));
                self->rebuildPath();
            },
            {}));
    }
}

ApiFormDraft<Api> ApiForm::listDraft() {
    return ApiFormDraft<Api>(this, scope_, draft_, [this] { rebuildLists(); });
}

ApiFormDraft<Api> ApiForm::valueDraft() {
    return ApiFormDraft<Api>(this, scope_, draft_, [this] {
        rebuildLists();
        rebuildBody();
    });
}

void ApiForm::rebuildLists() {
    clearApiColumn(variables_);
    clearApiColumn(headers_);
    clearApiColumn(queries_);
    addApiVariableRows(variables_, listDraft());
    addApiValueRows(headers_, valueDraft(), ApiValueType::header, QStringLiteral("header"));
    addApiValueRows(queries_, valueDraft(), ApiValueType::query, QStringLiteral("query"));
}

void ApiForm::rebuildBody() {
    clearApiColumn(body_);
    QPointer<ApiForm> self(this);
    const BodyKind kind = bodyKind(draft_.properties.body);
    body_->addWidget(AtriumFields::select<BodyKind>(
        {lumen::LumenSelectItem<BodyKind>::single(QStringLiteral("None"), BodyKind::none),
         lumen::LumenSelectItem<BodyKind>::single(QStringLiteral("JSON"), BodyKind::json),
         lumen::LumenSelectItem<BodyKind>::single(QStringLiteral("Text"), BodyKind::text),
         lumen::LumenSelectItem<BodyKind>::single(QStringLiteral("x-www-form-urlencoded"), BodyKind::form),
         lumen::LumenSelectItem<BodyKind>::single(QStringLiteral("Multipart"), BodyKind::multipart)},
        QStringLiteral("Content Type"),
        [self](const BodyKind& chosen) {
            if (!self) return;
            self->draft_.properties.body = newBody(chosen);
            self->rebuildBody();
        },
        kind));
    if (auto* json = std::get_if<keystone::JsonApiBody>(&draft_.properties.body)) {
        body_->addWidget(LayoutFields::type(
            scope_.layout(), false, QStringLiteral("JSON Type"), true,
            [self](const TypeDetails& chosen) {
                if (!self) return;
                auto* body = std::get_if<keystone::JsonApiBody>(&self->draft_.properties.body);
                if (!body) return;
                body->type = chosen;
                self->draft_.properties.body = keystone::ApiBody(*body).changeValue(self->scope_.layout().structures());
                self->rebuildBody();
            },
            json->type));
        body_->addWidget(LayoutFields::multi(
            scope_.layout(), QStringLiteral("Value"),
            [self](const std::optional<keystone::Value>& v) {
                if (!self) return;
                if (auto* body = std::get_if<keystone::JsonApiBody>(&self->draft_.properties.body); body && v) body->value = *v;
            },
            json->type, json->value));
    } else if (auto* text = std::get_if<keystone::TextApiBody>(&draft_.properties.body)) {
        body_->addWidget(LayoutFields::multi(
            scope_.layout(), QStringLiteral("Value"),
            [self](const std::optional<keystone::Value>& v) {
                if (!self) return;
                auto* body = std::get_if<keystone::TextApiBody>(&self->draft_.properties.body);
                if (!body) return;
                const auto* s = v ? v->getIf<keystone::StringValue>() : nullptr;
                body->text = s ? s->value : std::string();
            },
            TypeDetails::empty(ValueType::string), keystone::Value(keystone::StringValue{text->text})));
    } else if (kind == BodyKind::form || kind == BodyKind::multipart) {
        const ApiValueType type = kind == BodyKind::form ? ApiValueType::form : ApiValueType::multipart;
        const QString deleteKind = kind == BodyKind::form ? QStringLiteral("form parameter") : QStringLiteral("multipart parameter");
        auto* params = new QWidget;
        QVBoxLayout* column = nullptr;
        auto* box = apiListBox(column);
        auto* p = new QVBoxLayout(params);
        p->setContentsMargins(0, 0, 0, 0);
        p->addWidget(box);
        const ApiFormDraft<Api> bodyDraft(this, scope_, draft_, [this] { rebuildBody(); });
        addApiValueRows(column, bodyDraft, type, deleteKind);
        p->addWidget(apiAddButton(QStringLiteral("Add Parameter"), newApiValue(bodyDraft, type)));
        body_->addWidget(AtriumFields::labelled(QStringLiteral("Parameters"), params));
    }
}

void ApiForm::rebuildResponse() {
    clearApiColumn(response_);
    QPointer<ApiForm> self(this);
    response_->addWidget(LayoutFields::type(
        scope_.layout(), false, QStringLiteral("Type"), true,
        [self](const TypeDetails& chosen) {
            if (!self) return;
            self->draft_.properties.response.type = chosen;
            self->draft_.properties.response =
                self->draft_.properties.response.changeValue(self->scope_.layout().structures());
            self->rebuildResponse();
        },
        draft_.properties.response.type));
    response_->addWidget(LayoutFields::multi(
        scope_.layout(), QStringLiteral("Value (for UI)"),
        [self](const std::optional<keystone::Value>& v) {
            if (self) self->draft_.properties.response.value = v;
        },
        draft_.properties.response.type, draft_.properties.response.value));
}

QCoro::Task<void> ApiForm::submit() {
    auto vm = vm_;
    if (co_await apiSaveRefused(this, vm->saveApi(draft_), name_)) refused_ = true;
}

}  // namespace atrium
