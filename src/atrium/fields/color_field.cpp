#include "atrium/fields/color_field.hpp"

#include "keystone/core/id.hpp"
#include "keystone/core/validated_values.hpp"
#include "keystone/values/unit.hpp"

#include "lumen/scroll.hpp"
#include "lumen/components/button.hpp"
#include "lumen/components/display.hpp"
#include "lumen/components/popup_menu.hpp"
#include "lumen/components/tabs.hpp"
#include "lumen/components/text_field.hpp"
#include "lumen/icons.hpp"
#include "lumen/lumen.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace atrium {

namespace {

constexpr char32_t kBackIcon = 0xE816;
constexpr platform::Millis kCommitDelay{200};

QLabel* smallLabel(const QString& text, QWidget* parent) {
    auto* label = new lumen::LumenText(text, [](const QWidget* w) { return lumen::Lumen::text(w).labelSmall; }, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A one-pixel line in the theme's border colour.
class Rule : public QWidget {
public:
    explicit Rule(QWidget* parent = nullptr) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), lumen::Lumen::colors(this).border.base);
    }
};

// A title row: the title centred or at the left, a back button at its left when given.
QWidget* titleRow(const QString& title, std::function<void()> onBack, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(12, 12, 12, 0);
    line->setSpacing(4);
    auto* label = smallLabel(title, row);
    if (onBack) {
        auto* back = new IconTap(kBackIcon, 16, std::move(onBack), row);
        back->setObjectName(QStringLiteral("back"));
        line->addWidget(back);
        label->setAlignment(Qt::AlignCenter);
        line->addWidget(label, 1);
        line->addSpacing(back->sizeHint().width() + 4);
    } else {
        line->addWidget(label, 1);
    }
    return row;
}

// A row of the style list: the style's circle and name.
class StyleRow : public plinth::NoFocusButton {
public:
    StyleRow(const keystone::ColorStyle& style, QWidget* parent) : plinth::NoFocusButton(parent), style_(style) {
        setFixedHeight(28);
        setObjectName(QString::fromStdString(style.name));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintStyleRow(p, this, QString::fromStdString(style_.name), 32, [this](QPainter& painter) {
            painter.setPen(QPen(lumen::Lumen::colors(this).border.base, 1));
            painter.setBrush(toQColor((darkTheme(this) ? style_.dark : style_.light).toArgb32()));
            painter.drawEllipse(QRectF(4.5, height() / 2.0 - 7.5, 15, 15));
        });
    }

private:
    keystone::ColorStyle style_;
};

HsvColor hsvOf(std::optional<std::uint32_t> argb) { return argb ? HsvColor::fromArgb(*argb) : HsvColor{}; }

}  // namespace

std::optional<std::string> colorStyleId(const keystone::Unit& unit) {
    if (const auto* bound = unit.variableUnit()) return bound->variableId;
    return std::nullopt;
}

keystone::Unit colorLiteral(std::optional<std::uint32_t> argb) {
    return keystone::toUnit(argb ? std::optional(keystone::Color::fromArgb32(*argb)) : std::nullopt);
}

keystone::Unit colorStyleRef(const std::string& styleId) {
    return keystone::Unit::ofVariable(styleId, {}, keystone::ValueKind::color);
}

bool darkTheme(const QWidget* widget) { return lumen::Lumen::brightness(widget) == lumen::Brightness::dark; }

