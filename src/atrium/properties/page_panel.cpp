#include "atrium/properties/page_panel.hpp"

#include "atrium/fields/color_field.hpp"
#include "atrium/fields/text_fields.hpp"
#include "atrium/fields/value_fields.hpp"

#include "keystone/core/id.hpp"
#include "keystone/layout/layout.hpp"
#include "keystone/values/value_type.hpp"

#include "lumen/components/button.hpp"
#include "lumen/components/popup_menu.hpp"
#include "lumen/icons.hpp"
#include "lumen/lumen.hpp"
#include "sprig/text/unicode.hpp"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace atrium {

using keystone::PageTree;
using keystone::Unit;

namespace {

QString plainText(const Unit& unit) {
    const auto* v = unit.valueUnit();
    const auto* s = v && v->value ? v->value->getIf<keystone::StringValue>() : nullptr;
    return s ? QString::fromStdString(s->value) : QString();
}

Unit textUnit(const std::string& text) { return keystone::toUnit(text); }

}  // namespace

// ---- VariableRow ----

VariableRow::VariableRow(char32_t icon, QString name, QString typeName, bool canEdit, std::function<void()> onEdit,
                         std::function<void()> onDelete, QWidget* parent)
    : plinth::NoFocusButton(parent), icon_(icon), name_(std::move(name)), typeName_(std::move(typeName)) {
    setAccessibleName(name_);
    setFixedHeight(30);
    setOnTap(onEdit);
    if (canEdit) {
        menu_ = new lumen::LumenPopupMenu(
            {lumen::LumenContextMenuItem::single(QStringLiteral("Edit"), onEdit),
             lumen::LumenContextMenuItem::single(QStringLiteral("Delete"), std::move(onDelete))},
            lumen::icons::more, {.align = plinth::MenuAlign::bottomRight, .width = 80}, this);
    }
}

void VariableRow::resizeEvent(QResizeEvent*) {
    if (!menu_) return;
    const QSize s = menu_->sizeHint();
    menu_->setGeometry(width() - 8 - s.width(), (height() - s.height()) / 2, s.width(), s.height());
}

void VariableRow::paintEvent(QPaintEvent*) {
    const auto& c = lumen::Lumen::colors(this);
    const auto text = lumen::Lumen::text(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), 4, 4);
    p.fillPath(box, hovered() ? c.widget.hover : c.widget.base);
    const QRectF square(8, (height() - 18) / 2.0, 18, 18);
    QPainterPath mark;
    mark.addRoundedRect(square, 4, 4);
    p.fillPath(mark, c.primary.base);
    lumen::paintIcon(p, square.adjusted(2, 2, -2, -2), icon_, c.text.onPrimary);
    const int right = menu_ ? width() - 8 - menu_->sizeHint().width() - 8 : width() - 8;
    const int left = int(square.right()) + 8;
    const QFontMetrics nameMetrics(text.labelSmall.font);
    const QFontMetrics typeMetrics(text.labelTiny.font);
    const int typeWidth = std::min(typeMetrics.horizontalAdvance(typeName_), (right - left) / 2);
    const QString name = nameMetrics.elidedText(name_, Qt::ElideRight, std::max(0, right - left - typeWidth - 8));
    p.setFont(text.labelSmall.font);
    p.setPen(text.labelSmall.color);
    p.drawText(QRect(left, 0, right - left, height()), Qt::AlignLeft | Qt::AlignVCenter, name);
    p.setFont(text.labelTiny.font);
    p.setPen(QColor(0xFF999999));
    const int typeLeft = left + nameMetrics.horizontalAdvance(name) + 8;
    p.drawText(QRect(typeLeft, 0, std::max(0, right - typeLeft), height()), Qt::AlignLeft | Qt::AlignVCenter,
               typeMetrics.elidedText(typeName_, Qt::ElideRight, std::max(0, right - typeLeft)));
}

// ---- PagePropertiesPanel ----

PagePropertiesPanel::PagePropertiesPanel(PanelEnv env, const PageTree& page, QWidget* parent)
    : QWidget(parent), env_(std::move(env)), pageId_(page.page.id), page_(page) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    overview_ = new SectionColumn<PageTree>(this);
    column->addWidget(overview_);
    buildOverview();
    overview_->followAll(page_);
}

