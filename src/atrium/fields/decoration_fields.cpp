#include "atrium/fields/decoration_fields.hpp"

#include "atrium/fields/choice_fields.hpp"
#include "atrium/fields/numeric_fields.hpp"

#include "keystone/values/unit.hpp"
#include "lumen/components/display.hpp"
#include "lumen/components/popup_menu.hpp"
#include "lumen/icons.hpp"
#include "lumen/lumen.hpp"

#include <QPainter>
#include <QVBoxLayout>

namespace atrium {

namespace {

QWidget* menuTitle(const QString& title, QWidget* parent) {
    auto* label = new lumen::LumenText(title, [](const QWidget* w) { return lumen::Lumen::text(w).labelSmall; }, parent);
    label->setTextFormat(Qt::PlainText);
    label->setContentsMargins(12, 12, 12, 0);
    return label;
}

// The menu of a decoration: a title, then rows 12 apart inside 12 px margins.
QVBoxLayout* menuColumn(QWidget* menu, const QString& title) {
    auto* column = new QVBoxLayout(menu);
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(12);
    column->addWidget(menuTitle(title, menu));
    return column;
}

QWidget* padded(QWidget* row) {
    row->setContentsMargins(12, 0, 12, 0);
    return row;
}

std::uint32_t resolvedOr(FieldContext* context, const keystone::Unit& unit, const QWidget* themed, std::uint32_t fallback) {
    return context->displayedColor(unit, darkTheme(themed)).value_or(fallback);
}

}  // namespace

DecorationButton::PaintSwatch colorSwatch(std::optional<std::uint32_t> argb) {
    return [argb](QPainter& p, const QRectF& r, const QWidget* w) { paintSwatch(p, r, argb, w); };
}

// ---------------------------------------------------------------- button

DecorationButton::DecorationButton(std::function<void()> onRemove, char32_t glyph, QWidget* parent)
    : plinth::NoFocusButton(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(30);
    remove_ = new IconTap(glyph ? glyph : lumen::icons::unlink, 12, std::move(onRemove), this);
    remove_->setObjectName(QStringLiteral("remove"));
    remove_->hide();
}

void DecorationButton::setFace(QString text, bool grey, PaintSwatch swatch, bool removable) {
    text_ = std::move(text);
    grey_ = grey;
    swatch_ = std::move(swatch);
    remove_->setVisible(removable);
    update();
}

void DecorationButton::setFill(std::optional<QColor> fill, std::optional<QColor> ink) {
    fill_ = fill;
    ink_ = ink;
    remove_->setColor(ink);
    update();
}

void DecorationButton::setEditable(bool editable) {
    editable_ = editable;
    update();
}

void DecorationButton::resizeEvent(QResizeEvent* event) {
    plinth::NoFocusButton::resizeEvent(event);
    remove_->move(width() - 8 - remove_->width() + 2, (height() - remove_->height()) / 2);
}

void DecorationButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto& c = lumen::Lumen::colors(this);
    p.setPen(Qt::NoPen);
    p.setBrush(fill_.value_or(hovered() && editable_ ? c.widget.hover : c.widget.base));
    p.drawRoundedRect(QRectF(rect()), 4, 4);
    const QRectF swatch(4, 4, 22, 22);
    if (swatch_) swatch_(p, swatch, this);
    else paintSwatch(p, swatch, std::nullopt, this);
    const auto style = lumen::Lumen::text(this).textSmall;
    p.setFont(style.font);
    QColor ink = ink_.value_or(grey_ ? toQColor(kMutedGrey) : c.text.primary);
    if (!editable_ && !grey_) ink = c.text.tertiary;
    p.setPen(ink);
    const double right = remove_->isVisible() ? remove_->width() + 8 : 8;
    const QRectF box(34, 0, width() - 34 - right, height());
    p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QFontMetricsF(style.font).elidedText(text_, Qt::ElideRight, box.width()));
}

// ---------------------------------------------------------------- pages