void paintSwatch(QPainter& painter, const QRectF& rect, std::optional<std::uint32_t> argb, const QWidget* themed) {
    const auto& c = lumen::Lumen::colors(themed);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(rect, 4, 4);
    painter.setClipPath(path);
    paintCheckerboard(painter, rect, 2, 2, c.widget.disabled, c.background);
    if (argb) painter.fillRect(rect, toQColor(*argb));
    painter.setClipping(false);
    painter.setPen(QPen(c.border.base, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    painter.restore();
}

// ---------------------------------------------------------------- icon tap

IconTap::IconTap(char32_t glyph, int size, std::function<void()> onTap, QWidget* parent)
    : plinth::NoFocusButton(parent), glyph_(glyph), size_(size) {
    setOnTap(std::move(onTap));
    setFixedSize(sizeHint());
}

void IconTap::setColor(std::optional<QColor> color) {
    color_ = color;
    update();
}

void IconTap::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF box(2, 2, size_, size_);
    lumen::paintIcon(p, box, glyph_, color_ ? *color_ : lumen::Lumen::colors(this).text.secondary);
}

// ---------------------------------------------------------------- button

ColorButton::ColorButton(FieldContext* context, keystone::Unit unit, std::function<void()> onClear, QWidget* parent)
    : plinth::NoFocusButton(parent), context_(context), unit_(std::move(unit)), clearable_(bool(onClear)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(30);
    clear_ = new IconTap(lumen::icons::clear, 12, std::move(onClear), this);
    clear_->setObjectName(QStringLiteral("clear"));
    connect(context_, &FieldContext::stylesChanged, this, [this] { restate(); });
    restate();
}

void ColorButton::setUnit(const keystone::Unit& unit) {
    if (unit == unit_) return;
    unit_ = unit;
    restate();
}

void ColorButton::setEditable(bool editable) {
    editable_ = editable;
    restate();
}

std::optional<std::uint32_t> ColorButton::shownColor() const {
    return context_->displayedColor(unit_, darkTheme(this));
}

QString ColorButton::text() const {
    if (auto id = colorStyleId(unit_)) {
        const auto* style = context_->colorStyle(*id);
        return style ? QString::fromStdString(style->name) : QStringLiteral("Unknown");
    }
    const auto shown = shownColor();
    return shown ? hexText(*shown) : QStringLiteral("Add...");
}

void ColorButton::restate() {
    const bool bound = colorStyleId(unit_).has_value();
    const bool missing = bound && !context_->colorStyle(*colorStyleId(unit_));
    clear_->setVisible(clearable_ && editable_ && shownColor().has_value());
    clear_->setColor(missing ? QColor(Qt::white) : toQColor(kMutedGrey));
    update();
}

void ColorButton::resizeEvent(QResizeEvent* event) {
    plinth::NoFocusButton::resizeEvent(event);
    clear_->move(width() - 8 - clear_->width() + 2, (height() - clear_->height()) / 2);
}

void ColorButton::changeEvent(QEvent* event) {
    plinth::NoFocusButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) restate();
}

void ColorButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto& c = lumen::Lumen::colors(this);
    const auto id = colorStyleId(unit_);
    const bool missing = id && !context_->colorStyle(*id);
    const QColor fill = missing ? toQColor(kErrorRed) : id ? c.primary.base : c.widget.base;
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), 4, 4);
    paintSwatch(p, QRectF(4, 4, 22, 22), missing ? std::nullopt : shownColor(), this);
    const QString label = text();
    QColor ink = c.text.primary;
    if (!editable_) ink = c.text.tertiary;
    else if (missing) ink = Qt::white;
    else if (id) ink = c.text.onPrimary;
    else if (!shownColor()) ink = toQColor(kMutedGrey);
    const auto style = lumen::Lumen::text(this).textSmall;
    p.setFont(style.font);
    p.setPen(ink);
    const double right = clear_->isVisible() ? clear_->width() + 8 : 8;
    const QRectF box(34, 0, width() - 34 - right, height());
    p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QFontMetricsF(style.font).elidedText(label, Qt::ElideRight, box.width()));
}

// ---------------------------------------------------------------- style list

void paintStyleRow(QPainter& p, const plinth::NoFocusButton* row, const QString& name, double left,
                   const std::function<void(QPainter&)>& mark) {
    p.setRenderHint(QPainter::Antialiasing);
    const auto& c = lumen::Lumen::colors(row);
    if (row->hovered()) {
        p.setPen(Qt::NoPen);
        p.setBrush(c.widget.base);
        p.drawRoundedRect(QRectF(row->rect()), 4, 4);
    }
    mark(p);
    const auto style = lumen::Lumen::text(row).textSmall;
    p.setFont(style.font);
    p.setPen(row->hovered() ? c.text.primary : toQColor(kMutedGrey));
    const QRectF box(left, 0, row->width() - left - 4, row->height());
    p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QFontMetricsF(style.font).elidedText(name, Qt::ElideRight, box.width()));
}

