#include "atrium/fields/field_frame.hpp"

#include "lumen/components/button.hpp"
#include "lumen/components/text_field.hpp"
#include "lumen/components/popup_menu.hpp"
#include "lumen/components/tooltip.hpp"
#include "lumen/icons.hpp"
#include "lumen/lumen.hpp"
#include "lumen/theme.hpp"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace atrium {

namespace {

constexpr int kRowHeight = 30;
constexpr int kLead = 8;

// The label text: small, secondary, one line with an ellipsis.
class LabelText : public QWidget {
public:
    LabelText(QString text, QWidget* parent = nullptr) : QWidget(parent), text_(std::move(text)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QSize sizeHint() const override {
        const auto style = lumen::Lumen::text(this).textSmall;
        return {int(QFontMetricsF(style.font).horizontalAdvance(text_)) + 1, 17};
    }
    QSize minimumSizeHint() const override { return {10, 17}; }

protected:
    void paintEvent(QPaintEvent*) override {
        const auto& c = lumen::Lumen::colors(this);
        const auto style = lumen::Lumen::text(this).textSmall;
        QPainter p(this);
        p.setFont(style.font);
        p.setPen(c.text.secondary);
        const QString shown = QFontMetricsF(style.font).elidedText(text_, Qt::ElideRight, width());
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }

private:
    QString text_;
};

char32_t chipIcon(const keystone::VarData& entry) {
    if (std::holds_alternative<keystone::AnimationData>(entry.variant())) return lumen::icons::animation;
    const auto type = entry.typeDetails().valueType();
    return type ? keystone::valueTypeIcon(*type) : lumen::icons::variable;
}

}  // namespace

void discard(QWidget* widget) {
    if (!widget) return;
    widget->hide();
    if (QWidget* parent = widget->parentWidget(); parent && parent->layout()) parent->layout()->removeWidget(widget);
    widget->deleteLater();
}

UnitShape unitShape(const keystone::Unit& unit) {
    if (const auto* v = unit.valueUnit()) return v->value ? UnitShape::literal : UnitShape::null;
    return UnitShape::bound;
}

keystone::Unit defaultLiteral(const keystone::TypeDetails& type, const std::vector<keystone::Structure>& structures,
                              std::optional<keystone::ValueKind> kind) {
    keystone::Unit unit = keystone::Unit::ofValue(type.value(structures));
    if (!kind) return unit;
    try {
        return keystone::retype(unit, *kind);
    } catch (const std::exception&) {
        return keystone::nullUnit(*kind);
    }
}

// ---------------------------------------------------------------- variable button

VariableButton::VariableButton(QWidget* parent) : plinth::NoFocusButton(parent) {
    setFixedSize(16, 16);
    connect(this, &plinth::HoverDetector::stateChanged, this, qOverload<>(&QWidget::update));
}

void VariableButton::setShownHovered(bool on) {
    shownHovered_ = on;
    update();
}

void VariableButton::paintEvent(QPaintEvent*) {
    const auto& c = lumen::Lumen::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool over = hovered() || shownHovered_;
    // At rest a 10-wide circle with a dot; hovered a 20-wide rounded square with the icon.
    const qreal side = over ? 20 : 10;
    const qreal radius = over ? 4 : 5;
    const QRectF box(8 - side / 2, 8 - side / 2, side, side);
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    p.fillPath(path, c.primary.base);
    if (over) {
        lumen::paintIcon(p, QRectF(1, 1, 14, 14), lumen::icons::variable, c.text.onPrimary);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(c.text.onPrimary);
        p.drawEllipse(QRectF(5.5, 5.5, 5, 5));
    }
}

// ---------------------------------------------------------------- label row

FieldLabel::FieldLabel(FieldContext* context, QString text, std::optional<QString> hint, QWidget* parent)
    : QWidget(parent), context_(context), text_(std::move(text)) {
    auto* row = new QHBoxLayout(this);
    // The variable button sits in the lead, left of the text: its dot at rest
    // clears the text, its wider hovered face may pass over the text's start.
    row->setContentsMargins(kLead + 8, 6, 0, 6);
    row->setSpacing(4);
    textBox_ = new QWidget(this);
    auto* textRow = new QHBoxLayout(textBox_);
    textRow->setContentsMargins(0, 0, 0, 0);
    auto* shown = new LabelText(text_, textBox_);
    shown->setObjectName(QStringLiteral("fieldLabelText"));
    textRow->addWidget(shown);
    row->addWidget(textBox_, 0);
    if (hint) {
        auto* icon = new lumen::LumenIcon(lumen::icons::info, 12, this);
        icon->setColorRole([](const lumen::LumenColors& c) { return c.text.secondary; });
        new lumen::LumenTooltip(*hint, icon);
        hintIcon_ = icon;
        row->addWidget(icon, 0, Qt::AlignVCenter);
    }
    row->addStretch(1);
    rebuild();
}

QWidget* FieldLabel::variableButton() const { return varTrigger_; }

void FieldLabel::setEditable(bool editable) {
    if (editable == editable_) return;
    editable_ = editable;
    rebuild();
}

void FieldLabel::setVariableFields(std::vector<VariableField> fields) {
    fields_ = std::move(fields);
    rebuild();
}

void FieldLabel::setMenuItems(lumen::LumenMenuItems items) {
    items_ = std::move(items);
    rebuild();
}

void FieldLabel::openVariables() {
    if (!editable_ || fields_.empty()) return;
    if (context_->forms.variablesDialog) context_->forms.variablesDialog(fields_.size() == 1 ? 760 : 960);
}

void FieldLabel::rebuild() {
    // The label's menu: the label is its anchor while there are items.
    if (menu_) {
        menu_->setItems(items_);
    } else if (!items_.empty()) {
        auto* layout = static_cast<QHBoxLayout*>(textBox_->layout());
        QLayoutItem* old = layout->takeAt(0);
        QWidget* text = old->widget();
        delete old;
        text->setParent(nullptr);
        QPointer<QWidget> keep(text);
        menu_ = lumen::LumenPopupMenu::child(
            items_, plinth::MenuAlign::bottomLeft,
            [this](bool) -> QWidget* { return new LabelText(text_); },
            {.enabled = true, .offset = {0, 12}, .width = 140});
        delete keep.data();
        layout->addWidget(menu_);
    }
    if (menu_) menu_->setEnabled(editable_);

    // The variable button, while editable and with parts to bind.
    const bool show = editable_ && !fields_.empty();
    if (!show) {
        discard(varTrigger_);
        varTrigger_ = nullptr;
        return;
    }
    discard(varTrigger_);
    if (fields_.size() == 1) {
        auto* button = new VariableButton(this);
        button->setOnTap([this] { openVariables(); });
        varTrigger_ = button;
    } else {
        lumen::LumenMenuItems entries;
        for (const auto& f : fields_)
            entries.push_back(lumen::LumenContextMenuItem::single(f.label, [this] {
                if (context_->forms.variablesDialog) context_->forms.variablesDialog(960);
            }));
        auto* menu = lumen::LumenPopupMenu::child(
            std::move(entries), plinth::MenuAlign::bottomRight,
            [](bool hovered) -> QWidget* {
                auto* face = new VariableButton;
                face->setAttribute(Qt::WA_TransparentForMouseEvents);
                face->setShownHovered(hovered);
                return face;
            },
            {});
        menu->setParent(this);
        varTrigger_ = menu;
    }
    varTrigger_->setGeometry(0, (height() - 16) / 2, 16, 16);
    varTrigger_->show();
}

void FieldLabel::resizeEvent(QResizeEvent*) {
    if (varTrigger_) varTrigger_->setGeometry(0, (height() - 16) / 2, 16, 16);
}

QSize FieldLabel::sizeHint() const { return {QWidget::sizeHint().width(), kRowHeight}; }
QSize FieldLabel::minimumSizeHint() const { return {kLead + 20, kRowHeight}; }

// ---------------------------------------------------------------- null box

NullField::NullField(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(kRowHeight);
}

void NullField::paintEvent(QPaintEvent*) {
    const auto& c = lumen::Lumen::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(lumen::radius(lumen::WidgetSize::small).path(QRectF(rect())), c.widget.base);
    const auto style = lumen::Lumen::text(this).textSmall;
    p.setFont(style.font);
    p.setPen(c.text.secondary);
    const QMarginsF pad = lumen::propertyPadding(lumen::WidgetSize::small);
    p.drawText(QRectF(rect()).marginsRemoved(pad), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Null"));
}

// ---------------------------------------------------------------- chip

VariableChip::VariableChip(FieldContext* context, keystone::Unit unit, keystone::TypeDetails type,
                           std::optional<keystone::ValueKind> kind,
                           std::function<void(const keystone::Unit&)> onUnlink, QWidget* parent)
    : QWidget(parent),
      context_(context),
      unit_(std::move(unit)),
      type_(std::move(type)),
      kind_(kind),
      onUnlink_(std::move(onUnlink)),
      corners_(lumen::CornerRadii::all(4)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(kRowHeight);
    unlink_ = new plinth::NoFocusButton(this);
    unlink_->setFixedSize(16, 16);
    unlink_->setOnTap([this] {
        if (!editable() || !onUnlink_) return;
        auto fn = onUnlink_;
        fn(defaultLiteral(type_, context_->structures(), kind_));
    });
    // The unlink icon paints on the chip (it follows the chip's look).
    unlink_->setAttribute(Qt::WA_NoSystemBackground);
    connect(context_, &FieldContext::scopeChanged, this, [this] { lookUp(); });
    connect(context_, &FieldContext::canEditChanged, this, [this] { restate(); });
    lookUp();
}

void VariableChip::setUnit(const keystone::Unit& unit) {
    if (unit == unit_) return;
    unit_ = unit;
    lookUp();
}

void VariableChip::setEnabledFlag(bool enabled) {
    enabled_ = enabled;
    restate();
}

void VariableChip::setCorners(lumen::CornerRadii corners) {
    corners_ = corners;
    update();
}

bool VariableChip::editable() const { return enabled_ && context_->canEdit(); }

void VariableChip::lookUp() {
    found_ = false;
    name_ = QStringLiteral("Unknown");
    icon_ = lumen::icons::warning;
    if (const auto* fn = unit_.functionUnit()) {
        // A function stands for itself: its name, on the primary colour.
        found_ = true;
        name_ = QString::fromStdString(fn->name);
        icon_ = lumen::icons::functions;
    } else if (const auto* v = unit_.variableUnit()) {
        for (const auto& entry : context_->scope()) {
            if (entry.id() != v->variableId) continue;
            found_ = true;
            name_ = QString::fromStdString(entry.name());
            icon_ = chipIcon(entry);
            break;
        }
    }
    restate();
}

void VariableChip::restate() {
    unlink_->setVisible(editable());
    unlink_->setEnabled(editable());
    update();
}

void VariableChip::resizeEvent(QResizeEvent*) { unlink_->move(width() - 8 - 16, (height() - 16) / 2); }

void VariableChip::paintEvent(QPaintEvent*) {
    const auto& c = lumen::Lumen::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(corners_.path(QRectF(rect())), found_ ? c.primary.base : QColor::fromRgba(0xFFF94144));
    const QColor ink = found_ ? c.text.onPrimary : QColor(Qt::white);
    const QColor nameInk = editable() ? ink : c.text.tertiary;
    lumen::paintIcon(p, QRectF(8, (height() - 16) / 2.0, 16, 16), icon_, ink);
    const auto style = lumen::Lumen::text(this).textSmall;
    p.setFont(style.font);
    p.setPen(nameInk);
    const qreal right = editable() ? width() - 8 - 16 - 8 : width() - 8;
    const QRectF box(8 + 16 + 8, 0, std::max<qreal>(0, right - 32), height());
    p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QFontMetricsF(style.font).elidedText(name_, Qt::ElideRight, box.width()));
    if (editable()) {
        const QColor unlinkInk = found_ ? c.text.onPrimary : c.text.secondary;
        lumen::paintIcon(p, QRectF(unlink_->geometry()).adjusted(2, 2, -2, -2), lumen::icons::unlink, unlinkInk);
    }
}

// ---------------------------------------------------------------- variables dialog

namespace {

// A one-pixel rule in the base border colour.
class Rule : public QWidget {
public:
    explicit Rule(bool vertical) {
        if (vertical) setFixedWidth(1);
        else setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), lumen::Lumen::colors(this).border.base);
    }
};

