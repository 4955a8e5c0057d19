#include "atrium/api/api_details.hpp"

#include "atrium/api/api_forms.hpp"
#include "atrium/api/api_side_panel.hpp"
#include "atrium/forms/atrium_form.hpp"
#include "atrium/forms/dialogs.hpp"
#include "atrium/forms/indicators.hpp"
#include "atrium/layout/layout_page.hpp"

#include "lumen/scroll.hpp"
#include "lumen/components/display.hpp"
#include "lumen/components/popup_menu.hpp"
#include "lumen/icons.hpp"
#include "lumen/lumen.hpp"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace atrium {

using keystone::Api;
using keystone::ApiGroup;
using keystone::ApiValue;
using keystone::Structure;
using keystone::Variable;

namespace {

QString detailsQs(const std::string& s) { return QString::fromStdString(s); }

lumen::LumenText* cellText(const QString& text, bool secondary = false) {
    auto* label = new lumen::LumenText(text, [secondary](const QWidget* w) {
        auto style = lumen::Lumen::text(w).textSmall;
        if (secondary) style = style.withColor(lumen::Lumen::colors(w).text.secondary);
        return style;
    });
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

lumen::LumenText* headerText(const QString& text) {
    auto* label = new lumen::LumenText(text, [](const QWidget* w) {
        return lumen::Lumen::text(w).labelTiny.withColor(lumen::Lumen::colors(w).text.secondary);
    });
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

// A bordered box: the title, a line, then the content.
class DetailsSection : public BorderedPanel {
public:
    DetailsSection(const QString& title, QWidget* content) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(1, 1, 1, 1);
        column->setSpacing(0);
        auto* head = headerText(title);
        head->setContentsMargins(12, 10, 12, 10);
        head->setObjectName(QStringLiteral("sectionTitle"));
        column->addWidget(head);
        column->addWidget(new ApiRule(false));
        column->addWidget(content);
    }
};

// The table of a section: a header row and rows separated by lines, the
// named columns sharing the width by `weights`, a 52 menu column, 12 margins.
class DetailsTable : public QWidget {
public:
    DetailsTable(const QStringList& headers, const std::vector<int>& weights) : grid_(new QGridLayout(this)) {
        grid_->setContentsMargins(0, 0, 0, 0);
        grid_->setHorizontalSpacing(8);
        grid_->setVerticalSpacing(0);
        const int last = int(headers.size()) + 2;
        grid_->setColumnMinimumWidth(0, 4);
        grid_->setColumnMinimumWidth(last - 1, 52);
        grid_->setColumnMinimumWidth(last, 4);
        for (int i = 0; i < headers.size(); ++i) {
            grid_->setColumnStretch(i + 1, weights[std::size_t(i)]);
            auto* h = headerText(headers[i]);
            h->setMinimumHeight(36);
            grid_->addWidget(h, 0, i + 1);
        }
        columns_ = last + 1;
    }
    void addRow(std::vector<QWidget*> cells, QWidget* menu) {
        int r = grid_->rowCount();
        grid_->addWidget(new ApiRule(false), r, 0, 1, columns_);
        ++r;
        for (std::size_t i = 0; i < cells.size(); ++i) grid_->addWidget(cells[i], r, int(i) + 1, Qt::AlignVCenter);
        if (!menu) {
            menu = new QWidget;
            menu->setFixedHeight(36);
        }
        grid_->addWidget(menu, r, columns_ - 2, Qt::AlignCenter);
        // As tall as the menu cell of a member who may not edit, whichever the row holds.
        grid_->setRowMinimumHeight(r, 36);
    }

private:
    QGridLayout* grid_;
    int columns_ = 0;
};

QWidget* keyCell(const QString& key, std::optional<std::pair<ApiValueType, QString>> badge) {
    auto* cell = new QWidget;
    auto* row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(cellText(key), 1);
    if (badge) row->addWidget(AtriumIndicators::variable(badge->first, badge->second));
    cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return cell;
}

const Variable* boundVariable(const std::vector<Variable>& variables, const std::string& id) {
    auto it = std::ranges::find_if(variables, [&](const Variable& v) { return v.id == id; });
    return it != variables.end() ? &*it : nullptr;
}

lumen::LumenPopupMenu* rowMenu(lumen::LumenMenuItems items) {
    auto* menu = new lumen::LumenPopupMenu(std::move(items), lumen::icons::more,
                                           {.align = plinth::MenuAlign::bottomRight, .size = lumen::WidgetSize::small,
                                            .width = 160});
    menu->setObjectName(QStringLiteral("rowMenu"));
    return menu;
}

// Saves the change to the owner as stored when it runs; not waited for.
void changeOwner(const ApiScope& scope, const ApiOwner& owner, std::function<ApiOwner(ApiOwner)> change) {
    (void)scope.form()->updateOwner(owner, std::move(change));
}

// The same, for a form's submit action that waits for the save.
QCoro::Task<void> changeOwnerAwaited(ApiScope scope, ApiOwner owner, std::function<ApiOwner(ApiOwner)> change) {
    auto saving = scope.form()->updateOwner(owner, std::move(change));
    co_await saving;
}

QWidget* summaryRow(const QString& label, const QString& value) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(16, 10, 16, 10);
    auto* l = headerText(label);
    l->setObjectName(QStringLiteral("summaryLabel"));
    auto* v = cellText(value);
    v->setObjectName(QStringLiteral("summaryValue"));
    line->addWidget(l, 1);
    line->addWidget(v, 5);
    return row;
}

}  // namespace