lumen::LumenTextField* addSearchRow(QWidget* parent, QVBoxLayout* column, const QMargins& margins,
                                    std::function<void()> onChanged) {
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(margins);
    line->setSpacing(4);
    auto* icon = new IconTap(lumen::icons::search, 16, {}, row);
    icon->setColor(toQColor(kMutedGrey));
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(icon);
    auto* field = new lumen::LumenTextField(nullptr,
                                            {.onChanged = std::move(onChanged),
                                             .decoration = {.size = lumen::WidgetSize::small,
                                                            .maxLines = 1,
                                                            .hint = QStringLiteral("Search"),
                                                            .filled = false}},
                                            row);
    line->addWidget(field, 1);
    column->addWidget(row);
    return field;
}

ColorStyleList::ColorStyleList(FieldContext* context, std::function<void(const keystone::ColorStyle&)> onPick,
                               QWidget* parent)
    : QWidget(parent), context_(context), onPick_(std::move(onPick)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new Rule(this));
    QPointer<ColorStyleList> self(this);
    search_ = addSearchRow(this, column, {12, 4, 12, 4}, [self] {
        if (self) self->refilter();
    });
    column->addWidget(new Rule(this));
    auto* scroll = lumen::transparentScrollArea(this);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMaximumHeight(200);
    list_ = new QWidget(scroll);
    list_->setAutoFillBackground(false);
    rows_ = new QVBoxLayout(list_);
    rows_->setContentsMargins(8, 4, 8, 4);
    rows_->setSpacing(0);
    scroll->setWidget(list_);
    column->addWidget(scroll);
    connect(context_, &FieldContext::stylesChanged, this, [this] { refilter(); });
    refilter();
}

std::vector<plinth::NoFocusButton*> ColorStyleList::rows() const {
    std::vector<plinth::NoFocusButton*> out;
    for (int i = 0; i < rows_->count(); ++i)
        if (auto* row = qobject_cast<plinth::NoFocusButton*>(rows_->itemAt(i)->widget())) out.push_back(row);
    return out;
}

void ColorStyleList::refilter() {
    while (rows_->count() > 0) {
        auto* item = rows_->takeAt(0);
        if (item->widget()) discard(item->widget());
        delete item;
    }
    const QString needle = search_->controller()->text().toLower();
    for (const auto& style : context_->colorStyles()) {
        if (!QString::fromStdString(style.name).toLower().contains(needle)) continue;
        auto* row = new StyleRow(style, list_);
        QPointer<ColorStyleList> self(this);
        row->setOnTap([self, style] {
            if (self && self->onPick_) {
                auto fn = self->onPick_;
                fn(style);
            }
        });
        rows_->addWidget(row);
    }
    const int shown = rows_->count();
    if (auto* scroll = qobject_cast<QScrollArea*>(list_->parentWidget()->parentWidget()))
        scroll->setFixedHeight(std::min(200, shown * 28 + 8));
}

// ---------------------------------------------------------------- controls

ColorControls::ColorControls(HsvColor color, OnHsv onChanged, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    area_ = new ColorPickerArea(color, onChanged, this);
    column->addWidget(area_);
    auto* row = new QWidget(this);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    auto* sliders = new QWidget(row);
    auto* stack = new QVBoxLayout(sliders);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    hue_ = new ColorPickerSlider(ColorPickerSlider::Track::hue, color, onChanged, sliders);
    alpha_ = new ColorPickerSlider(ColorPickerSlider::Track::alpha, color, onChanged, sliders);
    stack->addWidget(hue_);
    stack->addWidget(alpha_);
    line->addWidget(sliders, 8);
    QPointer<ColorControls> self(this);
    dropper_ = new EyedropperButton(
        [self, onChanged](std::uint32_t argb) {
            if (self && onChanged) onChanged(HsvColor::fromArgb(argb));
        },
        row);
    line->addWidget(dropper_, 3);
    column->addWidget(row);
    input_ = new ColorInputField(color, [onChanged](std::uint32_t argb) { if (onChanged) onChanged(HsvColor::fromArgb(argb)); }, this);
    column->addWidget(input_);
}