PopupPages::PopupPages(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
}

void PopupPages::show(QWidget* page) {
    if (page_) discard(page_);
    page_ = page;
    if (page) {
        page->setParent(this);
        layout()->addWidget(page);
        page->show();
    }
    updateGeometry();
}

void PopupPages::showEmpty() {
    auto* empty = new QWidget;
    empty->setFixedHeight(8);
    show(empty);
}

// ---------------------------------------------------------------- colour row

DecorationColorRow::DecorationColorRow(FieldContext* context, QString label, keystone::Unit color,
                                       std::function<void(const keystone::Unit&)> onColor, std::function<void()> onTap,
                                       QWidget* parent)
    : PropertyField(context, label, {}, parent), color_(std::move(color)) {
    auto set = [onColor](const keystone::Unit& unit) {
        if (onColor) onColor(keystone::toColorUnit(unit));
    };
    this->label()->setVariableFields(
        {VariableField{QStringLiteral("Color"), keystone::TypeDetails::empty(keystone::ValueType::color), set}});
    button_ = new ColorButton(context, color_, {});
    button_->setOnTap([this, onTap] {
        if (editable() && onTap) onTap();
    });
    setEditor(button_);
    resync();
}

void DecorationColorRow::setColor(const keystone::Unit& color) {
    color_ = color;
    button_->setUnit(color);
}

void DecorationColorRow::sync() {
    button_->setEditable(editable());
    button_->setUnit(color_);
}

// ---------------------------------------------------------------- stroke

BorderStrokeField::BorderStrokeField(FieldContext* context, keystone::ElementBorder value,
                                     OnChanged<keystone::ElementBorder> onChanged, QWidget* parent)
    : PartsField(
          context, sidesLayout("Stroke"), {value.top, value.right, value.bottom, value.left},
          [this, onChanged](const Parts& p, bool done) {
              if (!onChanged) return;
              keystone::ElementBorder next = border_;
              next.top = p[0], next.right = p[1], next.bottom = p[2], next.left = p[3];
              onChanged(next, done);
          },
          parent),
      border_(std::move(value)) {}

void BorderStrokeField::setValue(const keystone::ElementBorder& value) {
    border_ = value;
    setParts({value.top, value.right, value.bottom, value.left});
}

// ---------------------------------------------------------------- decoration

DecorationField::DecorationField(FieldContext* context, QString label, QWidget* parent)
    : PropertyField(context, std::move(label), {}, parent) {}

void DecorationField::setPopup(std::function<QWidget*(std::function<void()> toggle)> anchor,
                               std::function<void()> onOpen, std::function<void()> onClose) {
    QPointer<DecorationField> self(this);
    popup_ = colorPopup(
        std::move(anchor),
        [self](std::function<void()>) -> QWidget* {
            if (!self) return nullptr;
            self->pages_ = new PopupPages;
            self->showPage();
            return self->pages_;
        },
        true, std::move(onOpen),
        [self, onClose = std::move(onClose)] {
            if (!self) return;
            if (self->picker_) self->picker_->flush();
            if (onClose) onClose();
            self->picking_ = self->creating_ = false;
        });
    setEditor(popup_);
}

