/*
 * Sizes, colours and paints the design system's buttons; one class serves many kinds by switching
 * on kind_, and a plainer text button stands beside it. Factories and setters store state, then
 * ask for a new layout or a repaint. sizeHint adds padding and border to the content size and
 * contentRect takes the same amounts off, so painting and child placement agree with the hint.
 * paintEvent derives the colours from the current state and eases fill and border through
 * transitions. The loading spinner and the content of a widget tab are child widgets, placed by
 * relayout.
 */
#include "lumen/components/button.hpp"

#include "lumen/animation.hpp"
#include "lumen/icons.hpp"
#include "lumen/loading.hpp"
#include "lumen/lumen.hpp"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace lumen {

namespace {

// Goes to the kinds from Kind::tab onwards: the constructor compares with >=, so the order of the
// enumerators decides which buttons get it.
constexpr int kTabTransitionMs = 1100;
constexpr qreal kIconBoxPadding = 9;   // icon, icon-outline and navigation buttons
constexpr qreal kPropertiesIconSide = 30;
constexpr qreal kIconGap = 8;          // between an icon and a label
constexpr qreal kTextButtonPadding = 12;
constexpr qreal kTextButtonGap = 12;
constexpr int kSmallIcon = 16;

// contentSize reserves this same side while loading, so the spinner fits the button exactly.
int spinnerSide(WidgetSize size) {
    switch (size) {
        case WidgetSize::small: return 18;
        case WidgetSize::medium: return 22;
        case WidgetSize::large: return 26;
    }
    return 18;
}

QSize ceilSize(const QSizeF& size) { return {int(std::ceil(size.width() - 1e-6)), int(std::ceil(size.height() - 1e-6))}; }

qreal textWidth(const QFont& font, const QString& text) { return QFontMetricsF(font).horizontalAdvance(text); }
qreal textHeight(const QFont& font) { return QFontMetricsF(font).height(); }

// Lays the text out again only when text or font has changed, since this runs on every paint. The
// font is remembered separately because QStaticText does not tell which font it was prepared with.
void prepareStatic(QStaticText& label, QFont& cachedFont, const QString& text, const QFont& font) {
    if (label.text() == text && cachedFont == font) return;
    label.setTextFormat(Qt::PlainText);
    label.setText(text);
    label.setPerformanceHint(QStaticText::AggressiveCaching);
    label.prepare(QTransform(), font);
    cachedFont = font;
}

// Draws the cached label with its left edge at `left`, centred on `centreY`;
// returns its width.
qreal drawStaticLabel(QPainter& p, QStaticText& label, QFont& cachedFont, const QString& text, const QFont& font,
                      const QColor& color, qreal left, qreal centreY) {
    prepareStatic(label, cachedFont, text, font);
    p.setFont(font);
    p.setPen(color);
    // Read after preparing, because the size depends on the text and font just laid out.
    const QSizeF size = label.size();
    p.drawStaticText(QPointF(left, centreY - size.height() / 2), label);
    return size.width();
}

// A square of `side` centred on `centre` (where icons are drawn).
QRectF squareAt(QPointF centre, qreal side) { return {centre - QPointF(side / 2, side / 2), QSizeF(side, side)}; }

// Stores `value` in `field`; false when it was there already.
template <typename T>
bool assign(T& field, T value) {
    // Setters use the result to skip a new layout and repaint when nothing has changed.
    if (field == value) return false;
    field = std::move(value);
    return true;
}

}  // namespace

// --- LumenButton ---

LumenButton::LumenButton(Kind kind, QWidget* parent)
    : plinth::Button(parent),
      kind_(kind),
      fill_(new ColorTransition(this, kind >= Kind::tab ? kTabTransitionMs : kTransitionMs)),
      border_(new ColorTransition(this, kind >= Kind::tab ? kTabTransitionMs : kTransitionMs)) {
    // Corners are rounded and many fills are transparent, so the parent has to show through.
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The signal may also report changes other than hover. Comparing with the hover state last
    // built for avoids throwing away the child when it would be built the same.
    connect(this, &plinth::Button::stateChanged, this, [this] {
        if (kind_ == Kind::tabWidget && builder_ && builtHovered_ != hovered()) rebuildContent();
    });
}