PagePropertiesPanel::~PagePropertiesPanel() { *alive_ = false; }

std::optional<std::string> PagePropertiesPanel::editedId() const {
    if (parameter_) return parameter_->id;
    if (variable_) return variable_->id;
    return std::nullopt;
}

void PagePropertiesPanel::buildOverview() {
    using Sec = Section<PageTree>;
    const std::string id = pageId_;
    auto form = env_.form;
    // Name and route: saved when an edit ends, never while typing.
    overview_->section({}, [this, id, form](Sec& s, const PageTree& page) {
        s.title(QStringLiteral("Page"));
        auto* name = new ContentField(
            env_.fields, QStringLiteral("Name"), textUnit(page.page.name),
            [id, form](const Unit& u, bool done) {
                if (!done) return;
                const std::string text = plainText(u).toStdString();
                launchEdit(form->savePage(id, [text](keystone::Page& p) { p.name = text; }));
            },
            false);
        s.row<ContentField>(name, [](ContentField* f, const PageTree& p) { f->setValue(textUnit(p.page.name)); });
        auto* route = new ContentField(
            env_.fields, QStringLiteral("Route"), textUnit(page.page.route),
            [id, form](const Unit& u, bool done) {
                if (!done) return;
                const std::string text = plainText(u).toStdString();
                launchEdit(form->savePage(id, [text](keystone::Page& p) { p.route = text; }));
            },
            false);
        s.row<ContentField>(route, [](ContentField* f, const PageTree& p) { f->setValue(textUnit(p.page.route)); });
    });
    // Parameters and state variables, but not on the home page. Their rows
    // hold no input, so any change of them builds the section again.
    auto shape = [this](const PageTree& page) {
        const auto* layout = env_.layout();
        if (!layout || layout->properties.homePageId == page.page.id) return std::string("home");
        std::string key = env_.canEdit() ? "edit" : "view";
        const auto& structures = layout->structures;
        for (const auto& p : page.page.properties.parameters)
            key += "|p" + p.id + "\x1f" + p.name + "\x1f" + p.type.typeName(structures);
        for (const auto& v : page.page.properties.variables)
            key += "|v" + v.id + "\x1f" + v.name + "\x1f" + v.type.typeName(structures);
        return key;
    };
    overview_->section(shape, [this, form](Sec& s, const PageTree& page) {
        const auto* layout = env_.layout();
        if (!layout || layout->properties.homePageId == page.page.id) return;
        const bool canEdit = env_.canEdit();
        const auto& structures = layout->structures;
        auto icon = [](const keystone::TypeDetails& t) {
            const auto type = t.valueType();
            return type ? keystone::valueTypeIcon(*type) : lumen::icons::recordType;
        };
        QPointer<PagePropertiesPanel> self(this);
        addParameter_ = canEdit ? headerButton(env_.fields, false, [self] {
            if (self) self->addParameter();
        })
                                : nullptr;
        s.title(QStringLiteral("Parameters"), addParameter_);
        for (const auto& p : page.page.properties.parameters)
            s.row(new VariableRow(
                icon(p.type), QString::fromStdString(p.name), QString::fromStdString(p.type.typeName(structures)),
                canEdit, [self, p] { if (self) self->openParameter(p); },
                [form, id = p.id] { launchEdit(form->deleteVariable(id)); }));
        if (!page.page.properties.parameters.empty()) s.gap(16);
        s.row(makePanelDivider(nullptr));
        addVariable_ = canEdit ? headerButton(env_.fields, false, [self] {
            if (self) self->addVariable();
        })
                               : nullptr;
        s.title(QStringLiteral("Variables"), addVariable_);
        for (const auto& v : page.page.properties.variables)
            s.row(new VariableRow(
                icon(v.type), QString::fromStdString(v.name), QString::fromStdString(v.type.typeName(structures)),
                canEdit, [self, v] { if (self) self->openVariable(v); },
                [form, id = v.id] { launchEdit(form->deleteVariable(id)); }));
        if (!page.page.properties.variables.empty()) s.gap(16);
    });
    // The page's fill: live while the colour is dragged, committed at the end.
    overview_->section({}, [this, id, form](Sec& s, const PageTree& page) {
        s.title(QStringLiteral("Styles"));
        auto* fill = new ColorField(env_.fields, QStringLiteral("Fill"), page.page.properties.fill,
                                    [id, form](const Unit& u, bool done) {
                                        launchEdit(form->savePage(
                                            id, [u](keystone::Page& p) { p.properties.fill = u; }, !done));
                                    });
        fill->setSubject(QString::fromStdString(id));
        s.row<ColorField>(fill, [](ColorField* f, const PageTree& p) { f->setValue(p.page.properties.fill); });
    });
}

