/*
 * Edits a container's fill, which is none, a colour, a gradient or an image, through a button and
 * the popup page behind it. The page's widgets report edits through report(), which hands them to
 * the owner's callback and leaves the field's own value alone; setValue() brings a new value in,
 * then updates the open page in place or builds it again. Gradient stops are tracked by id,
 * because their order in the list changes when they are sorted. The gradient bar works on its own
 * copy, and the field sorts that copy's stops before it reports them.
 */
#include "atrium/fields/background_field.hpp"

#include "atrium/fields/choice_fields.hpp"
#include "atrium/fields/text_fields.hpp"

#include "keystone/core/id.hpp"
#include "keystone/preview/decorated_box_node.hpp"
#include "keystone/values/unit.hpp"
#include "lumen/components/display.hpp"
#include "lumen/components/popup_menu.hpp"
#include "lumen/components/tabs.hpp"
#include "lumen/icons.hpp"
#include "lumen/lumen.hpp"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace atrium {

namespace {

constexpr char32_t kImageGlyph = 0xE847;

// These three return null both for no fill and for a fill of another kind. The pointer leads into
// the given value, so it must not be kept across a change of that value.
const keystone::ContainerColorBackground* asColor(const ContainerBackgroundField::Value& v) {
    return v ? std::get_if<keystone::ContainerColorBackground>(&*v) : nullptr;
}
const keystone::ContainerGradientBackground* asGradient(const ContainerBackgroundField::Value& v) {
    return v ? std::get_if<keystone::ContainerGradientBackground>(&*v) : nullptr;
}
const keystone::ContainerImageBackground* asImage(const ContainerBackgroundField::Value& v) {
    return v ? std::get_if<keystone::ContainerImageBackground>(&*v) : nullptr;
}

// The preview's gradient of the stops' shown colours (black for none).
keystone::preview::GradientFill gradientFill(FieldContext* context, const keystone::ContainerGradient& gradient,
                                             bool dark, bool withAngle) {
    keystone::preview::GradientFill fill;
    switch (gradient.type) {
    case keystone::GradientType::linear: fill.kind = keystone::preview::GradientKind::linear; break;
    case keystone::GradientType::radial: fill.kind = keystone::preview::GradientKind::radial; break;
    case keystone::GradientType::sweep: fill.kind = keystone::preview::GradientKind::sweep; break;
    }
    for (const auto& stop : gradient.colors)
        fill.stops.push_back({toQColor(context->displayedColor(stop.color, dark).value_or(0xFF000000)), stopOf(stop)});
    // The angle is taken over when it is a literal double; for anything else the fill keeps the
    // angle it was constructed with.
    if (withAngle)
        if (const auto* v = gradient.angle.valueUnit(); v && v->value && v->value->is<keystone::DoubleValue>())
            fill.angle = v->value->as<keystone::DoubleValue>().value;
    return fill;
}

// A small square the kind tabs show.
class KindGlyph : public QWidget {
public:
    // Mouse events pass through the glyph, so a click on it reaches the tab it sits in.
    KindGlyph(int kind, bool selected) : kind_(kind), selected_(selected) { setFixedSize(16, 16); setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRectF r(0, 0, 16, 16);
        QColor grey = toQColor(kMutedGrey);
        if (kind_ == 0) {
            if (!selected_) grey.setAlphaF(0.4f);
            p.fillRect(r, grey);
        } else if (kind_ == 1) {
            QLinearGradient g(r.topLeft(), r.bottomLeft());
            QColor faint = grey;
            faint.setAlphaF(0.1f);
            g.setColorAt(0, faint);
            g.setColorAt(1, grey);
            p.fillRect(r, g);
        } else {
            lumen::paintIcon(p, r, kImageGlyph, lumen::Lumen::colors(this).text.primary);
        }
    }

private:
    // Numbered like the alternatives of the background value: 0 colour, 1 gradient, 2 image.
    int kind_;
    bool selected_;
};

// Puts a space before each later capital and raises the first letter, so "fitWidth" becomes "Fit
// Width".
QString titleCase(std::string_view name) {
    QString out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const QChar c = QLatin1Char(name[i]);
        if (i == 0) out += c.toUpper();
        else if (c.isUpper()) out += QLatin1Char(' ') + c;
        else out += c;
    }
    return out;
}