void ColorControls::setColor(const HsvColor& color) {
    area_->setColor(color);
    hue_->setColor(color);
    alpha_->setColor(color);
    input_->setColor(color);
}

// ---------------------------------------------------------------- picker menu

ColorPickerMenu::ColorPickerMenu(FieldContext* context, keystone::Unit unit, OnChanged<keystone::Unit> onChanged,
                                 ColorPickerMenuOptions options, QWidget* parent)
    : QWidget(parent), context_(context), unit_(std::move(unit)), onChanged_(std::move(onChanged)),
      options_(std::move(options)) {
    const auto shown = displayed();
    if (shown) state_ = HsvColor::fromArgb(*shown);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    if (options_.title) column->addWidget(titleRow(*options_.title, options_.onBack, this));
    QPointer<ColorPickerMenu> self(this);
    controls_ = new ColorControls(state_.value_or(HsvColor{}), [self](const HsvColor& c) { if (self) self->setState(c); }, this);
    auto* padded = new QWidget(this);
    auto* box = new QVBoxLayout(padded);
    box->setContentsMargins(12, options_.title ? 0 : 12, 12, 0);
    box->addWidget(controls_);
    column->addWidget(padded);
    if (!context_->colorStyles().empty()) {
        styles_ = new ColorStyleList(
            context_,
            [self](const keystone::ColorStyle& style) {
                if (!self) return;
                self->timer_.reset();
                auto onChanged = self->onChanged_;
                auto onClose = self->options_.onClose;
                if (onChanged) onChanged(colorStyleRef(style.id), true);
                if (onClose) onClose();
            },
            this);
        column->addWidget(styles_);
    } else {
        column->addWidget(new Rule(this));
    }
    newStyle_ = new lumen::LumenButton(
        QStringLiteral("New Style"),
        {.onTap = [self] { if (self && self->options_.onNewStyle) self->options_.onNewStyle(); },
         .size = lumen::WidgetSize::small,
         .expand = true});
    newStyle_->setParent(this);
    auto* buttonBox = new QWidget(this);
    auto* buttonLine = new QHBoxLayout(buttonBox);
    buttonLine->setContentsMargins(12, 0, 12, 16);
    buttonLine->addWidget(newStyle_);
    column->addWidget(buttonBox);
}

ColorPickerMenu::~ColorPickerMenu() { flush(); }

std::optional<std::uint32_t> ColorPickerMenu::displayed() const {
    return context_->displayedColor(unit_, darkTheme(this));
}

void ColorPickerMenu::setUnit(const keystone::Unit& unit) {
    unit_ = unit;
    const auto shown = displayed();
    if (state_ && shown && state_->toArgb() == *shown) return;
    if (!state_ && !shown) return;
    state_ = shown ? std::optional(HsvColor::fromArgb(*shown)) : std::nullopt;
    controls_->setColor(state_.value_or(HsvColor{}));
}

void ColorPickerMenu::setState(const HsvColor& next) {
    if (state_ == next) return;
    state_ = next;
    controls_->setColor(next);
    const auto shown = displayed();
    const std::uint32_t argb = next.toArgb();
    displayedAtStart_ = shown;
    // The commit waits for a pause of kCommitDelay; a drag moves the due time
    // instead of making a timer per step.
    commitDue_ = platform::clock().now() + kCommitDelay;
    if (!timer_) scheduleCommit(kCommitDelay);
    if (shown != argb && onChanged_) {
        auto fn = onChanged_;
        fn(colorLiteral(argb), false);
    }
}

void ColorPickerMenu::scheduleCommit(platform::Millis delay) {
    QPointer<ColorPickerMenu> self(this);
    timer_ = platform::clock().schedule(delay, [self] {
        if (!self) return;
        const auto left = std::chrono::ceil<platform::Millis>(self->commitDue_ - platform::clock().now());
        if (left > platform::Millis(0)) self->scheduleCommit(left);
        else self->commit();
    });
}