QCoro::Task<void> PagePropertiesPanel::addParameter() {
    auto alive = alive_;
    auto form = env_.form;
    keystone::Variable parameter = keystone::Variable::empty("");
    const bool saved = co_await form->saveParameter(parameter, true);
    // The form opens only on an item the server took.
    if (saved && *alive) openParameter(parameter);
}

QCoro::Task<void> PagePropertiesPanel::addVariable() {
    auto alive = alive_;
    auto form = env_.form;
    keystone::StateVariable variable{keystone::generateId("var"), "", std::nullopt,
                                     keystone::TypeDetails::empty(keystone::ValueType::string), keystone::toUnit("")};
    const bool saved = co_await form->saveVariable(variable, true);
    if (saved && *alive) openVariable(variable);
}

void PagePropertiesPanel::openParameter(keystone::Variable parameter) {
    parameter_ = std::move(parameter);
    variable_.reset();
    buildForm();
}

void PagePropertiesPanel::openVariable(keystone::StateVariable variable) {
    variable_ = std::move(variable);
    parameter_.reset();
    buildForm();
}

void PagePropertiesPanel::closeForm() {
    parameter_.reset();
    variable_.reset();
    formPushes_.clear();
    if (form_) discard(form_);
    form_ = nullptr;
    overview_->show();
}

void PagePropertiesPanel::follow(const PageTree& page) {
    page_ = page;
    overview_->followAll(page_);
    if (!form_) return;
    const auto& props = page_.page.properties;
    if (parameter_) {
        auto found = std::ranges::find_if(props.parameters, [&](const auto& p) { return p.id == parameter_->id; });
        if (found == props.parameters.end()) return closeForm();
        parameter_ = *found;
    } else if (variable_) {
        auto found = std::ranges::find_if(props.variables, [&](const auto& v) { return v.id == variable_->id; });
        if (found == props.variables.end()) return closeForm();
        variable_ = *found;
    }
    pushForm();
}

void PagePropertiesPanel::pushForm() {
    for (auto& push : formPushes_) push();
}