// Entry i is cast straight to the enum, so the enumerators must run from 0 to N - 1 in the order
// of the table's names.
template <typename E, std::size_t N>
std::vector<lumen::LumenSelectItem<E>> enumItems(const keystone::EnumTable<E, N>& table) {
    std::vector<lumen::LumenSelectItem<E>> items;
    for (std::size_t i = 0; i < N; ++i) items.push_back(lumen::LumenSelectItem<E>::single(titleCase(table.names[i]), E(i)));
    return items;
}

}  // namespace

// A position that is not a literal double counts as 0, for painting, hit testing and sorting
// alike.
double stopOf(const keystone::GradientColor& stop) {
    return stop.stop.is<keystone::DoubleValue>() ? stop.stop.as<keystone::DoubleValue>().value : 0.0;
}

// With a width of 200, an x of 50 gives 0.25, -5 gives 0 and 230 gives 1. A bar that has no width
// yet gives 0 instead of dividing by zero.
double stopPositionAt(double x, double width) {
    if (width <= 0) return 0;
    return std::clamp(x, 0.0, width) / width;
}

keystone::ContainerGradient withNewStop(const keystone::ContainerGradient& gradient, double position, std::string* id) {
    keystone::ContainerGradient next = gradient;
    keystone::GradientColor stop{keystone::generateId("grad"), colorLiteral(kNewStopColor),
                                 keystone::Value(keystone::DoubleValue{position})};
    // The id is copied out here because the stop is moved into the list below.
    if (id) *id = stop.id;
    auto beyond = std::find_if(next.colors.rbegin(), next.colors.rend(),
                               [&](const keystone::GradientColor& c) { return stopOf(c) > position; });
    // base() of a reverse iterator points one past its element, so std::prev leads back to the
    // element found and the new stop goes in directly before it. When no stop lies beyond the
    // position, the new one goes to the end.
    if (beyond == next.colors.rend()) next.colors.push_back(std::move(stop));
    else next.colors.insert(std::prev(beyond.base()), std::move(stop));
    return next;
}

// The sort is stable: two stops at the same position keep their order, so the colours on either
// side of a hard edge do not swap.
keystone::ContainerGradient sortedStops(keystone::ContainerGradient gradient) {
    std::ranges::stable_sort(gradient.colors, {}, [](const keystone::GradientColor& c) { return stopOf(c); });
    return gradient;
}

// ---------------------------------------------------------------- gradient bar

GradientBar::GradientBar(FieldContext* context, keystone::ContainerGradient gradient, QWidget* parent)
    : QWidget(parent), context_(context), gradient_(std::move(gradient)) {
    setFixedHeight(15);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void GradientBar::setGradient(const keystone::ContainerGradient& gradient) {
    gradient_ = gradient;
    update();
}

// Does not call onSelect, so the field can set the selection from outside without being called
// back; a press on a thumb calls it separately.
void GradientBar::setSelected(std::string id) {
    selected_ = std::move(id);
    update();
}

// Thumbs are 15 px wide, and the inset of 7.5 keeps those at 0 and 1 wholly inside the widget. At
// a width of 215, position 0 lies at 7.5, 0.5 at 107.5 and 1 at 207.5.
QPointF GradientBar::thumbCentre(double position) const { return {7.5 + position * (width() - 15), 7.5}; }

void GradientBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bar(3.5, (height() - 8) / 2.0, width() - 7, 8);
    QPainterPath clip;
    clip.addRoundedRect(bar, 4, 4);
    // The rounded clip is for the bar alone; without the restore below it would also cut off the
    // thumbs, which are taller than the bar.
    p.save();
    p.setClipPath(clip);
    const auto& c = lumen::Lumen::colors(this);
    // The checkerboard goes under the gradient so that translucent stops can be told from solid
    // ones.
    paintCheckerboard(p, bar, 58, 2, c.widget.disabled, c.background);
    p.fillRect(bar, keystone::preview::gradientBrush(gradientFill(context_, gradient_, darkTheme(this), false), bar));
    p.restore();
    const keystone::GradientColor* chosen = nullptr;
    for (const auto& stop : gradient_.colors) {
        paintStopThumb(p, thumbCentre(stopOf(stop)), stop.id == selected_);
        if (stop.id == selected_) chosen = &stop;
    }
    // Painted a second time, after the others, so that a neighbour close by does not cover the
    // selected thumb. thumbAt() tests in the matching order.
    if (chosen) paintStopThumb(p, thumbCentre(stopOf(*chosen)), true);
}