void DecorationField::showPage() {
    if (!pages_) return;
    colorRow_ = nullptr;
    picker_ = nullptr;
    newStyle_ = nullptr;
    const auto color = editedColor();
    if (!color) {
        pages_->showEmpty();
        return;
    }
    QPointer<DecorationField> self(this);
    // A move to another page; leaving the picker by its buttons commits a pending pick first.
    auto moveTo = [self](bool picking, bool creating, bool flush) -> std::function<void()> {
        return [self, picking, creating, flush] {
            if (!self) return;
            if (flush && self->picker_) self->picker_->flush();
            self->picking_ = picking;
            self->creating_ = creating;
            self->showPage();
        };
    };
    if (picking_ && creating_) {
        newStyle_ = new NewColorStyleMenu(
            HsvColor::fromArgb(resolvedOr(context(), *color, this, 0xFF000000)),
            [self, moveTo](keystone::ColorStyle style) {
                if (!self || !self->editable()) return;
                // Bound, the style's colour shows in the menu.
                saveThenBind(
                    self->context(), std::move(style),
                    [self, bind = self->styleBinder(), toMenu = moveTo(false, false, false)](const std::string& id) {
                        if (self && bind(colorStyleRef(id))) toMenu();
                    });
            },
            moveTo(true, false, false));
        pages_->show(newStyle_);
        return;
    }
    if (picking_) {
        picker_ = new ColorPickerMenu(context(), *color,
                                      [self](const keystone::Unit& unit, bool done) {
                                          if (self) self->setColor(unit, done);
                                      },
                                      {.title = QStringLiteral("Color"),
                                       .onNewStyle = moveTo(true, true, true),
                                       .onBack = moveTo(false, false, true),
                                       .onClose = moveTo(false, false, false)});
        pages_->show(picker_);
        return;
    }
    auto* menu = new QWidget;
    auto* column = menuColumn(menu, label()->text());
    colorRow_ = new DecorationColorRow(
        context(), QStringLiteral("Color"), *color,
        [self](const keystone::Unit& unit) {
            if (self) self->setColor(unit, true);
        },
        moveTo(true, false, false));
    column->addWidget(padded(colorRow_));
    addRows(menu, column);
    pages_->show(menu);
}

// ---------------------------------------------------------------- border

BorderField::BorderField(FieldContext* context, Value value, OnChanged<Value> onChanged, QWidget* parent)
    : DecorationField(context, QStringLiteral("Border"), parent),
      value_(std::move(value)),
      onChanged_(std::move(onChanged)) {
    QPointer<BorderField> self(this);
    setPopup(
        [self](std::function<void()> toggle) -> QWidget* {
            auto* button = new DecorationButton([self] {
                if (self) self->report(std::nullopt, true);
            });
            button->setOnTap(std::move(toggle));
            self->button_ = button;
            return button;
        },
        [self] {
            if (self && !self->value_ && self->editable()) self->report(keystone::ElementBorder::empty(), true);
        },
        {});
    resync();
}

BorderField::~BorderField() {
    if (picker()) picker()->detach();
    onChanged_ = {};
}

void BorderField::report(const Value& value, bool done) {
    if (!onChanged_ || (guard_ && !editable())) return;
    auto fn = onChanged_;
    fn(value, done);
}

void BorderField::restateButton() {
    if (!button_) return;
    const bool can = editable();
    button_->setEditable(can);
    if (value_) button_->setFace(QStringLiteral("Border"), false, colorSwatch(context()->displayedColor(value_->color, darkTheme(this))), can);
    else button_->setFace(QStringLiteral("Add..."), true, [](QPainter& p, const QRectF& r, const QWidget* w) {
        p.setPen(Qt::NoPen);
        p.setBrush(lumen::Lumen::colors(w).widget.disabled);
        p.drawRoundedRect(r, 4, 4);
    }, false);
}

void BorderField::setValue(const Value& value) {
    if (value == value_) return;
    const bool had = value_.has_value();
    value_ = value;
    restateButton();
    if (!hasPages()) return;
    if (had != value_.has_value() || (!picking() && !stroke_)) {
        showPage();
        return;
    }
    if (!value_) return;
    if (picker()) picker()->setUnit(value_->color);
    if (colorRow()) colorRow()->setColor(value_->color);
    if (stroke_) stroke_->setValue(*value_);
}

void BorderField::setSubject(const QString& subject) {
    if (subject == subject_) return;
    if (picker()) picker()->flush();
    subject_ = subject;
    if (stroke_) stroke_->setSubject(subject);
    if (popup()->isOpen()) popup()->toggle();
}

void BorderField::sync() { restateButton(); }

void BorderField::showPage() {
    stroke_ = nullptr;
    DecorationField::showPage();
}