// The footer: 40 high on the page background, the hint at the right.
class DialogFooter : public QWidget {
public:
    DialogFooter() { setFixedHeight(40); }

protected:
    void paintEvent(QPaintEvent*) override {
        const auto& c = lumen::Lumen::colors(this);
        QPainter p(this);
        p.fillRect(rect(), c.background);
        p.setFont(lumen::Lumen::text(this).textSmall.font);
        p.setPen(c.text.secondary);
        p.drawText(rect().adjusted(12, 0, -12, 0), Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("Double click to set as variable"));
    }
};

}  // namespace

VariablesDialog::VariablesDialog(int maxWidth, QWidget* parent) : QWidget(parent), maxWidth_(maxWidth) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* search = new lumen::LumenTextField(
        nullptr, {.decoration = {.size = lumen::WidgetSize::medium, .hint = QStringLiteral("Search"), .filled = false},
                  .autofocus = true});
    search_ = search;
    auto* searchBox = new QWidget;
    auto* searchRow = new QVBoxLayout(searchBox);
    searchRow->setContentsMargins(0, 4, 0, 4);
    searchRow->addWidget(search);
    column->addWidget(searchBox);
    column->addWidget(new Rule(false));
    auto* strip = new QWidget;
    strip->setFixedHeight(30);
    column->addWidget(strip);
    column->addWidget(new Rule(false));
    auto* halves = new QHBoxLayout;
    halves->setSpacing(0);
    halves->addWidget(new QWidget, 1);
    halves->addWidget(new Rule(true));
    halves->addWidget(new QWidget, 1);
    column->addLayout(halves, 1);
    column->addWidget(new Rule(false));
    column->addWidget(new DialogFooter);
}