const keystone::GradientColor* GradientBar::thumbAt(QPointF at) const {
    auto hit = [&](const keystone::GradientColor& stop) {
        const QPointF c = thumbCentre(stopOf(stop));
        return std::abs(at.x() - c.x()) <= 7.5 && std::abs(at.y() - c.y()) <= 7.5;
    };
    // The selected thumb lies on top.
    for (const auto& stop : gradient_.colors)
        if (stop.id == selected_ && hit(stop)) return &stop;
    // Later stops are painted over earlier ones, so the search runs backwards to find the thumb
    // that is visible at the point.
    for (auto it = gradient_.colors.rbegin(); it != gradient_.colors.rend(); ++it)
        if (hit(*it)) return &*it;
    return nullptr;
}

// Moves the selected stop and leaves the list in its old order, even when the stop passes a
// neighbour. The selection is by id, so the drag stays with the same stop.
keystone::ContainerGradient GradientBar::moved(double x) const {
    keystone::ContainerGradient next = gradient_;
    for (auto& stop : next.colors)
        if (stop.id == selected_) stop.stop = keystone::Value(keystone::DoubleValue{stopPositionAt(x, width())});
    return next;
}

// A press records what it hit: pressed_ for a thumb, pressedBar_ for the free bar, where a stop is
// added on release. Selecting a thumb also works while the bar is not editable; the move and
// release handlers check for that.
void GradientBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    event->accept();
    pressed_.reset();
    pressedBar_ = false;
    dragging_ = false;
    if (const auto* stop = thumbAt(event->position())) {
        pressed_ = stop->id;
        // The selection has to change at the press already, because moved() shifts whichever stop
        // is selected.
        if (stop->id != selected_) {
            setSelected(stop->id);
            if (onSelect) onSelect(selected_);
        }
    } else {
        pressedBar_ = true;
    }
}

void GradientBar::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_ || !(event->buttons() & Qt::LeftButton) || !editable_) return;
    // The first move with a thumb held counts as a drag; there is no minimum distance. Changes go
    // out with done false until the release sends the final one.
    dragging_ = true;
    gradient_ = moved(event->position().x());
    update();
    if (onChanged) onChanged(gradient_, false);
}

void GradientBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    event->accept();
    // The press state is copied and cleared before the editable check and the callbacks, so no way
    // out of this handler leaves a press behind. A thumb pressed and released without a move has
    // neither flag set and changes nothing.
    const bool wasDragging = dragging_;
    const bool onBar = pressedBar_;
    pressed_.reset();
    pressedBar_ = false;
    dragging_ = false;
    if (!editable_) return;
    if (wasDragging) {
        gradient_ = moved(event->position().x());
        if (onChanged) onChanged(gradient_, true);
        return;
    }
    // A press on the bar that is released outside the widget adds no stop, which lets the user
    // back out.
    if (onBar && rect().contains(event->position().toPoint())) {
        std::string id;
        gradient_ = withNewStop(gradient_, stopPositionAt(event->position().x(), width()), &id);
        setSelected(id);
        // onSelect goes first, so the field already holds the new id when the changed gradient
        // returns through setValue(). In the other order setValue() could find the old selection
        // still valid and load the picker with that stop's colour.
        if (onSelect) onSelect(id);
        if (onChanged) onChanged(gradient_, true);
    }
}

// ---------------------------------------------------------------- field