LumenButton::LumenButton(const QString& text, Options options, QWidget* parent) : LumenButton(Kind::main, parent) {
    text_ = text;
    size_ = options.size;
    type_ = options.type;
    loading_ = options.loading;
    progress_ = options.progress;
    expand_ = options.expand;
    suffixPrefix_ = options.suffixPrefix;
    wantEnabled_ = options.enabled;
    setOnTap(std::move(options.onTap));
    setSizePolicy(expand_ ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    // These two come last because they read the fields set above: loading_ decides both the
    // enabled state and the spinner, and size_ and expand_ decide the spinner's side and place.
    applyEnabled();
    syncChildren();
}

LumenButton::~LumenButton() = default;

LumenTextButton* LumenButton::text(const QString& text, std::function<void()> onTap, TextOptions options) {
    return new LumenTextButton(text, std::move(onTap), std::move(options));
}

// Shared start of the factories. The button has no parent, so the caller must give it one or
// delete it.
LumenButton* LumenButton::make(Kind kind, WidgetSize size, bool enabled, std::function<void()> onTap) {
    auto* b = new LumenButton(kind, nullptr);
    b->size_ = size;
    b->wantEnabled_ = enabled;
    b->setOnTap(std::move(onTap));
    b->applyEnabled();
    return b;
}

// An outline button always stretches across the width it is given, and paintEvent centres its
// content.
LumenButton* LumenButton::outline(const QString& text, OutlineOptions options) {
    auto* b = make(Kind::outline, options.size, options.enabled, std::move(options.onTap));
    b->text_ = text;
    b->suffixPrefix_ = options.suffixPrefix;
    b->expand_ = true;
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return b;
}

// The size is fixed at small: glyph, corners and content size of this kind do not vary with
// WidgetSize.
LumenButton* LumenButton::icon(char32_t icon, std::function<void()> onTap, IconOptions options) {
    auto* b = make(Kind::icon, WidgetSize::small, options.enabled, std::move(onTap));
    b->icon_ = icon;
    b->background_ = options.background;
    b->properties_ = options.properties;
    return b;
}

LumenButton* LumenButton::iconOutline(char32_t icon, std::function<void()> onTap, WidgetSize size) {
    auto* b = make(Kind::iconOutline, size, true, std::move(onTap));
    b->icon_ = icon;
    return b;
}

LumenButton* LumenButton::navigation(char32_t icon, bool selected, std::function<void()> onTap,
                                     NavigationOptions options) {
    auto* b = make(Kind::navigation, options.size, true, std::move(onTap));
    b->icon_ = icon;
    b->selected_ = selected;
    // Only a labelled navigation button stretches; one with just an icon keeps its fixed width.
    if (options.label) {
        b->text_ = *options.label;
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    return b;
}

LumenButton* LumenButton::makeTab(Kind kind, bool selected, bool enabled, bool filled, std::function<void()> onTap,
                                  WidgetSize size, bool properties) {
    auto* b = make(kind, size, enabled, std::move(onTap));
    b->selected_ = selected;
    b->filled_ = filled;
    b->properties_ = properties;
    return b;
}

LumenButton* LumenButton::tab(const QString& label, bool selected, bool enabled, bool filled,
                              std::function<void()> onTap, WidgetSize size, bool properties) {
    auto* b = makeTab(Kind::tab, selected, enabled, filled, std::move(onTap), size, properties);
    b->text_ = label;
    return b;
}

LumenButton* LumenButton::tabIcon(char32_t icon, bool selected, bool enabled, bool filled,
                                  std::function<void()> onTap, WidgetSize size, bool properties) {
    auto* b = makeTab(Kind::tabIcon, selected, enabled, filled, std::move(onTap), size, properties);
    b->icon_ = icon;
    return b;
}

// The builder must be stored before rebuildContent, which returns early without one. The first
// content is therefore made here, for the hover state at that moment.
LumenButton* LumenButton::tabWidget(HoverBuilder builder, bool enabled, std::function<void()> onTap,
                                    WidgetSize size, bool properties) {
    auto* b = makeTab(Kind::tabWidget, false, enabled, false, std::move(onTap), size, properties);
    b->builder_ = std::move(builder);
    b->rebuildContent();
    return b;
}

// For changes that can affect the size hint. The repaint is asked for as well, because the new
// hint may leave the geometry as it was.
void LumenButton::refit() {
    updateGeometry();
    update();
}

void LumenButton::setLabel(const QString& text) {
    if (assign(text_, text)) refit();
}

// syncChildren replaces a spinner whose side no longer fits, and a widget tab calls its builder
// again, so content made for the old size is not kept.
void LumenButton::setSize(WidgetSize size) {
    if (!assign(size_, size)) return;
    syncChildren();
    if (kind_ == Kind::tabWidget) rebuildContent();
    refit();
}

// The type affects the size as well as the colours, since the properties type has its own padding.
void LumenButton::setType(ButtonType type) {
    if (assign(type_, type)) refit();
}

void LumenButton::setLoading(bool loading) {
    if (!assign(loading_, loading)) return;
    applyEnabled();
    syncChildren();
    refit();
}

// Kept even while there is no spinner; syncChildren hands it over when it creates one.
void LumenButton::setProgress(std::optional<qreal> progress) {
    progress_ = progress;
    if (spinner_) spinner_->setProgress(progress_);
}

// No refit is needed, as setSizePolicy notifies the layout itself. relayout moves a visible
// spinner between the left edge and the centre, even if the button's size stays the same.
void LumenButton::setExpand(bool expand) {
    if (!assign(expand_, expand)) return;
    setSizePolicy(expand_ ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    relayout();
    update();
}

void LumenButton::setSuffixPrefix(ButtonSuffixPrefix icons) {
    if (assign(suffixPrefix_, icons)) refit();
}

// The space for a glyph does not depend on which icon it shows, so a repaint is enough.
void LumenButton::setIcon(char32_t icon) {
    icon_ = icon;
    update();
}

void LumenButton::setSelected(bool selected) {
    if (assign(selected_, selected)) refit();  // a navigation label changes weight
}

void LumenButton::setFilled(bool filled) {
    filled_ = filled;
    update();
}

void LumenButton::changeEvent(QEvent* event) {
    plinth::Button::changeEvent(event);
    // Remember what the caller asked, so the end of loading gives it back.
    if (event->type() == QEvent::EnabledChange && !syncingEnabled_) {
        // Qt sets WA_ForceDisabled when this widget itself is disabled, not when a parent is, so a
        // button greyed out through its parent still counts as wanted enabled.
        wantEnabled_ = !testAttribute(Qt::WA_ForceDisabled);
        // If a caller enables the button during loading, the wish is noted above and the button is
        // disabled again until loading ends.
        if (loading_ && isEnabled()) applyEnabled();
    }
}

// setEnabled delivers its change event before it returns. Without the flag, changeEvent would take
// the disabling done for loading as the caller's wish, set wantEnabled_ to false, and the button
// would stay disabled after loading.
void LumenButton::applyEnabled() {
    syncingEnabled_ = true;
    setEnabled(wantEnabled_ && !loading_);
    syncingEnabled_ = false;
}

// Brings the spinner into line with loading_ and size_: creates it, removes it, or replaces it
// when its side is wrong. Only the main kind has one.
void LumenButton::syncChildren() {
    if (kind_ != Kind::main) return;
    if (loading_ && !spinner_) {
        spinner_ = new LumenSpinner(spinnerSide(size_), this);
        spinner_->setColorRole([](const LumenColors& c) { return c.text.tertiary; });
        // Keeps the spinner from taking pointer events meant for the button beneath it.
        spinner_->setAttribute(Qt::WA_TransparentForMouseEvents);
        spinner_->setProgress(progress_);
        spinner_->show();
    } else if (!loading_ && spinner_) {
        delete spinner_.data();
    } else if (spinner_ && spinner_->width() != spinnerSide(size_)) {
        delete spinner_.data();
        // The old spinner is gone, so this second pass takes the creating branch and goes no
        // deeper.
        syncChildren();
        return;
    }
    relayout();
}

// Replaces the child of a widget tab with a new one from the builder. The old child is deleted
// first, so the builder must not hand back the same widget.
void LumenButton::rebuildContent() {
    if (!builder_) return;
    delete content_.data();
    builtHovered_ = hovered();
    // The builder is the caller's code and may delete this button. The guarded pointer detects
    // that, and nothing of the object may be touched afterwards.
    const QPointer<LumenButton> self(this);
    QWidget* made = builder_(builtHovered_);
    if (!self) return;
    content_ = made;
    if (content_) {
        content_->setParent(this);
        // Hover and clicks must reach the button, or the child would cover the very area it
        // decorates.
        content_->setAttribute(Qt::WA_TransparentForMouseEvents);
        // setParent hides a widget, so it has to be shown again.
        content_->show();
    }
    relayout();
}

// Places the children by hand, as no layout manages them. With content 100 wide starting at 12 and
// a spinner of 18, an expanding button puts it at 12 + 50 - 9 = 53, any other at 12.
void LumenButton::relayout() {
    const QRectF content = contentRect();
    if (spinner_) {
        const int side = spinner_->width();
        const QPointF at = expand_ ? content.center() - QPointF(side / 2.0, side / 2.0)
                                   : QPointF(content.left(), content.center().y() - side / 2.0);
        spinner_->move(at.toPoint());
    }
    if (content_) {
        const int side = iconSize(size_);
        content_->setGeometry(QRectF(content.center() - QPointF(side / 2.0, side / 2.0), QSizeF(side, side)).toRect());
    }
}

void LumenButton::resizeEvent(QResizeEvent* event) {
    plinth::Button::resizeEvent(event);
    // contentRect follows the widget's size, so the children must move with it.
    relayout();
}

const LumenColors& LumenButton::colors() const { return Lumen::colors(this); }

// Space between border and content on each side. sizeHint and contentRect both use it, so a change
// here moves the hint and the painting together.
QMarginsF LumenButton::contentPadding() const {
    switch (kind_) {
        case Kind::main:
            return type_ == ButtonType::properties ? propertyPadding(size_) : padding(size_);
        case Kind::outline: return padding(size_);
        case Kind::icon: return properties_ || !background_ ? QMarginsF() : LumenPadding::all(kIconBoxPadding);
        case Kind::iconOutline:
        case Kind::navigation: return LumenPadding::all(kIconBoxPadding);
        case Kind::tab: return properties_ ? propertyPadding(size_) : padding(size_);
        case Kind::tabIcon: {
            if (!properties_) return padding(size_);
            const QMarginsF p = propertyPadding(size_);
            // Sideways padding is dropped, and the two additions of 1.5 make the button 3 taller
            // than the property padding alone would.
            return {0, p.top() + 1.5, 0, p.bottom() + 1.5};
        }
        case Kind::tabWidget: {
            if (!properties_) return padding(size_);
            const QMarginsF p = propertyPadding(size_);
            return {p.left(), p.top() + 1.5, p.right(), p.bottom() + 1.5};
        }
    }
    return {};
}

// The width is reserved even while the border colour is transparent, so a border that appears on
// focus or when the button becomes unusable does not change the size.
qreal LumenButton::borderWidth() const {
    switch (kind_) {
        case Kind::icon: return background_ && !properties_ ? 1 : 0;
        case Kind::tabIcon:
        case Kind::tabWidget: return 0;
        default: return 1;
    }
}

CornerRadii LumenButton::corners() const {
    if (kind_ == Kind::icon) return LumenRadius::xs();
    return radius(size_);
}

// Measuring and painting both take the font from here. A selected navigation label uses another
// style, which can change its width, so setSelected refits.
TextStyle LumenButton::labelStyle() const {
    if (kind_ == Kind::navigation && selected_) return labelTextStyle(size_, this);
    return textStyle(size_, this);
}

int LumenButton::glyphSize() const {
    if (kind_ == Kind::icon) return kSmallIcon;
    return iconSize(size_);
}

// Size of what lies inside padding and border; paintEvent uses it again to centre the main and
// outline content, so the two must count the same parts.
QSizeF LumenButton::contentSize() const {
    const QFont font = labelStyle().font;
    switch (kind_) {
        case Kind::main:
        case Kind::outline: {
            // The label gives way to the spinner, so the button's hint changes with loading and
            // setLoading has to refit.
            if (loading_) {
                const qreal side = spinnerSide(size_);
                return {side, side};
            }
            qreal w = textWidth(font, text_);
            qreal h = textHeight(font);
            const qreal glyph = iconSize(size_);
            // Each icon present adds its glyph and one gap. With text 40 wide, glyphs of 16 and
            // both icons, the width is 40 + 24 + 24 = 88.
            for (const auto& icon : {suffixPrefix_.prefix, suffixPrefix_.suffix}) {
                if (!icon) continue;
                w += glyph + kIconGap;
                h = std::max(h, glyph);
            }
            return {w, h};
        }
        case Kind::icon:
            if (properties_ && background_) return {kPropertiesIconSide, kPropertiesIconSide};
            return {qreal(kSmallIcon), qreal(kSmallIcon)};
        case Kind::iconOutline:
        case Kind::tabIcon:
        case Kind::tabWidget: return {qreal(glyphSize()), qreal(glyphSize())};
        case Kind::navigation: {
            const qreal glyph = glyphSize();
            // Without a label the gap goes too, which leaves a square around the glyph.
            if (text_.isEmpty()) return {glyph, glyph};
            return {glyph + kIconGap + textWidth(font, text_), std::max(glyph, textHeight(font))};
        }
        case Kind::tab: return {textWidth(font, text_), textHeight(font)};
    }
    return {};
}

QSize LumenButton::sizeHint() const {
    const QMarginsF pad = contentPadding();
    const qreal border = borderWidth();
    const QSizeF content = contentSize();
    // Border and padding count on both sides: content 40 wide with padding 12 and border 1 gives
    // 40 + 24 + 2 = 66.
    return ceilSize({content.width() + pad.left() + pad.right() + 2 * border,
                     content.height() + pad.top() + pad.bottom() + 2 * border});
}

// The reverse of sizeHint, taken from the actual size, so extra width from an expanding policy
// ends up in the content.
QRectF LumenButton::contentRect() const {
    const qreal border = borderWidth();
    return QRectF(rect()).marginsRemoved(contentPadding()).adjusted(border, border, -border, -border);
}

// The fill to ease towards, from the current state. Being unusable is tested before type and
// hover, so a main button in that state looks the same for every type.
QColor LumenButton::fillColor() const {
    const LumenColors& c = colors();
    const QColor none = Qt::transparent;
    switch (kind_) {
        case Kind::main: {
            if (!usable()) return c.widget.disabled;
            switch (type_) {
                case ButtonType::basic:
                case ButtonType::properties: return hovered() ? c.primary.hover : c.primary.base;
                case ButtonType::bland: return hovered() ? c.widget.hover : c.widget.base;
                case ButtonType::danger: return c.basic.red;
            }
            return none;
        }
        case Kind::outline:
            if (!isEnabled()) return c.widget.base;
            return hovered() ? c.widget.hover : none;
        case Kind::icon:
            // An icon without background shows hover through its glyph colour instead, in
            // foregroundColor.
            if (!background_) return none;
            if (isEnabled() && hovered()) return c.widget.hover;
            return properties_ ? c.widget.base : none;
        case Kind::iconOutline: return hovered() ? c.widget.hover : none;
        case Kind::navigation:
            // Selection wins over hover, so a selected entry does not change its fill under the
            // pointer.
            if (selected_) return c.widget.disabled;
            return hovered() ? c.widget.hover : none;
        case Kind::tab:
        case Kind::tabIcon:
        case Kind::tabWidget: return none;
    }
    return none;
}

// Where a kind reacts to both, focus is tested before hover, so the keyboard position stays
// visible while the pointer is over the button. A main button has a visible border only when it is
// unusable.
QColor LumenButton::borderColor() const {
    const LumenColors& c = colors();
    const QColor none = Qt::transparent;
    switch (kind_) {
        case Kind::main: return usable() ? none : c.border.base;
        case Kind::outline:
        case Kind::iconOutline:
            if (focusShown()) return c.border.strong;
            return hovered() ? c.border.medium : c.border.base;
        case Kind::icon: return background_ && focusShown() ? c.border.strong : none;
        case Kind::navigation: return focusShown() && !selected_ ? c.border.strong : none;
        case Kind::tab: return focusShown() ? c.border.medium : none;
        case Kind::tabIcon:
        case Kind::tabWidget: return none;
    }
    return none;
}

QColor LumenButton::foregroundColor() const {
    const LumenColors& c = colors();
    switch (kind_) {
        case Kind::main: {
            if (!usable()) return c.text.tertiary;
            switch (type_) {
                case ButtonType::basic:
                case ButtonType::properties: return c.text.onPrimary;
                case ButtonType::bland: return c.text.primary;
                case ButtonType::danger: return c.basic.white;
            }
            return c.text.primary;
        }
        case Kind::outline: return isEnabled() ? c.text.primary : c.text.tertiary;
        case Kind::icon:
            if (!isEnabled()) return c.text.tertiary;
            if (background_) return c.text.primary;
            return hovered() ? c.text.primary : c.text.secondary;
        case Kind::iconOutline: return c.text.primary;
        case Kind::navigation: return selected_ || hovered() ? c.text.primary : c.text.secondary;
        case Kind::tab:
        case Kind::tabIcon:
        case Kind::tabWidget:
            if (!isEnabled()) return c.text.tertiary;
            // Tabs paint no fill of their own; filled_ only chooses the ink, so that a selected
            // label can be read on a primary fill drawn behind it.
            if (selected_) return filled_ ? c.text.onPrimary : c.text.primary;
            return hovered() ? c.text.primary : c.text.secondary;
    }
    return c.text.primary;
}

void LumenButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Both transitions are asked on every paint, even if the result turns out transparent, because
    // this call is how they learn of a new target.
    const QColor fill = fill_->follow(fillColor());
    const QColor border = border_->follow(borderColor());
    const qreal bw = borderWidth();
    const CornerRadii radii = corners();
    if (fill.alpha() > 0) p.fillPath(radii.path(QRectF(rect())), fill);
    if (bw > 0 && border.alpha() > 0) {
        p.setPen(QPen(border, bw));
        p.setBrush(Qt::NoBrush);
        // The pen is centred on the path, so the path is inset by half its width: a border of 1 is
        // inset by 0.5 and stays wholly inside the widget.
        p.drawPath(radii.path(QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2)));
    }

    const QRectF content = contentRect();
    const QColor ink = foregroundColor();
    switch (kind_) {
        case Kind::main:
        case Kind::outline: {
            if (loading_) return;  // the spinner child shows instead
            const QFont font = labelStyle().font;
            const qreal glyph = iconSize(size_);
            const QSizeF need = contentSize();
            const bool centred = kind_ == Kind::outline || expand_;
            // x walks from left to right. With content 100 wide from 0, text 40, glyphs of 16 and
            // both icons, the need is 88 and x starts at 6; the label begins at 30, the suffix at
            // 78 and ends at 94, leaving 6 on each side.
            qreal x = centred ? content.center().x() - need.width() / 2 : content.left();
            const qreal midY = content.center().y();
            if (suffixPrefix_.prefix) {
                paintIcon(p, squareAt({x + glyph / 2, midY}, glyph), *suffixPrefix_.prefix, ink);
                x += glyph + kIconGap;
            }
            drawStaticLabel(p, staticLabel_, staticFont_, text_, font, ink, x, midY);
            x += textWidth(font, text_) + kIconGap;
            if (suffixPrefix_.suffix) paintIcon(p, squareAt({x + glyph / 2, midY}, glyph), *suffixPrefix_.suffix, ink);
            return;
        }
        case Kind::icon:
        case Kind::iconOutline:
        case Kind::tabIcon: paintIcon(p, squareAt(content.center(), glyphSize()), icon_, ink); return;
        case Kind::navigation: {
            const qreal glyph = glyphSize();
            if (text_.isEmpty()) {
                paintIcon(p, squareAt(content.center(), glyph), icon_, ink);
                return;
            }
            paintIcon(p, squareAt({content.left() + glyph / 2, content.center().y()}, glyph), icon_, ink);
            const QFont font = labelStyle().font;
            p.setFont(font);
            p.setPen(ink);
            const QRectF textBox = content.adjusted(glyph + kIconGap, 0, 0, 0);
            // A stretching button can also be given less width than its label needs, so this label
            // is shortened with an ellipsis instead of running over the edge.
            p.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                       QFontMetricsF(font).elidedText(text_, Qt::ElideRight, textBox.width()));
            return;
        }
        case Kind::tab: {
            const QFont font = labelStyle().font;
            drawStaticLabel(p, staticLabel_, staticFont_, text_, font, ink,
                            content.center().x() - textWidth(font, text_) / 2, content.center().y());
            return;
        }
        case Kind::tabWidget: return;  // the built content is a child
    }
}