ApiValueTexts apiValueTexts(ApiValueType type) {
    switch (type) {
        case ApiValueType::header:
            return {"HEADERS", "No Headers", "Headers provide additional information about the API.", "Add Header",
                    "header"};
        case ApiValueType::query:
            return {"QUERY PARAMETERS", "No Query Parameters",
                    "Query parameters are used to filter the response of the API.", "Add Query Parameter", "query"};
        case ApiValueType::form:
            return {"FORM PARAMETERS", "No Form Parameters", "Form parameters are used to send data to the API.",
                    "Add Form Parameter", "form parameter"};
        case ApiValueType::multipart:
            return {"MULTIPART PARAMETERS", "No Multipart Parameters",
                    "Multipart parameters are used to send data and files to the API.", "Add Multipart Parameter",
                    "form parameter"};
    }
    return {};
}

QString apiBodySummary(const keystone::ApiBody& body, const std::vector<Structure>& structures) {
    if (const auto* json = std::get_if<keystone::JsonApiBody>(&body))
        return QStringLiteral("JSON - ") + detailsQs(json->type.typeName(structures));
    if (std::holds_alternative<keystone::MultipartApiBody>(body)) return QStringLiteral("Multipart");
    if (std::holds_alternative<keystone::FormApiBody>(body)) return QStringLiteral("x-www-form-urlencoded");
    if (std::holds_alternative<keystone::TextApiBody>(body)) return QStringLiteral("Text");
    return QStringLiteral("None");
}