ContainerBackgroundField::ContainerBackgroundField(FieldContext* context, Value value, OnChanged<Value> onChanged,
                                                   QWidget* parent)
    : PropertyField(context, QStringLiteral("Fill"), {}, parent), value_(std::move(value)),
      onChanged_(std::move(onChanged)) {
    // The callbacks below can outlive the field, so they hold a QPointer, which turns null when
    // the field is destroyed.
    QPointer<ContainerBackgroundField> self(this);
    popup_ = colorPopup(
        [self](std::function<void()> toggle) -> QWidget* {
            auto* button = new DecorationButton([self] { if (self) self->report(std::nullopt, true); }, lumen::icons::clear);
            button->setOnTap(std::move(toggle));
            self->button_ = button;
            return button;
        },
        [self](std::function<void()>) -> QWidget* {
            if (!self) return nullptr;
            // pages_ has to be set before showPage(), which returns at once without it.
            self->pages_ = new PopupPages;
            self->shownKind_ = -2;
            self->showPage();
            return self->pages_;
        },
        true,
        [self] {
            if (!self) return;
            self->newStyleFor_.reset();
            if (const auto* g = asGradient(self->value_); g && !g->gradient.colors.empty())
                self->selectedStop_ = g->gradient.colors.front().id;
            // A field without a fill gets the default colour as a finished edit, so there is
            // something to edit; without a value the page is empty. A user who may not edit
            // changes nothing here and keeps the empty page.
            if (!self->value_ && self->context()->canEdit())
                self->report(keystone::ContainerBackground{keystone::ContainerColorBackground{colorLiteral(keystone::kDefaultFillColor)}},
                             true);
        },
        [self] {
            if (!self) return;
            if (self->picker_) self->picker_->flush();
            self->newStyleFor_.reset();
        });
    setEditor(popup_);
    // The button shows a style's name and colour, so it can go out of date when the styles change
    // although the field's value stays the same.
    connect(context, &FieldContext::stylesChanged, this, [this] { restateButton(); });
    resync();
}

ContainerBackgroundField::~ContainerBackgroundField() {
    // With the picker detached and the callback emptied, a report() made during teardown ends at
    // its first check.
    if (picker_) picker_->detach();
    onChanged_ = {};
}

// Passes an edit on without storing it; value_ follows when setValue() is called. done is false
// for the steps of a running edit, such as a drag, and true for its final value.
void ContainerBackgroundField::report(const Value& value, bool done) {
    if (!onChanged_ || (guard_ && !guard_->canEdit())) return;
    // The copy keeps the function alive through the call: the owner may react by destroying this
    // field, and the destructor empties onChanged_.
    auto fn = onChanged_;
    fn(value, done);
}

// -1 for no fill, otherwise the variant's index, which is also the number of the matching tab: 0
// colour, 1 gradient, 2 image.
int ContainerBackgroundField::kind() const { return value_ ? int(value_->index()) : -1; }

QString ContainerBackgroundField::buttonText() const {
    if (!value_) return QStringLiteral("Add...");
    if (const auto* c = asColor(value_)) {
        // The reference is tested first, because a bound colour is shown by its style's name and
        // not as hex. "Unknown" means that the context finds no style under the id.
        if (auto id = colorStyleId(c->color)) {
            const auto* style = context()->colorStyle(*id);
            return style ? QString::fromStdString(style->name) : QStringLiteral("Unknown");
        }
        return hexText(context()->displayedColor(c->color, darkTheme(this)).value_or(0xFF000000));
    }
    if (const auto* g = asGradient(value_)) return titleCase(keystone::kGradientTypeNames.names[std::size_t(g->gradient.type)]);
    return QStringLiteral("Image");
}