void ColorPickerMenu::commit() {
    timer_.reset();
    if (!state_) return;
    const std::uint32_t argb = state_->toArgb();
    if (displayedAtStart_ == argb || !onChanged_) return;
    auto fn = onChanged_;
    fn(colorLiteral(argb), true);
}

void ColorPickerMenu::flush() {
    if (timer_) commit();
}

void ColorPickerMenu::detach() {
    flush();
    onChanged_ = {};
}

// ---------------------------------------------------------------- new style

NewColorStyleMenu::NewColorStyleMenu(HsvColor initial, std::function<void(keystone::ColorStyle)> onCreate,
                                     std::function<void()> onBack, std::optional<std::string> folderId, QWidget* parent)
    : QWidget(parent), onCreate_(std::move(onCreate)), folderId_(std::move(folderId)), light_(initial), dark_(initial) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(titleRow(QStringLiteral("New Color Style"), std::move(onBack), this));
    auto* body = new QWidget(this);
    auto* items = new QVBoxLayout(body);
    items->setContentsMargins(12, 0, 12, 4);
    items->setSpacing(12);
    QPointer<NewColorStyleMenu> self(this);
    name_ = new lumen::LumenTextField(
        nullptr,
        {.onChanged = [self] { if (self) self->restate(); },
         .decoration = {.size = lumen::WidgetSize::small, .maxLines = 1, .hint = QStringLiteral("Name")},
         .autofocus = true},
        body);
    items->addWidget(name_);
    tabs_ = lumen::LumenTabs::filled(
        {lumen::LumenTabItem::icon(0, lumen::icons::lightMode), lumen::LumenTabItem::icon(1, lumen::icons::darkMode)},
        [self](const QVariant& v) {
            if (!self) return;
            self->editingDark_ = v.toInt() == 1;
            self->tabs_->setValue(v);
            self->controls_->setColor(self->editingDark_ ? self->dark_ : self->light_);
        },
        0, {.properties = true});
    tabs_->setParent(body);
    items->addWidget(tabs_);
    controls_ = new ColorControls(
        initial,
        [self](const HsvColor& c) {
            if (!self) return;
            (self->editingDark_ ? self->dark_ : self->light_) = c;
            self->controls_->setColor(c);
        },
        body);
    items->addWidget(controls_);
    items->addWidget(new Rule(body));
    create_ = new lumen::LumenButton(QStringLiteral("Create"),
                                     {.enabled = false,
                                      .onTap =
                                          [self] {
                                              if (!self) return;
                                              const keystone::ColorStyleName name(
                                                  self->name_->controller()->text().toStdString());
                                              if (!name.isValid() || !self->onCreate_) return;
                                              keystone::ColorStyle style{
                                                  .id = keystone::generateId("color"),
                                                  .name = name.getOrCrash(),
                                                  .folderId = self->folderId_,
                                                  .light = keystone::Color::fromArgb32(self->light_.toArgb()),
                                                  .dark = keystone::Color::fromArgb32(self->dark_.toArgb()),
                                              };
                                              auto fn = self->onCreate_;
                                              fn(std::move(style));
                                          },
                                      .size = lumen::WidgetSize::small,
                                      .expand = true});
    create_->setParent(body);
    items->addWidget(create_);
    column->addWidget(body);
}

void NewColorStyleMenu::restate() {
    create_->setEnabled(keystone::ColorStyleName(name_->controller()->text().toStdString()).isValid());
}

// ---------------------------------------------------------------- style menu