ApiOwnerDetails::ApiOwnerDetails(ApiScope scope, ApiOwner owner, bool canEdit, std::vector<Structure> structures,
                                 QWidget* parent)
    : QWidget(parent), owner_(std::move(owner)) {
    setObjectName(QStringLiteral("apiDetails"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setFixedHeight(51);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(16, 0, 12, 0);
    barRow->setSpacing(10);
    auto* name = new lumen::LumenText(detailsQs(ownerName(owner_)), [](const QWidget* w) { return lumen::Lumen::text(w).labelLarge; });
    name->setObjectName(QStringLiteral("detailsName"));
    barRow->addWidget(name);
    const auto& description = std::visit([](const auto& o) { return o.description; }, owner_);
    if (description) {
        // It takes the room up to the badges (cut at its end there); with no
        // stretch of its own an ignored size hint leaves it no width at all.
        auto* d = cellText(detailsQs(*description), true);
        d->setObjectName(QStringLiteral("detailsDescription"));
        barRow->addWidget(d, 1);
    } else {
        barRow->addStretch(1);
    }
    if (const auto* api = std::get_if<Api>(&owner_)) {
        barRow->addWidget(AtriumIndicators::apiMethod(api->method));
        if (api->properties.isStreamingApi) barRow->addWidget(AtriumIndicators::streaming());
    }
    if (canEdit) {
        barRow->addWidget(new ApiRule(true));
        auto items = std::holds_alternative<Api>(owner_) ? ApiContextMenus::api(this, scope, std::get<Api>(owner_))
                                                         : ApiContextMenus::apiGroup(this, scope, std::get<ApiGroup>(owner_));
        auto* menu = rowMenu(std::move(items));
        menu->setObjectName(QStringLiteral("detailsMenu"));
        barRow->addWidget(menu);
    }
    column->addWidget(bar);
    column->addWidget(new ApiRule(false));

    auto* scroll = new QScrollArea(this);
    lumen::makeScrollTransparent(scroll);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* body = new ApiSurface;
    auto* sections = new QVBoxLayout(body);
    sections->setContentsMargins(0, 0, 0, 16);
    sections->setSpacing(16);
    auto padded = [](QWidget* w) {
        auto* holder = new QWidget;
        auto* l = new QVBoxLayout(holder);
        l->setContentsMargins(16, 0, 16, 0);
        l->addWidget(w);
        return holder;
    };
    if (const auto* api = std::get_if<Api>(&owner_)) {
        auto* summary = new QWidget;
        auto* s = new QVBoxLayout(summary);
        s->setContentsMargins(0, 0, 0, 0);
        s->setSpacing(0);
        s->addWidget(summaryRow(QStringLiteral("URL"), detailsQs(api->url)));
        s->addWidget(new ApiRule(false));
        s->addWidget(summaryRow(QStringLiteral("BODY"), apiBodySummary(api->properties.body, structures)));
        s->addWidget(new ApiRule(false));
        s->addWidget(summaryRow(QStringLiteral("RESPONSE"), detailsQs(api->properties.response.type.typeName(structures))));
        s->addWidget(new ApiRule(false));
        sections->addWidget(summary);
        sections->addWidget(padded(new ApiVariablesDetails(scope, structures, owner_, ApiVariableType::path, canEdit)));
        sections->addWidget(padded(new ApiVariablesDetails(scope, structures, owner_, ApiVariableType::variable, canEdit)));
        if (std::holds_alternative<keystone::FormApiBody>(api->properties.body))
            sections->addWidget(padded(new ApiValuesDetails(scope, structures, owner_, ApiValueType::form, canEdit)));
        if (std::holds_alternative<keystone::MultipartApiBody>(api->properties.body))
            sections->addWidget(padded(new ApiValuesDetails(scope, structures, owner_, ApiValueType::multipart, canEdit)));
        sections->addWidget(padded(new ApiValuesDetails(scope, structures, owner_, ApiValueType::header, canEdit)));
        sections->addWidget(padded(new ApiValuesDetails(scope, structures, owner_, ApiValueType::query, canEdit)));
    } else {
        sections->addSpacing(0);
        sections->addWidget(padded(new ApiVariablesDetails(scope, structures, owner_, ApiVariableType::variable, canEdit)));
        sections->addWidget(padded(new ApiValuesDetails(scope, structures, owner_, ApiValueType::header, canEdit)));
    }
    sections->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
}

ApiValuesDetails::ApiValuesDetails(ApiScope scope, std::vector<Structure> structures, ApiOwner owner,
                                   ApiValueType type, bool canEdit, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("valuesSection"));
    const ApiValueTexts texts = apiValueTexts(type);
    const std::vector<ApiValue> values = valuesOf(owner, type);
    const std::vector<Variable>& variables = ownVariables(owner);
    QWidget* content = nullptr;
    if (values.empty()) {
        std::optional<lumen::EmptyStateButton> button;
        if (canEdit) {
            QPointer<ApiValuesDetails> self(this);
            button = lumen::EmptyStateButton{texts.button, [self, scope, owner, type] {
                                                 if (!self) return;
                                                 showFormDialog(self, new ApiValueForm(
                                                                          scope, owner, type,
                                                                          [scope, owner, type](ApiValue v) {
                                                                              return changeOwnerAwaited(scope, owner, [v, type](ApiOwner o) {
                                                                                  return onValueChanged(std::move(o), v, type);
                                                                              });
                                                                          },
                                                                          std::nullopt));
                                             }};
        }
        content = new lumen::LumenEmptyState({.icon = lumen::icons::apis,
                                              .title = texts.emptyTitle,
                                              .text = texts.emptyText,
                                              .button = std::move(button)});
    } else {
        auto* table = new DetailsTable({"KEY", "SOURCE", "TYPE", "VALUE", "DESCRIPTION"}, {2, 1, 1, 2, 3});
        for (const ApiValue& value : values) {
            const Variable* bound = value.variable() ? boundVariable(variables, value.variable()->variableId) : nullptr;
            const QString boundName = bound ? detailsQs(bound->name) : QStringLiteral("Unknown");
            std::optional<std::pair<ApiValueType, QString>> badge;
            if (value.variable()) badge = std::pair(type, boundName);
            QString source = value.specific() ? QStringLiteral("Specific") : boundName;
            QString typeName = value.specific() ? detailsQs(keystone::TypeDetails(value.specific()->type).typeName(structures))
                                                : (bound ? detailsQs(bound->type.typeName(structures)) : QStringLiteral("Unknown"));
            const auto& description = value.specific() ? value.specific()->description : value.variable()->description;
            QWidget* menu = nullptr;
            if (canEdit) {
                QPointer<ApiValuesDetails> self(this);
                auto onChanged = [scope, owner, type](const ApiValue& edited) {
                    changeOwner(scope, owner, [edited, type](ApiOwner o) { return onValueChanged(std::move(o), edited, type); });
                };
                auto onDelete = [self, scope, owner, value, kind = texts.deleteKind] {
                    if (!self) return;
                    auto op = scope.form()->deleteValue(owner, value);
                    showNormalDialog(self, new DeleteDialog(kind, detailsQs(value.key()), [op] { (void)op(); }));
                };
                lumen::LumenMenuItems items;
                if (type == ApiValueType::header) items = ApiContextMenus::headers(this, scope, owner, value, onChanged, onDelete);
                else if (type == ApiValueType::query)
                    items = ApiContextMenus::queries(this, scope, std::get<Api>(owner), value, onChanged, onDelete);
                else items = ApiContextMenus::bodyParams(this, scope, std::get<Api>(owner), value, type, onChanged, onDelete);
                menu = rowMenu(std::move(items));
            }
            table->addRow({keyCell(detailsQs(value.key()), badge), cellText(source), cellText(typeName),
                           cellText(detailsQs(value.getDisplayValue(structures, variables))),
                           description && !description->empty() ? cellText(detailsQs(*description))
                                                                 : cellText(QStringLiteral("No description"), true)},
                          menu);
        }
        content = table;
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new DetailsSection(texts.title, content));
}

ApiVariablesDetails::ApiVariablesDetails(ApiScope scope, std::vector<Structure> structures, ApiOwner owner,
                                         ApiVariableType type, bool canEdit, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("variablesSection"));
    const bool path = type == ApiVariableType::path;
    const std::vector<Variable> variables = variablesOf(owner, type);
    QWidget* content = nullptr;
    if (variables.empty()) {
        std::optional<lumen::EmptyStateButton> button;
        if (canEdit && !path) {
            QPointer<ApiVariablesDetails> self(this);
            button = lumen::EmptyStateButton{QStringLiteral("Add Variable"), [self, scope, owner, type] {
                                                 if (!self) return;
                                                 showFormDialog(self, new ApiVariableForm(
                                                                          scope, owner, type,
                                                                          [scope, owner, type](Variable v) {
                                                                              return changeOwnerAwaited(scope, owner, [v, type](ApiOwner o) {
                                                                                  return onVariableChanged(std::move(o), v, type);
                                                                              });
                                                                          },
                                                                          std::nullopt));
                                             }};
        }
        content = new lumen::LumenEmptyState(
            {.icon = lumen::icons::apis,
             .title = path ? QStringLiteral("No Path Parameters") : QStringLiteral("No Variables"),
             .text = path ? QStringLiteral("Path parameters are taken automatically from the URL. Any variables between "
                                           "'{' and '}' are taken as path parameters.")
                          : QStringLiteral("Variables can be used to assign dynamic values in the API."),
             .button = std::move(button)});
    } else {
        auto* table = new DetailsTable({"NAME", "TYPE", "VALUE", "DESCRIPTION"}, {2, 2, 3, 4});
        for (const Variable& variable : variables) {
            QWidget* menu = nullptr;
            if (canEdit) {
                QPointer<ApiVariablesDetails> self(this);
                auto onChanged = [scope, owner, type](const Variable& edited) {
                    changeOwner(scope, owner, [edited, type](ApiOwner o) { return onVariableChanged(std::move(o), edited, type); });
                };
                lumen::LumenMenuItems items;
                if (path) {
                    items = ApiContextMenus::pathParams(this, scope, std::get<Api>(owner), variable, onChanged);
                } else {
                    auto onDelete = [self, scope, owner, variable] {
                        if (!self) return;
                        auto op = scope.form()->deleteVariable(owner, variable);
                        std::function<void()> run;
                        if (op) run = [op = *op] { (void)op(); };
                        showNormalDialog(self, new DeleteDialog(QStringLiteral("variable"), detailsQs(variable.name), run));
                    };
                    items = ApiContextMenus::variables(this, scope, owner, variable, onChanged, onDelete);
                }
                menu = rowMenu(std::move(items));
            }
            table->addRow({cellText(detailsQs(variable.name)), cellText(detailsQs(variable.type.typeName(structures))),
                           cellText(detailsQs(variable.getDisplayValue(structures))),
                           variable.description && !variable.description->empty()
                               ? cellText(detailsQs(*variable.description))
                               : cellText(QStringLiteral("No description"), true)},
                          menu);
        }
        content = table;
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new DetailsSection(path ? QStringLiteral("PATH PARAMETERS") : QStringLiteral("VARIABLES"), content));
}

}  // namespace atrium