void ContainerBackgroundField::restateButton() {
    if (!button_) return;
    const bool can = context()->canEdit();
    button_->setEditable(can);
    DecorationButton::PaintSwatch swatch;
    std::optional<QColor> fill, ink;
    if (const auto* c = asColor(value_)) {
        swatch = colorSwatch(context()->displayedColor(c->color, darkTheme(this)));
        if (auto id = colorStyleId(c->color)) {
            // A bound colour tints the whole button: the primary colour when its style exists, red
            // when it does not. A literal colour leaves fill and ink as none.
            if (context()->colorStyle(*id)) {
                fill = lumen::Lumen::colors(this).primary.base;
                ink = lumen::Lumen::colors(this).text.onPrimary;
            } else {
                fill = toQColor(kErrorRed);
                ink = QColor(Qt::white);
            }
        }
    } else if (const auto* g = asGradient(value_)) {
        // The swatch is painted later, when value_ may have changed or the context may be gone, so
        // it takes a copy of the gradient and a guarded pointer. Once the context is gone, the
        // plain swatch painted first is all that shows.
        const auto gradient = g->gradient;
        QPointer<FieldContext> context(this->context());
        swatch = [gradient, context](QPainter& p, const QRectF& r, const QWidget* w) {
            paintSwatch(p, r, std::nullopt, w);
            if (!context) return;
            QPainterPath clip;
            clip.addRoundedRect(r, 4, 4);
            p.save();
            p.setClipPath(clip);
            p.fillRect(r, keystone::preview::gradientBrush(gradientFill(context, gradient, darkTheme(w), true), r));
            p.restore();
        };
    } else if (asImage(value_)) {
        swatch = [](QPainter& p, const QRectF& r, const QWidget* w) {
            paintSwatch(p, r, std::nullopt, w);
            lumen::paintIcon(p, r.adjusted(3, 3, -3, -3), kImageGlyph, lumen::Lumen::colors(w).text.secondary);
        };
    }
    button_->setFace(buttonText(), !value_, swatch, value_.has_value() && can);
    // Passed on as none too, so that the tint of an earlier bound colour does not stay on the
    // button.
    button_->setFill(fill, ink);
}

void ContainerBackgroundField::setValue(const Value& value) {
    if (value == value_) return;
    value_ = value;
    restateButton();
    // Until the popup has built its content there is no page to update, and the button is enough.
    if (!pages_) return;
    if (const auto* g = asGradient(value_)) {
        const auto& stops = g->gradient.colors;
        // A selected stop that is still in the new gradient stays selected wherever sorting has
        // put it. If it is gone, the first stop takes over, or none when the gradient has no
        // stops.
        if (std::ranges::none_of(stops, [&](const auto& s) { return s.id == selectedStop_; }))
            selectedStop_ = stops.empty() ? std::string() : stops.front().id;
    }
    // Another kind needs other widgets, and an open new-style menu gives way to whatever
    // newStyleFor_ now calls for. In the remaining cases the widgets are updated in place, because
    // a rebuild would take away the bar or picker the user may still be dragging.
    if (kind() != shownKind_ || newStyle_) {
        showPage();
        return;
    }
    if (const auto* c = asColor(value_); c && picker_) picker_->setUnit(c->color);
    if (const auto* g = asGradient(value_)) {
        if (bar_) {
            bar_->setGradient(g->gradient);
            bar_->setSelected(selectedStop_);
        }
        if (picker_)
            for (const auto& stop : g->gradient.colors)
                if (stop.id == selectedStop_) picker_->setUnit(stop.color);
    }
    // The asset row names the chosen asset: a new choice builds the page again.
    if (const auto* i = asImage(value_);
        i && (int(i->image.imageData.type) != shownImageType_ ||
              (i->image.imageData.type == keystone::ImageType::asset && i->image.imageData != shownImageData_)))
        showPage();
}

void ContainerBackgroundField::setSubject(const QString& subject) {
    if (subject == subject_) return;
    // Flushed while subject_ still has its old value, so that an edit in progress is not carried
    // over to the next subject. The popup then closes, since its page was built for the old one.
    if (picker_) picker_->flush();
    subject_ = subject;
    if (popup_->isOpen()) popup_->toggle();
}

void ContainerBackgroundField::sync() { restateButton(); }