ColorStyleMenu::ColorStyleMenu(keystone::ColorStyle style, OnChanged<keystone::ColorStyle> onChanged, QWidget* parent)
    : QWidget(parent), style_(std::move(style)), onChanged_(std::move(onChanged)),
      light_(HsvColor::fromArgb(style_.light.toArgb32())), dark_(HsvColor::fromArgb(style_.dark.toArgb32())) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(titleRow(QString::fromStdString(style_.name), {}, this));
    auto* body = new QWidget(this);
    auto* items = new QVBoxLayout(body);
    items->setContentsMargins(12, 0, 12, 4);
    items->setSpacing(12);
    QPointer<ColorStyleMenu> self(this);
    tabs_ = lumen::LumenTabs::filled(
        {lumen::LumenTabItem::icon(0, lumen::icons::lightMode), lumen::LumenTabItem::icon(1, lumen::icons::darkMode)},
        [self](const QVariant& v) {
            if (!self) return;
            self->editingDark_ = v.toInt() == 1;
            self->tabs_->setValue(v);
            self->controls_->setColor(self->editingDark_ ? self->dark_ : self->light_);
        },
        0, {.properties = true});
    tabs_->setParent(body);
    items->addWidget(tabs_);
    controls_ = new ColorControls(
        light_,
        [self](const HsvColor& c) {
            if (!self) return;
            auto& target = self->editingDark_ ? self->dark_ : self->light_;
            if (target == c) return;
            target = c;
            self->controls_->setColor(c);
            self->changed();
        },
        body);
    items->addWidget(controls_);
    column->addWidget(body);
}

ColorStyleMenu::~ColorStyleMenu() { flush(); }

keystone::ColorStyle ColorStyleMenu::next() const {
    keystone::ColorStyle out = style_;
    out.light = keystone::Color::fromArgb32(light_.toArgb());
    out.dark = keystone::Color::fromArgb32(dark_.toArgb());
    return out;
}

void ColorStyleMenu::setStyle(const keystone::ColorStyle& style) {
    style_ = style;
    if (light_.toArgb() != style.light.toArgb32()) light_ = HsvColor::fromArgb(style.light.toArgb32());
    if (dark_.toArgb() != style.dark.toArgb32()) dark_ = HsvColor::fromArgb(style.dark.toArgb32());
    controls_->setColor(editingDark_ ? dark_ : light_);
}

void ColorStyleMenu::changed() {
    const keystone::ColorStyle made = next();
    styleAtStart_ = style_;
    QPointer<ColorStyleMenu> self(this);
    timer_ = platform::clock().schedule(kCommitDelay, [self] { if (self) self->flush(); });
    if (!(made.light.toArgb32() == style_.light.toArgb32() && made.dark.toArgb32() == style_.dark.toArgb32()) &&
        onChanged_) {
        auto fn = onChanged_;
        fn(made, false);
    }
}

void ColorStyleMenu::flush() {
    if (!timer_) return;
    timer_.reset();
    const keystone::ColorStyle made = next();
    if (styleAtStart_ && made.light.toArgb32() == styleAtStart_->light.toArgb32() &&
        made.dark.toArgb32() == styleAtStart_->dark.toArgb32())
        return;
    if (onChanged_) {
        auto fn = onChanged_;
        fn(made, true);
    }
}

// ---------------------------------------------------------------- popups

lumen::LumenPopupMenu* colorPopup(std::function<QWidget*(std::function<void()> toggle)> anchor,
                                  std::function<QWidget*(std::function<void()> close)> content, bool enabled,
                                  std::function<void()> onOpen, std::function<void()> onClose) {
    return lumen::LumenPopupMenu::basic(
        [anchor = std::move(anchor)](lumen::LumenPopupMenu::Toggle toggle) { return anchor(std::move(toggle)); },
        [content = std::move(content)](lumen::LumenPopupMenu::Toggle toggle) { return content(std::move(toggle)); },
        {.align = plinth::MenuAlign::leftTop,
         .enabled = enabled,
         .offset = {-123, 0},
         .onClose = std::move(onClose),
         .onOpen = std::move(onOpen),
         .width = 260});
}

void saveThenBind(FieldContext* context, keystone::ColorStyle style, std::function<void(const std::string&)> bind) {
    if (!context || !context->saveColorStyle) return;
    const std::string id = style.id;
    [](QCoro::Task<bool> saving, std::string id, std::function<void(const std::string&)> bind) -> QCoro::Task<void> {
        const bool saved = co_await saving;
        if (saved && bind) bind(id);
    }(context->saveColorStyle(std::move(style)), id, std::move(bind));
}

// ---------------------------------------------------------------- field