std::optional<keystone::Unit> BorderField::editedColor() const {
    return value_ ? std::optional(value_->color) : std::nullopt;
}

void BorderField::setColor(const keystone::Unit& color, bool done) {
    if (!value_) return;
    auto next = *value_;
    next.color = color;
    report(next, done);
}

std::function<bool(const keystone::Unit& style)> BorderField::styleBinder() {
    QPointer<BorderField> self(this);
    return [self](const keystone::Unit& style) {
        if (!self || !self->value_) return false;
        self->setColor(style, true);
        return true;
    };
}

void BorderField::addRows(QWidget*, QVBoxLayout* column) {
    QPointer<BorderField> self(this);
    stroke_ = new BorderStrokeField(context(), *value_, [self](const keystone::ElementBorder& b, bool done) {
        if (self) self->report(b, done);
    });
    stroke_->setSubject(subject_);
    column->addWidget(padded(stroke_));
}

// ---------------------------------------------------------------- shadows

namespace {

std::vector<lumen::LumenSelectItem<keystone::ElementBlurStyle>> blurStyleItems() {
    using Item = lumen::LumenSelectItem<keystone::ElementBlurStyle>;
    using S = keystone::ElementBlurStyle;
    return {Item::single(QStringLiteral("Normal"), S::normal), Item::single(QStringLiteral("Solid"), S::solid),
            Item::single(QStringLiteral("Outer"), S::outer), Item::single(QStringLiteral("Inner"), S::inner)};
}

}  // namespace

ShadowField::ShadowField(FieldContext* context, Value value, OnChanged<Value> onChanged, QWidget* parent)
    : DecorationField(context, QStringLiteral("Shadows"), parent),
      value_(std::move(value)),
      onChanged_(std::move(onChanged)) {
    QPointer<ShadowField> self(this);
    // The popup opens from the list of rows, whichever row was tapped.
    auto rows = [self](std::function<void()>) -> QWidget* {
        self->list_ = new QWidget;
        auto* column = new QVBoxLayout(self->list_);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        return self->list_;
    };
    setPopup(rows, {}, [self] {
        if (self) self->selected_.reset();
    });
    rebuildRows();
    resync();
}

ShadowField::~ShadowField() {
    if (picker()) picker()->detach();
    onChanged_ = {};
}

void ShadowField::report(const Value& value, bool done) {
    if (!onChanged_ || (guard_ && !guard_->canEdit())) return;
    auto fn = onChanged_;
    fn(value, done);
}

void ShadowField::change(const std::function<void(keystone::ContainerShadow&)>& edit, bool done) {
    if (!selected_ || *selected_ >= value_.size()) return;
    Value next = value_;
    edit(next[*selected_]);
    report(next, done);
}

void ShadowField::rebuildRows() {
    if (!list_) return;
    auto* column = static_cast<QVBoxLayout*>(list_->layout());
    for (auto* row : rows_) discard(row);
    rows_.clear();
    const bool can = context()->canEdit();
    QPointer<ShadowField> self(this);
    for (std::size_t i = 0; i <= value_.size(); ++i) {
        const bool add = i == value_.size();
        auto* row = new DecorationButton([self, i] {
            if (!self || i >= self->value_.size()) return;
            Value next = self->value_;
            next.erase(next.begin() + std::ptrdiff_t(i));
            self->report(next, true);
        });
        row->setEditable(can);
        if (add) {
            row->setFace(QStringLiteral("Add..."), true, colorSwatch(0xDE000000), false);
        } else {
            const auto shown = context()->displayedColor(value_[i].color, darkTheme(this));
            row->setFace(QStringLiteral("Shadow"), false, colorSwatch(shown), can);
        }
        row->setOnTap([self, i] { if (self) self->tapRow(i); });
        column->addWidget(row);
        rows_.push_back(row);
    }
}