// Builds the popup's page for the current value: the empty page, the new-style menu while
// newStyleFor_ is set, or the kind tabs with the editor of that kind below them.
void ContainerBackgroundField::showPage() {
    if (!pages_) return;
    QPointer<ContainerBackgroundField> self(this);
    const bool can = context()->canEdit();
    // The old page's widgets are about to be replaced, so the pointers to them are cleared first.
    // setValue() tests these pointers to learn what the page holds, and the branches below set
    // those that apply.
    picker_ = nullptr;
    bar_ = nullptr;
    kinds_ = nullptr;
    newStyle_ = nullptr;
    imageMenu_ = nullptr;
    shownKind_ = kind();
    if (!value_) {
        pages_->showEmpty();
        return;
    }
    // toggle() would open a closed popup, hence the check.
    auto closePopup = [self] {
        if (self && self->popup_->isOpen()) self->popup_->toggle();
    };
    // The new colour style of the fill colour or of one stop.
    if (newStyleFor_) {
        // newStyleFor_ holds "color" for a plain fill or the id of a gradient stop. The menu
        // starts from that target's shown colour, or from black when the target is not found or
        // has no colour to show.
        std::optional<std::uint32_t> start;
        if (const auto* c = asColor(value_); c && *newStyleFor_ == "color")
            start = context()->displayedColor(c->color, darkTheme(this));
        if (const auto* g = asGradient(value_))
            for (const auto& stop : g->gradient.colors)
                if (stop.id == *newStyleFor_) start = context()->displayedColor(stop.color, darkTheme(this));
        // A copy, because newStyleFor_ may be reset or point elsewhere by the time the style is
        // saved.
        const std::string target = *newStyleFor_;
        newStyle_ = new NewColorStyleMenu(
            HsvColor::fromArgb(start.value_or(0xFF000000)),
            [self, target, closePopup](keystone::ColorStyle style) {
                if (!self || !self->context()->canEdit()) return;
                saveThenBind(self->context(), std::move(style), [self, target, closePopup](const std::string& id) {
                    if (!self || !self->value_) return;
                    // Read again after the save, since the fill may have changed meanwhile. The
                    // style is bound where the target still exists; if the stop has gone or the
                    // kind is another, the fill is reported as it stands.
                    auto next = *self->value_;
                    if (auto* c = std::get_if<keystone::ContainerColorBackground>(&next); c && target == "color")
                        c->color = colorStyleRef(id);
                    if (auto* g = std::get_if<keystone::ContainerGradientBackground>(&next))
                        for (auto& stop : g->gradient.colors)
                            if (stop.id == target) stop.color = colorStyleRef(id);
                    // Has to come before the report: while the menu is open, setValue() calls
                    // showPage(), which would show the menu again if the target were still set.
                    self->newStyleFor_.reset();
                    self->report(next, true);
                    closePopup();
                });
            },
            [self] {
                if (!self) return;
                self->newStyleFor_.reset();
                self->showPage();
            });
        pages_->show(newStyle_);
        return;
    }

    auto* menu = new QWidget;
    auto* column = new QVBoxLayout(menu);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(12);
    auto* title = new lumen::LumenText(QStringLiteral("Fill"), [](const QWidget* w) { return lumen::Lumen::text(w).labelSmall; }, menu);
    title->setTextFormat(Qt::PlainText);
    title->setContentsMargins(12, 0, 12, 0);
    column->addWidget(title);
    std::vector<lumen::LumenTabItem> tabs;
    for (int k = 0; k < 3; ++k) {
        const bool selected = k == kind();
        // The glyph ignores the tab's own flag and uses the selection known at build time. That
        // holds because a change of kind builds the page again.
        tabs.push_back(lumen::LumenTabItem::widget(k, [k, selected](bool) -> QWidget* { return new KindGlyph(k, selected); }));
    }
    kinds_ = lumen::LumenTabs::filled(
        std::move(tabs),
        [self](const QVariant& v) {
            // A click on the current kind is ignored, so the fill is not converted to itself and
            // reported as an edit.
            if (!self || !self->value_ || v.toInt() == self->kind()) return;
            const auto& current = *self->value_;
            // The new fill is converted from the current one, which is read at the click and not
            // when the page was built.
            keystone::ContainerBackground next = v.toInt() == 0   ? keystone::toColor(current)
                                                 : v.toInt() == 1 ? keystone::toGradient(current)
                                                                  : keystone::toImage(current);
            if (const auto* g = std::get_if<keystone::ContainerGradientBackground>(&next); g && !g->gradient.colors.empty())
                self->selectedStop_ = g->gradient.colors.front().id;
            self->report(next, true);
        },
        kind(), {.enabled = can, .properties = true});
    kinds_->setParent(menu);
    auto* tabsBox = new QWidget(menu);
    auto* tabsLine = new QVBoxLayout(tabsBox);
    tabsLine->setContentsMargins(12, 0, 12, 0);
    tabsLine->addWidget(kinds_);
    column->addWidget(tabsBox);

    if (const auto* c = asColor(value_)) {
        picker_ = new ColorPickerMenu(
            context(), c->color,
            [self](const keystone::Unit& unit, bool done) {
                if (self) self->report(keystone::ContainerBackground{keystone::ContainerColorBackground{unit}}, done);
            },
            {.onNewStyle =
                 [self] {
                     if (!self || !self->context()->canEdit()) return;
                     // The picker is flushed while its page still stands, because showPage() drops
                     // it in favour of the new-style menu.
                     if (self->picker_) self->picker_->flush();
                     self->newStyleFor_ = "color";
                     self->showPage();
                 },
             .onClose = closePopup},
            menu);
        column->addWidget(picker_);
    } else if (const auto* g = asGradient(value_)) {
        if (selectedStop_.empty() && !g->gradient.colors.empty()) selectedStop_ = g->gradient.colors.front().id;
        bar_ = new GradientBar(context(), g->gradient, menu);
        bar_->setSelected(selectedStop_);
        bar_->setEditable(can);
        bar_->onSelect = [self](const std::string& id) {
            if (!self) return;
            // The picker's callback writes to the stop selected at that moment. It is flushed
            // before selectedStop_ changes, or a pending colour would land on the newly selected
            // stop.
            if (self->picker_) self->picker_->flush();
            self->selectedStop_ = id;
            if (const auto* g = asGradient(self->value_); g && self->picker_)
                for (const auto& stop : g->gradient.colors)
                    if (stop.id == id) self->picker_->setUnit(stop.color);
        };
        bar_->onChanged = [self](const keystone::ContainerGradient& gradient, bool done) {
            // The bar's list can be out of order after a drag past a neighbour, so it is sorted on
            // the way out.
            if (self) self->report(keystone::ContainerBackground{keystone::ContainerGradientBackground{sortedStops(gradient)}}, done);
        };
        auto* barBox = new QWidget(menu);
        auto* barLine = new QVBoxLayout(barBox);
        barLine->setContentsMargins(12, 0, 12, 0);
        barLine->addWidget(bar_);
        column->addWidget(barBox);
        // Fully transparent is what the picker starts from when no stop matches the selection, as
        // in a gradient without stops.
        keystone::Unit stopColor = colorLiteral(0x00000000);
        for (const auto& stop : g->gradient.colors)
            if (stop.id == selectedStop_) stopColor = stop.color;
        picker_ = new ColorPickerMenu(
            context(), stopColor,
            [self](const keystone::Unit& unit, bool done) {
                if (!self) return;
                // The gradient is read from value_ at each edit and not captured at build time, so
                // stops that were moved or added since are kept.
                const auto* g = asGradient(self->value_);
                if (!g) return;
                auto gradient = g->gradient;
                for (auto& stop : gradient.colors)
                    if (stop.id == self->selectedStop_) stop.color = unit;
                self->report(keystone::ContainerBackground{keystone::ContainerGradientBackground{sortedStops(gradient)}}, done);
            },
            {.onNewStyle =
                 [self] {
                     // Without a selected stop the saved style would have nothing to be bound to.
                     if (!self || !self->context()->canEdit() || self->selectedStop_.empty()) return;
                     if (self->picker_) self->picker_->flush();
                     self->newStyleFor_ = self->selectedStop_;
                     self->showPage();
                 },
             .onClose = closePopup},
            menu);
        column->addWidget(picker_);
    } else if (const auto* i = asImage(value_)) {
        const auto image = i->image;
        // Kept for setValue(), which builds the page again when the type or the chosen asset
        // differs from these. A change of URL does not, so the text field survives while the user
        // types in it.
        shownImageType_ = int(image.imageData.type);
        shownImageData_ = image.imageData;
        // The rows below share this helper: it takes the current image, changes one part of it and
        // reports the whole fill. An edit that arrives after the fill has become another kind is
        // dropped.
        auto put = [self](std::function<void(keystone::ContainerImage&)> edit, bool done) {
            if (!self) return;
            const auto* current = asImage(self->value_);
            if (!current) return;
            auto next = current->image;
            edit(next);
            self->report(keystone::ContainerBackground{keystone::ContainerImageBackground{next}}, done);
        };
        auto* fields = new QWidget(menu);
        imageMenu_ = fields;
        auto* rows = new QVBoxLayout(fields);
        rows->setContentsMargins(12, 0, 12, 12);
        rows->setSpacing(12);
        using TypeItem = lumen::LumenSelectItem<keystone::ImageType>;
        rows->addWidget(new SelectField<keystone::ImageType>(
            context(), QStringLiteral("Type"), image.imageData.type,
            {TypeItem::single(QStringLiteral("Asset"), keystone::ImageType::asset),
             TypeItem::single(QStringLiteral("Network"), keystone::ImageType::network)},
            [put](const keystone::ImageType& type, bool done) {
                put([&](keystone::ContainerImage& im) {
                    im.imageData.type = type;
                    // The URL and the asset are held in the same member, so the source is replaced
                    // along with the type: the placeholder URL for network, an empty string for
                    // asset. The reference captures are sound because put runs the edit before it
                    // returns.
                    im.imageData.image = type == keystone::ImageType::network
                                             ? keystone::toUnit(std::string(keystone::kPlaceholderImageUrl))
                                             : keystone::toUnit(std::string());
                }, done);
            }));
        if (image.imageData.type == keystone::ImageType::network) {
            auto* url = new ContentField(
                context(), QStringLiteral("URL"), image.imageData.image,
                [put](const keystone::Unit& u, bool done) { put([&](keystone::ContainerImage& im) { im.imageData.image = u; }, done); },
                true, {.hint = QStringLiteral("URL should point to an image file.")});
            url->setSubject(subject_);
            rows->addWidget(url);
        } else if (context()->assetImage) {
            // The context may come without an assetImage callback, and an asset fill then has no
            // source row. The builder tests both again when it runs, since either may be gone by
            // then.
            QPointer<FieldContext> context(this->context());
            rows->addWidget(new CustomField<keystone::ImageDataProperties>(
                this->context(), QStringLiteral("Image"), image.imageData,
                [context, data = image.imageData](bool canEdit,
                                                  OnChanged<keystone::ImageDataProperties> onChanged) -> QWidget* {
                    if (!context || !context->assetImage) return nullptr;
                    // The asset chooser gives no intermediate values, so its choice is reported as
                    // finished.
                    return context->assetImage(
                        data, [onChanged](const keystone::ImageDataProperties& v) { if (onChanged) onChanged(v, true); },
                        canEdit);
                },
                [put](const keystone::ImageDataProperties& data, bool done) {
                    put([&](keystone::ContainerImage& im) { im.imageData = data; }, done);
                }));
        }
        // Fit, alignment and repeat apply to both image types, so these rows stand outside the
        // choice above.
        rows->addWidget(new SelectField<keystone::ElementImageFit>(
            context(), QStringLiteral("Fit"), image.fit, enumItems(keystone::kElementImageFitNames),
            [put](const keystone::ElementImageFit& fit, bool done) { put([&](keystone::ContainerImage& im) { im.fit = fit; }, done); }));
        rows->addWidget(new AlignmentField(context(), image.alignment, [put](const keystone::ElementAlignment& a, bool done) {
            put([&](keystone::ContainerImage& im) { im.alignment = a; }, done);
        }));
        rows->addWidget(new SelectField<keystone::ElementImageRepeat>(
            context(), QStringLiteral("Repeat"), image.repeat, enumItems(keystone::kElementImageRepeatNames),
            [put](const keystone::ElementImageRepeat& r, bool done) { put([&](keystone::ContainerImage& im) { im.repeat = r; }, done); }));
        column->addWidget(fields);
    }
    // Handed over once it is complete, so a half-built page is not shown.
    pages_->show(menu);
}

}  // namespace atrium