QSize VariablesDialog::sizeHint() const { return {maxWidth_, 480}; }

// ---------------------------------------------------------------- row

PropertyField::PropertyField(FieldContext* context, QString label, FieldOptions options, QWidget* parent)
    : QWidget(parent), context_(context), options_(std::move(options)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    label_ = new FieldLabel(context_, std::move(label), options_.hint, this);
    row->addWidget(label_, 2, Qt::AlignTop);
    editorBox_ = new QWidget(this);
    editorRow_ = new QHBoxLayout(editorBox_);
    editorRow_->setContentsMargins(0, 0, 0, 0);
    editorRow_->setSpacing(8);
    row->addWidget(editorBox_, 3, Qt::AlignTop);
    if (options_.nullable) {
        clear_ = lumen::LumenButton::icon(lumen::icons::clear, [this] {
            if (editable() && onClear_) {
                auto fn = onClear_;
                fn();
            }
        }, {.background = true, .enabled = true, .properties = true});
        editorRow_->addWidget(clear_, 0, Qt::AlignTop);
    }
    connect(context_, &FieldContext::canEditChanged, this, [this] { resync(); });
    connect(context_, &FieldContext::structuresChanged, this, [this] { resync(); });
}

void PropertyField::setEnabledOption(bool enabled) {
    if (enabled == options_.enabled) return;
    options_.enabled = enabled;
    resync();
}

bool PropertyField::editable() const { return options_.enabled && context_->canEdit(); }

void PropertyField::setEditor(QWidget* editor) {
    if (editor == editor_) return;
    discard(editor_);
    editor_ = editor;
    if (editor_) editorRow_->insertWidget(0, editor_, 1, Qt::AlignTop);
}

void PropertyField::resync() {
    label_->setEditable(editable());
    if (clear_) clear_->setEnabled(editable());
    sync();
}

}  // namespace atrium