void ShadowField::tapRow(std::size_t index) {
    if (index == value_.size()) {
        // The add row: append the default shadow and show its editors.
        if (!context()->canEdit()) return;
        selected_ = index;
        Value next = value_;
        next.push_back(keystone::ContainerShadow::empty());
        report(next, true);
        if (!popup()->isOpen()) popup()->toggle();
        return;
    }
    if (popup()->isOpen()) {
        popup()->toggle();
        return;
    }
    selected_ = index;
    popup()->toggle();
}

void ShadowField::setValue(const Value& value) {
    if (value == value_) return;
    value_ = value;
    rebuildRows();
    if (!hasPages()) return;
    const bool present = selected_ && *selected_ < value_.size();
    if (present != shownFor_ || (!picking() && !menu_)) {
        showPage();
        return;
    }
    if (!present) return;
    const auto& shadow = value_[*selected_];
    if (picker()) picker()->setUnit(shadow.color);
    if (colorRow()) colorRow()->setColor(shadow.color);
    if (blur_) blur_->setValue(shadow.blur);
    if (spread_) spread_->setValue(shadow.spread);
    if (menu_) {
        if (auto* style = menu_->findChild<SelectField<keystone::ElementBlurStyle>*>()) style->setValue(shadow.style);
        if (auto* offset = menu_->findChild<OffsetField*>()) offset->setValue(shadow.offset);
    }
}

void ShadowField::setSubject(const QString& subject) {
    if (subject == subject_) return;
    if (picker()) picker()->flush();
    subject_ = subject;
    if (popup()->isOpen()) popup()->toggle();
}

void ShadowField::sync() { rebuildRows(); }

void ShadowField::showPage() {
    blur_ = nullptr;
    spread_ = nullptr;
    menu_ = nullptr;
    shownFor_ = selected_ && *selected_ < value_.size();
    DecorationField::showPage();
}

std::optional<keystone::Unit> ShadowField::editedColor() const {
    return shownFor_ ? std::optional(value_[*selected_].color) : std::nullopt;
}

void ShadowField::setColor(const keystone::Unit& color, bool done) {
    change([&](keystone::ContainerShadow& s) { s.color = color; }, done);
}

std::function<bool(const keystone::Unit& style)> ShadowField::styleBinder() {
    QPointer<ShadowField> self(this);
    return [self, at = selected_](const keystone::Unit& style) {
        if (!self || !at || *at >= self->value_.size()) return false;
        Value next = self->value_;
        next[*at].color = style;
        self->report(next, true);
        return true;
    };
}

void ShadowField::addRows(QWidget* menu, QVBoxLayout* column) {
    QPointer<ShadowField> self(this);
    menu_ = menu;
    const auto shadow = value_[*selected_];
    column->addWidget(padded(new SelectField<keystone::ElementBlurStyle>(
        context(), QStringLiteral("Style"), shadow.style, blurStyleItems(),
        [self](const keystone::ElementBlurStyle& style, bool done) {
            if (self) self->change([&](keystone::ContainerShadow& s) { s.style = style; }, done);
        })));
    auto* offset = new OffsetField(context(), shadow.offset, [self](const keystone::ElementOffset& o, bool done) {
        if (self) self->change([&](keystone::ContainerShadow& s) { s.offset = o; }, done);
    });
    offset->setSubject(subject_);
    column->addWidget(padded(offset));
    blur_ = new DoubleField(
        context(), QStringLiteral("Blur"), shadow.blur,
        [self](const keystone::Unit& u, bool done) {
            if (self) self->change([&](keystone::ContainerShadow& s) { s.blur = u; }, done);
        },
        true, {.divisions = 20, .max = 20});
    blur_->setSubject(subject_);
    column->addWidget(padded(blur_));
    spread_ = new DoubleField(
        context(), QStringLiteral("Spread"), shadow.spread,
        [self](const keystone::Unit& u, bool done) {
            if (self) self->change([&](keystone::ContainerShadow& s) { s.spread = u; }, done);
        },
        true, {.negative = true});
    spread_->setSubject(subject_);
    column->addWidget(padded(spread_));
}

}  // namespace atrium