void PagePropertiesPanel::buildForm() {
    formPushes_.clear();
    if (form_) discard(form_);
    overview_->hide();
    form_ = new QWidget(this);
    static_cast<QVBoxLayout*>(layout())->addWidget(form_);
    auto* column = new QVBoxLayout(form_);
    column->setContentsMargins(12, 12, 12, 4);
    column->setSpacing(12);

    QPointer<PagePropertiesPanel> self(this);
    auto* titleRow = new QWidget(form_);
    auto* row = new QHBoxLayout(titleRow);
    row->setContentsMargins(0, 0, 0, 0);
    auto* back = lumen::LumenButton::icon(
        lumen::icons::back, [self] {
            if (self) self->closeForm();
        },
        {.background = false, .properties = true});
    back->setAccessibleName(QStringLiteral("Back"));
    back_ = back;
    row->addWidget(back);
    auto* title = new QLabel(parameter_ ? QStringLiteral("Edit Parameter") : QStringLiteral("Edit Variable"), titleRow);
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    title->setFont(lumen::Lumen::text(this).labelSmall.font);
    row->addWidget(title, 1);
    row->addSpacing(back->sizeHint().width());
    column->addWidget(titleRow);

    auto form = env_.form;
    const auto structures = [self]() -> std::vector<keystone::Structure> {
        const auto* l = self ? self->env_.layout() : nullptr;
        return l ? l->structures : std::vector<keystone::Structure>{};
    };
    // Every report of the form saves a copy of the item with one part replaced.
    auto save = [self, form](std::function<void(keystone::Variable&)> p, std::function<void(keystone::StateVariable&)> v,
                             bool done) {
        if (!self) return;
        if (self->parameter_) {
            keystone::Variable next = *self->parameter_;
            p(next);
            self->parameter_ = next;
            launchEdit(form->saveParameter(next, done));
        } else if (self->variable_) {
            keystone::StateVariable next = *self->variable_;
            v(next);
            self->variable_ = next;
            launchEdit(form->saveVariable(next, done));
        }
    };
    auto name = [self] { return self->parameter_ ? self->parameter_->name : self->variable_->name; };
    auto description = [self] {
        const auto& d = self->parameter_ ? self->parameter_->description : self->variable_->description;
        return d.value_or("");
    };
    auto type = [self] { return self->parameter_ ? self->parameter_->type : self->variable_->type; };

    auto* nameField = new ContentField(
        env_.fields, QStringLiteral("Name"), textUnit(name()),
        [save](const Unit& u, bool done) {
            const std::string text = plainText(u).toStdString();
            save([&](keystone::Variable& p) { p.name = text; }, [&](keystone::StateVariable& v) { v.name = text; }, done);
        },
        false);
    column->addWidget(nameField);
    QPointer<ContentField> nameAt(nameField);
    formPushes_.push_back([nameAt, name] {
        if (nameAt) nameAt->setValue(textUnit(name()));
    });

    auto* descriptionField = new ContentField(
        env_.fields, QStringLiteral("Description"), textUnit(description()),
        [save](const Unit& u, bool done) {
            const std::string text = sprig::trim(plainText(u).toStdString());
            const auto d = text.empty() ? std::nullopt : std::optional(text);
            save([&](keystone::Variable& p) { p.description = d; }, [&](keystone::StateVariable& v) { v.description = d; },
                 done);
        },
        false);
    column->addWidget(descriptionField);
    QPointer<ContentField> descriptionAt(descriptionField);
    formPushes_.push_back([descriptionAt, description] {
        if (descriptionAt) descriptionAt->setValue(textUnit(description()));
    });

    const bool isParameter = parameter_.has_value();
    auto* typeField = new TypeField(
        env_.fields, type(), !isParameter, !isParameter,
        [save, structures](const keystone::TypeDetails& t, bool done) {
            const auto s = structures();
            save(
                [&](keystone::Variable& p) {
                    p.type = t;
                    p = p.changeValue(s);
                },
                [&](keystone::StateVariable& v) {
                    v.type = t;
                    v = v.changeValue(s);
                },
                done);
        },
        isParameter);
    column->addWidget(typeField);
    QPointer<TypeField> typeAt(typeField);
    formPushes_.push_back([typeAt, type] {
        if (typeAt) typeAt->setValue(type());
    });

    auto valueUnit = [self]() -> Unit {
        if (self->parameter_) return Unit::ofValue(self->parameter_->value);
        return self->variable_->value;
    };
    const bool fileParameter = isParameter && type().valueType() == keystone::ValueType::file;
    if (!fileParameter) {
        auto* valueField = new ValueField(
            env_.fields, QStringLiteral("Value"), valueUnit(), type(),
            [save](const Unit& u, bool done) {
                save(
                    [&](keystone::Variable& p) {
                        const auto* literal = u.valueUnit();
                        p.value = literal ? literal->value : std::nullopt;
                    },
                    [&](keystone::StateVariable& v) { v.value = u; }, done);
            },
            !isParameter);
        column->addWidget(valueField);
        QPointer<ValueField> valueAt(valueField);
        formPushes_.push_back([valueAt, valueUnit, type] {
            if (!valueAt) return;
            valueAt->setType(type());
            valueAt->setValue(valueUnit());
        });
    }
    column->addStretch(1);
    form_->show();
}

}  // namespace atrium