ColorField::ColorField(FieldContext* context, QString label, keystone::Unit value, OnChanged<keystone::Unit> onChanged,
                       FieldOptions options, QWidget* parent)
    : PropertyField(context, label, options, parent), value_(std::move(value)), onChanged_(std::move(onChanged)) {
    QPointer<ColorField> self(this);
    this->label()->setVariableFields({VariableField{
        label, keystone::TypeDetails::empty(keystone::ValueType::color),
        [self](const keystone::Unit& unit) {
            if (self) self->report(keystone::toColorUnit(unit), true);
        }}});
    popup_ = colorPopup(
        [self](std::function<void()> toggle) -> QWidget* {
            auto* button = new ColorButton(self->context(), self->value_, [self] {
                if (self) self->report(colorLiteral(std::nullopt), true);
            });
            button->setOnTap(std::move(toggle));
            self->button_ = button;
            return button;
        },
        [self](std::function<void()> close) -> QWidget* { return self ? self->content(std::move(close)) : nullptr; },
        editable(), {},
        [self] {
            if (!self) return;
            // Closing commits a colour still waiting for its commit.
            if (self->picker_) self->picker_->flush();
            self->creating_ = false;
            self->close_ = {};
        });
    setEditor(popup_);
    connect(context, &FieldContext::stylesChanged, this, [this] {
        if (picker_) picker_->setUnit(value_);
    });
    resync();
}

ColorField::~ColorField() {
    // A change still waiting for its commit is committed before the field goes.
    if (picker_) picker_->detach();
    onChanged_ = {};
}

void ColorField::report(const keystone::Unit& unit, bool done) {
    if (!onChanged_ || (guard_ && !editable())) return;
    auto fn = onChanged_;
    fn(unit, done);
}

void ColorField::setValue(const keystone::Unit& value) {
    if (value == value_) return;
    value_ = value;
    button_->setUnit(value_);
    if (picker_) picker_->setUnit(value_);
}

void ColorField::setSubject(const QString& subject) {
    if (subject == subject_) return;
    // A pending colour belongs to the element it was picked for.
    if (picker_) picker_->flush();
    subject_ = subject;
    if (popup_->isOpen()) popup_->toggle();
}

void ColorField::sync() {
    const bool can = editable();
    button_->setEditable(can);
    button_->setUnit(value_);
    popup_->popup()->setEnabled(can);
    if (!can && popup_->isOpen()) popup_->toggle();
}

QWidget* ColorField::content(std::function<void()> close) {
    close_ = close;
    holder_ = new QWidget;
    auto* column = new QVBoxLayout(holder_);
    column->setContentsMargins(0, 0, 0, 0);
    showContent();
    return holder_;
}

void ColorField::showContent() {
    if (!holder_) return;
    auto* column = holder_->layout();
    while (column->count() > 0) {
        auto* item = column->takeAt(0);
        if (item->widget()) discard(item->widget());
        delete item;
    }
    QPointer<ColorField> self(this);
    if (creating_) {
        const auto shown = context()->displayedColor(value_, darkTheme(this));
        newStyle_ = new NewColorStyleMenu(
            hsvOf(shown),
            [self](keystone::ColorStyle style) {
                if (!self || !self->editable()) return;
                saveThenBind(self->context(), std::move(style), [self](const std::string& id) {
                    if (!self) return;
                    self->report(colorStyleRef(id), true);
                    if (self && self->close_ && self->popup_->isOpen()) self->close_();
                });
            },
            [self] {
                if (!self) return;
                self->creating_ = false;
                self->showContent();
            },
            std::nullopt, holder_);
        picker_ = nullptr;
        column->addWidget(newStyle_);
        return;
    }
    picker_ = new ColorPickerMenu(
        context(), value_, [self](const keystone::Unit& unit, bool done) { if (self) self->report(unit, done); },
        {.title = label()->text(),
         .onNewStyle =
             [self] {
                 if (!self) return;
                 if (self->picker_) self->picker_->flush();
                 self->creating_ = true;
                 self->showContent();
             },
         .onClose = [self] { if (self && self->close_) self->close_(); }},
        holder_);
    newStyle_ = nullptr;
    column->addWidget(picker_);
}

}  // namespace atrium