// --- LumenTextButton ---

LumenTextButton::LumenTextButton(const QString& text, std::function<void()> onTap, LumenButton::TextOptions options,
                                 QWidget* parent)
    : plinth::NoFocusButton(parent), text_(text), options_(std::move(options)), fill_(new ColorTransition(this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setOnTap(std::move(onTap));
    // With an icon the button may be made wider or narrower than its hint; as bare text it keeps
    // exactly that width.
    setSizePolicy(options_.icon ? QSizePolicy::Preferred : QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void LumenTextButton::setLabel(const QString& text) {
    if (!assign(text_, text)) return;
    updateGeometry();
    update();
}

QFont LumenTextButton::labelFont() const {
    QFont font = Lumen::text(this).textSmall.font;
    font.setUnderline(options_.underline);
    return font;
}

// A colour given in the options replaces the theme's for the label, and in iconColor for the icon
// too, which then no longer reacts to hover.
QColor LumenTextButton::foregroundColor() const {
    return options_.color.value_or(Lumen::colors(this).text.primary);
}

QColor LumenTextButton::iconColor() const {
    if (options_.color) return *options_.color;
    const LumenColors& c = Lumen::colors(this);
    return hovered() ? c.text.primary : c.text.secondary;
}

// Only the form with an icon gets a hover fill; plain text stays transparent.
QColor LumenTextButton::fillColor() const {
    return options_.icon && hovered() ? Lumen::colors(this).widget.hover : QColor(Qt::transparent);
}

QSize LumenTextButton::sizeHint() const {
    const QFont font = labelFont();
    QSizeF s(textWidth(font, text_), textHeight(font));
    if (options_.icon) {
        // Icon, gap and padding are added around the text: a label 50 wide and 14 high gives 50 +
        // 16 + 12 + 24 = 102 by 16 + 24 = 40.
        s = QSizeF(s.width() + kSmallIcon + kTextButtonGap + 2 * kTextButtonPadding,
                   std::max<qreal>(s.height(), kSmallIcon) + 2 * kTextButtonPadding);
    }
    return ceilSize(s);
}

void LumenTextButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = fill_->follow(fillColor());
    if (fill.alpha() > 0) p.fillRect(rect(), fill);
    // Static text draws an underline only part of the way, so the line is drawn here.
    QFont font = labelFont();
    font.setUnderline(false);
    const qreal labelWidth = textWidth(font, text_);
    const QPointF centre = QRectF(rect()).center();
    qreal x = centre.x() - labelWidth / 2;
    if (options_.icon) {
        // Icon, gap and label are centred as one group. In a button 102 wide with a label of 50, x
        // starts at 51 - 39 = 12 and the label at 40, ending at 90.
        x = centre.x() - (kSmallIcon + kTextButtonGap + labelWidth) / 2;
        paintIcon(p, squareAt({x + kSmallIcon / 2.0, centre.y()}, kSmallIcon), *options_.icon, iconColor());
        x += kSmallIcon + kTextButtonGap;
    }
    const qreal width = drawStaticLabel(p, staticLabel_, staticFont_, text_, font, foregroundColor(), x, centre.y());
    if (options_.underline) {
        const QFontMetricsF metrics(font);
        // The top of the label plus the ascent is the baseline, and underlinePos is measured down
        // from there. This relies on drawStaticLabel having prepared the label just before.
        const qreal y = centre.y() - staticLabel_.size().height() / 2 + metrics.ascent() + metrics.underlinePos();
        // Smoothing would spread a thin horizontal line over two pixel rows and make it look
        // faint.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(foregroundColor(), std::max<qreal>(1, metrics.lineWidth())));
        p.drawLine(QPointF(x, y), QPointF(x + width, y));
    }
}

}  // namespace lumen
