/*
 * Builds the small display widgets: styled text, a field label, a tinted indicator, a profile
 * picture, a preview card with its menu, an add card, an empty-state panel and the copy controls.
 * Colours and fonts are looked up through Lumen for the asking widget, when it restyles or paints.
 * The framed widgets share strokeInside, which draws the outline within the widget's own rect, so
 * size hints and layout margins set aside 1 pixel per side for it. Two widgets change later by
 * themselves: ProfileImage repaints when its picture settles, and CopyButton returns to its copy
 * icon on a timer.
 */
#include "lumen/components/display.hpp"

#include "keystone/preview/image_cache.hpp"
#include "lumen/components/popup_menu.hpp"
#include "lumen/components/tooltip.hpp"
#include "lumen/components/whole_pixels.hpp"
#include "lumen/animation.hpp"
#include "lumen/icons.hpp"
#include "lumen/lumen.hpp"
#include "platform/clock.hpp"
#include "sprig/util/timeago.hpp"

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace lumen {

namespace {

// A 1-pixel outline of `rect`, inside it.
void strokeInside(QPainter& p, const QRectF& rect, const CornerRadii& corners, const QColor& color) {
    p.setPen(QPen(color, 1));
    p.setBrush(Qt::NoBrush);
    // A 1-pixel pen straddles its path, so the half-pixel inset keeps the ink inside: in a rect
    // 100 wide the path runs from 0.5 to 99.5 and the line covers 0 to 1 and 99 to 100. Without it
    // the outer half would be clipped by the widget's edge.
    p.drawPath(corners.path(rect.adjusted(0.5, 0.5, -0.5, -0.5)));
}

// The interaction look of a framed control's border.
QColor stateBorder(const plinth::Button* b) {
    const LumenColors& c = Lumen::colors(b);
    // Focus is tested first, so a control that is both focused and hovered shows the strong
    // border.
    if (b->focusShown()) return c.border.strong;
    return b->hovered() ? c.border.medium : c.border.base;
}

// Packs a text style and an optional colour role into a LumenText::Style. Only the member pointers
// are captured; the values are read for the widget each time the closure runs, so one closure
// stays right across theme changes. With no role given, the text style's own colour is kept.
LumenText::Style styleOf(TextStyle LumenTypography::*style, QColor TextColors::*color = nullptr) {
    return [style, color](const QWidget* w) {
        TextStyle s = Lumen::text(w).*style;
        if (color) s.color = Lumen::colors(w).text.*color;
        return s;
    };
}

}  // namespace

// --- LumenText ---

LumenText::LumenText(const QString& text, Style style, QWidget* parent) : QLabel(parent), style_(std::move(style)) {
    // Text comes from callers, so a name such as "<b>x" has to appear as typed instead of being
    // read as rich text.
    setTextFormat(Qt::PlainText);
    setText(text);
    restyle();
    connect(&Theme::instance(), &Theme::changed, this, &LumenText::restyle);
}

// Runs the style closure for this widget and applies font and colour. The palette is copied and
// only WindowText is replaced, so the other roles stay as they were. It runs from the constructor,
// on each theme change and on each show, so it must stay cheap and repeatable.
void LumenText::restyle() {
    const TextStyle s = style_(this);
    setFont(s.font);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, s.color);
    setPalette(palette);
}

void LumenText::showEvent(QShowEvent* event) {
    restyle();  // a brightness pinned above it applies once it is placed
    QLabel::showEvent(event);
}

// Handling these three event types may reset the label's contents margins. They are noted before
// QLabel sees the event and put back afterwards if they differ, so padding set on the label
// survives being styled or moved to another parent.
bool LumenText::event(QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::Polish && type != QEvent::ParentChange && type != QEvent::StyleChange)
        return QLabel::event(event);
    const QMargins padding = contentsMargins();
    const bool handled = QLabel::event(event);
    if (contentsMargins() != padding) setContentsMargins(padding);
    return handled;
}

// --- LumenLabel ---

LumenLabel::LumenLabel(const QString& name, QWidget* child, LumenLabelOptions options, QWidget* parent)
    : QWidget(parent), child_(child) {
    // Copied out because the style closure below runs again on later restyles, long after
    // `options` has gone.
    const WidgetSize size = options.size;
    name_ = new LumenText(name, [size](const QWidget* w) {
        return textStyle(size, w).withColor(Lumen::colors(w).text.secondary);
    });
    auto* labelPart = new QWidget;
    auto* labelRow = new QHBoxLayout(labelPart);
    labelRow->setSpacing(0);
    labelRow->addWidget(name_);
    if (options.hint) {
        auto* icon = new LumenIcon(icons::info, 12);
        icon->setColorRole([](const LumenColors& c) { return c.text.secondary; });
        new LumenTooltip(*options.hint, icon);
        hintIcon_ = icon;
        labelRow->addSpacing(options.horizontal ? 4 : 8);
        labelRow->addWidget(icon, 0, Qt::AlignVCenter);
    }
    // Takes up the spare width, so the name and the hint icon stay together at the left.
    labelRow->addStretch(1);

    if (options.horizontal) {
        // 6.5 above and below in the design; the text then lines up with a field's.
        labelRow->setContentsMargins(0, 7, 0, 6);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        // The stretch factors share the row 2 to 3: with 500 pixels, and size limits permitting,
        // the label gets 200 and the child 300. Without a child the label part has the row to
        // itself.
        row->addWidget(labelPart, 2, Qt::AlignTop);
        if (child) row->addWidget(child, 3, Qt::AlignTop);
        // A widget holds one layout at a time, so the row form must leave before the column below
        // is installed.
        return;
    }
    labelRow->setContentsMargins(0, 0, 0, 0);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The box layout counts its spacing once between the two widgets, and the fixed 4 below comes
    // on top: the gap is 8 when `spaced` is set and 4 otherwise.
    column->setSpacing(options.spaced ? 4 : 0);
    column->addWidget(labelPart);
    column->addSpacing(4);
    if (child) column->addWidget(child);
}

// --- LumenIndicator ---

namespace {
constexpr qreal kIndicatorPadX = 12;
constexpr qreal kIndicatorPadY = 2;
}  // namespace

LumenIndicator::LumenIndicator(QString text, QString message, QColor color, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), color_(color), tooltip_(new LumenTooltip(std::move(message), this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Text plus padding plus 1 pixel of border on each side, rounded up so the text isn't cut. A text
// 40.3 wide gives 40.3 + 24 + 2 = 66.3, so 67. The Fixed size policy makes this the size a layout
// uses.
QSize LumenIndicator::sizeHint() const {
    const QFontMetricsF m(Lumen::text(this).labelTiny.font);
    return {ceilInt(m.horizontalAdvance(text_) + 2 * kIndicatorPadX + 2), ceilInt(m.height() + 2 * kIndicatorPadY + 2)};
}

void LumenIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = color_;
    // A fifth of the colour's own opacity, so a half-transparent colour fills at 0.1 while the
    // outline and text keep the full 0.5.
    fill.setAlphaF(color_.alphaF() * 0.2f);
    const CornerRadii corners = LumenRadius::xs();
    p.fillPath(corners.path(QRectF(rect())), fill);
    strokeInside(p, QRectF(rect()), corners, color_);
    p.setFont(Lumen::text(this).labelTiny.font);
    p.setPen(color_);
    p.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextSingleLine, text_);
}

// --- ProfileImage ---

namespace {
// The side, in pixels, at which scale() is 1; the radius and paddings below are given for this
// size.
constexpr qreal kDesignSide = 36;
}

ProfileImage::ProfileImage(QString name, std::optional<QString> imageUrl, bool circle,
                           keystone::preview::ImageCache* pictures, QWidget* parent)
    : QWidget(parent), name_(std::move(name)), imageUrl_(std::move(imageUrl)), circle_(circle), pictures_(pictures) {
    setAttribute(Qt::WA_TranslucentBackground);
    // Without both a cache and an address there is nothing to wait for, and shown() settles on the
    // initials.
    if (pictures_ && imageUrl_) {
        const QString url = *imageUrl_;
        // The signal reports each picture that settles, so the address is compared before
        // repainting. The QPointer turns null when the widget is destroyed, which makes a late
        // call harmless.
        settled_ = pictures_->settled().subscribe([self = QPointer<ProfileImage>(this), url](const QString& done) {
            if (self && done == url) self->update();
        });
    }
}

// Takes the first character of the first two words, in capitals: "north  wind team" gives "NW".
// The double space yields an empty part, which is skipped without counting. An empty or blank name
// gives an empty string.
QString ProfileImage::initials(const QString& name) {
    QString out;
    int taken = 0;
    for (const QString& part : name.split(QLatin1Char(' '))) {
        const QString word = part.trimmed();
        if (word.isEmpty()) continue;
        // Cutting at a grapheme boundary keeps a letter with its combining accent, or an emoji
        // made of several code units, in one piece.
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, word);
        const qsizetype end = graphemes.toNextBoundary();
        out += word.left(end > 0 ? end : 1);
        if (++taken == 2) break;
    }
    // Capitals are applied last because they can lengthen the text: a lone "ß" becomes "SS".
    return out.toUpper();
}

// Follows the shorter side: a widget of 72 by 90 has scale 2.
qreal ProfileImage::scale() const { return std::min(width(), height()) / kDesignSide; }

// Grows with the widget but doesn't shrink below the design value: a circle 72 pixels wide pads by
// 16, one of 18 pixels still by 8.
qreal ProfileImage::initialsPadding() const { return (circle_ ? 8 : 4) * std::max<qreal>(scale(), 1); }

qreal ProfileImage::cornerRadius() const { return 4 * scale(); }

// The largest centred square: in 100 by 60 it has side 60 and starts at x = 20.
QRectF ProfileImage::square() const {
    const qreal side = std::min(width(), height());
    return {(width() - side) / 2, (height() - side) / 2, side, side};
}

// Decides what to paint from the cache's present answer and keeps nothing itself, so a plain
// update() is enough to show a new state. The picture is requested before the state is read.
// Failure is tested before the null check, since a failed picture would otherwise show the loading
// face.
ProfileImage::Shown ProfileImage::shown() const {
    if (!imageUrl_ || !pictures_) return Shown::initials;
    const QImage picture = pictures_->image(*imageUrl_);
    const auto state = pictures_->state(*imageUrl_);
    if (state == keystone::preview::ImageState::failed) return Shown::initials;
    return picture.isNull() ? Shown::loading : Shown::picture;
}

void ProfileImage::paintInitials(QPainter& p, const QRectF& box) const {
    const LumenColors& c = Lumen::colors(this);
    QPainterPath shape;
    if (circle_) shape.addEllipse(box);
    else shape = CornerRadii::all(cornerRadius()).path(box);
    p.fillPath(shape, c.primary.base);
    const QString letters = text();
    // A blank name leaves just the coloured shape.
    if (letters.isEmpty()) return;
    const QRectF inner = box.adjusted(initialsPadding(), initialsPadding(), -initialsPadding(), -initialsPadding());
    const QFont font = Lumen::text(this).title.font;
    // The text is measured at its natural size to find the scale that fits: letters 25 wide in an
    // inner box 20 wide give 0.8, unless the height needs less. Measured sizes are raised to at
    // least 1 so the division can't be by zero.
    const QFontMetricsF m(font);
    // Scaled down to fit, never up.
    const qreal fit = std::min({1.0, inner.width() / std::max<qreal>(1, m.horizontalAdvance(letters)),
                                inner.height() / std::max<qreal>(1, m.height())});
    p.save();
    // With the origin moved to the centre, scaling shrinks the letters around their middle. The
    // text box below is therefore centred on zero and uses unscaled sizes.
    p.translate(inner.center());
    p.scale(fit, fit);
    p.setFont(font);
    p.setPen(c.text.onPrimary);
    const QRectF textBox(-m.horizontalAdvance(letters) / 2, -m.height() / 2, m.horizontalAdvance(letters), m.height());
    p.drawText(textBox, Qt::AlignCenter | Qt::TextSingleLine, letters);
    p.restore();
}

void ProfileImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = square();
    switch (shown()) {
        case Shown::initials: paintInitials(p, box); return;
        case Shown::loading: {
            const LumenColors& c = Lumen::colors(this);
            QPainterPath circle;
            // The loading face is a circle even when `circle_` is false. The inset keeps its
            // 1-pixel outline inside the square.
            circle.addEllipse(box.adjusted(0.5, 0.5, -0.5, -0.5));
            p.fillPath(circle, c.widget.disabled);
            p.setPen(QPen(c.border.base, 1));
            p.drawPath(circle);
            const qreal pad = 8 * scale();
            paintIcon(p, box.adjusted(pad, pad, -pad, -pad), icons::profile, c.text.secondary);
            return;
        }
        case Shown::picture: {
            const QImage picture = pictures_->image(*imageUrl_);
            QPainterPath clip;
            // Square pictures have a corner radius of 4 up to the design size; above it the radius
            // grows with the widget, to 8 at 72 pixels.
            if (circle_) clip.addEllipse(box);
            else clip = CornerRadii::all(scale() > 1 ? cornerRadius() : 4).path(box);
            p.setClipPath(clip);
            // Covering the box: the shorter side fills it, the rest is cut.
            const QSizeF size = QSizeF(picture.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
            // Centres the enlarged picture on the box and leaves the cutting to the clip. A
            // picture of 200 by 100 in a 36-pixel box is drawn 72 by 36, losing 18 pixels at the
            // left and at the right.
            p.drawImage(QRectF(box.center() - QPointF(size.width() / 2, size.height() / 2), size), picture);
            return;
        }
    }
}

// --- LumenCard ---

namespace {

constexpr qreal kPreviewRadius = 12;
constexpr int kCardGap = 16;

// The preview, clipped to its rounded frame, with the frame drawn over it.
class PreviewFrame : public QWidget {
public:
    // Takes the preview in as a child and makes it ignore the mouse, so a click on it reaches the
    // card's button. The cover is created after it and so starts out on top. The preview may be
    // null.
    PreviewFrame(QWidget* preview, std::function<QColor()> border) : border_(std::move(border)) {
        setAttribute(Qt::WA_TranslucentBackground);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        if (preview) {
            preview->setParent(this);
            preview->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        preview_ = preview;
        cover_ = new Cover(this);
    }

protected:
    // The mask is what rounds the preview. It can use the frame's own coordinates because the
    // preview fills the frame from (0, 0). A region is made of whole pixels, so its edge is
    // jagged; the cover's smooth outline runs along it and must stay on top.
    void resizeEvent(QResizeEvent*) override {
        const QPainterPath shape = CornerRadii::all(kPreviewRadius).path(QRectF(rect()));
        if (preview_) {
            preview_->setGeometry(rect());
            preview_->setMask(QRegion(shape.toFillPolygon().toPolygon()));
        }
        cover_->setGeometry(rect());
        cover_->raise();
    }

private:
    // The outline needs a widget of its own because children are painted over their parent: drawn
    // by the frame, it would be hidden by the preview.
    class Cover : public QWidget {
    public:
        explicit Cover(PreviewFrame* frame) : QWidget(frame), frame_(frame), border_(new ColorTransition(this)) {
            setAttribute(Qt::WA_TransparentForMouseEvents);
        }

    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            // The target colour is asked for on each paint, so a hover or focus change needs only
            // an update() to take effect.
            strokeInside(p, QRectF(rect()), CornerRadii::all(kPreviewRadius), border_->follow(frame_->border_()));
        }

    private:
        PreviewFrame* frame_;
        ColorTransition* border_;
    };

    std::function<QColor()> border_;
    // Turns null if the preview is deleted from elsewhere; resizing then skips it.
    QPointer<QWidget> preview_;
    Cover* cover_;
};

// The clickable body of a card: the preview frame on top, taking the spare height, and below it
// the two text lines with the menu button at their right. It owns all of these through its
// layouts.
class CardBody : public plinth::Button {
public:
    CardBody(const QString& title, const QString& edited, std::function<void()> onTap, const LumenCardPopupMenu& menu,
             QWidget* preview) {
        setAttribute(Qt::WA_TranslucentBackground);
        setOnTap(std::move(onTap));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        // The closure holds `this` bare, which works because the frame is a child of the body and
        // goes with it.
        auto* frame = new PreviewFrame(preview, [this] { return stateBorder(this); });
        column->addWidget(frame, 1);
        column->addSpacing(kCardGap);
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        titleLabel = new LumenText(title, styleOf(&LumenTypography::textMedium));
        editedLabel = new LumenText(edited, styleOf(&LumenTypography::textSmall, &TextColors::secondary));
        for (QLabel* l : {titleLabel, editedLabel}) {
            l->setAttribute(Qt::WA_TransparentForMouseEvents);
            // With an Ignored width a long title can't widen the card; the texts get whatever the
            // menu button leaves.
            l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            texts->addWidget(l);
        }
        row->addLayout(texts, 1);
        menuButton = new LumenPopupMenu(menu.items, icons::more,
                                        {.align = plinth::MenuAlign::bottomLeft,
                                         .size = WidgetSize::small,
                                         .width = 160,
                                         .background = true,
                                         .enabled = menu.enabled});
        row->addWidget(menuButton, 0, Qt::AlignVCenter);
        column->addLayout(row);
        // update() is overloaded, so qOverload<> picks the form without arguments.
        connect(this, &plinth::Button::stateChanged, frame, qOverload<>(&QWidget::update));
        // The border is painted by the cover, one of the frame's direct children, so these are
        // asked to repaint as well.
        connect(this, &plinth::Button::stateChanged, this, [frame] {
            for (QWidget* w : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) w->update();
        });
    }

    LumenText* titleLabel;
    LumenText* editedLabel;
    LumenPopupMenu* menuButton;
};

// The age is worked out against the platform clock at the moment of the call, which for a card is
// its construction.
QString editedLine(sprig::TimePoint lastEdited, const QString& editedBy) {
    return QStringLiteral("Last edited ") +
           QString::fromStdString(sprig::Timeago::format(lastEdited, platform::clock())) + QStringLiteral(" by ") +
           editedBy;
}

}  // namespace

// The same items serve the context menu and the button in the body. `menu` is read by both
// arguments, so it must not be moved into either of them.
LumenCard::LumenCard(QString title, sprig::TimePoint lastEdited, QString editedBy, std::function<void()> onTap,
                     LumenCardPopupMenu menu, QWidget* preview, QWidget* parent)
    : LumenContextMenu(menu.items,
                       new CardBody(title, editedLine(lastEdited, editedBy), std::move(onTap), menu, preview),
                       {.enabled = true, .width = 160, .size = WidgetSize::small}, parent) {
    // The cast relies on the base class handing back the child built just above. editedText()
    // depends on the same fact, so a different child type would break both.
    auto* body = static_cast<CardBody*>(child());
    button_ = body;
    menuButton_ = body->menuButton;
    setFocusProxy(body);
}

QString LumenCard::editedText() const { return static_cast<CardBody*>(button_)->editedLabel->text(); }

QColor LumenCard::frameColor() const { return stateBorder(button_); }

// The new card has no parent yet; the caller has to place it in a layout or give it one.
LumenAddCard* LumenCard::add(std::function<void()> onTap) { return new LumenAddCard(std::move(onTap)); }

// --- LumenAddCard ---

namespace {
constexpr qreal kAddPadding = 12;
constexpr int kAddGlyph = 24;
constexpr qreal kAddGap = 12;
const QString& addLabel() {
    static const QString label = QStringLiteral("Add Layout");
    return label;
}
}  // namespace

LumenAddCard::LumenAddCard(std::function<void()> onTap, QWidget* parent)
    : plinth::Button(parent), border_(new ColorTransition(this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setOnTap(std::move(onTap));
}

QColor LumenAddCard::borderColor() const { return stateBorder(this); }

// The wider of glyph and label sets the width: a 70-pixel label gives 70 + 24 + 2 = 96. The height
// stacks glyph, gap and text line: with an 18-pixel line, 24 + 12 + 18 + 24 + 2 = 80.
QSize LumenAddCard::sizeHint() const {
    const QFontMetricsF m(Lumen::text(this).labelLarge.font);
    return {ceilInt(std::max<qreal>(kAddGlyph, m.horizontalAdvance(addLabel())) + 2 * kAddPadding + 2),
            ceilInt(kAddGlyph + kAddGap + m.height() + 2 * kAddPadding + 2)};
}

void LumenAddCard::paintEvent(QPaintEvent*) {
    const LumenColors& c = Lumen::colors(this);
    const TextStyle style = Lumen::text(this).labelLarge;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const CornerRadii corners = LumenRadius::s();
    p.fillPath(corners.path(QRectF(rect())), c.surface);
    strokeInside(p, QRectF(rect()), corners, border_->follow(borderColor()));
    const QFontMetricsF m(style.font);
    // Glyph, gap and label are centred as one block. At height 100 with an 18-pixel line the block
    // is 54 high, so the glyph starts at 23 and the label at 59.
    const qreal total = kAddGlyph + kAddGap + m.height();
    const qreal top = height() / 2.0 - total / 2;
    paintIcon(p, QRectF(width() / 2.0 - kAddGlyph / 2.0, top, kAddGlyph, kAddGlyph), icons::add, c.text.primary);
    p.setFont(style.font);
    p.setPen(c.text.primary);
    p.drawText(QRectF(0, top + kAddGlyph + kAddGap, width(), m.height()), Qt::AlignHCenter | Qt::AlignTop, addLabel());
}

// --- LumenEmptyState ---

namespace {

constexpr int kEmptyPadding = 32;
constexpr int kEmptyIconPadding = 12;
constexpr int kEmptyIcon = 28;
constexpr int kEmptyTextWidth = 400;

// Centred text that wraps within `maxWidth` and asks for the height its lines need.
class WrappedText : public QWidget {
public:
    WrappedText(QString text, LumenText::Style style, int maxWidth)
        : text_(std::move(text)), style_(std::move(style)), maxWidth_(maxWidth) {
        setAttribute(Qt::WA_TranslucentBackground);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // A layout asks for heightForWidth() only when the size policy says so as well.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        setMaximumWidth(maxWidth);
    }
    const QString& text() const { return text_; }
    QSize sizeHint() const override {
        // One line's width, capped at the limit: text 900 wide asks for 400 and the height of its
        // wrapped lines, while text 120 wide asks for 120.
        const int w = std::min(maxWidth_, ceilInt(QFontMetricsF(style_(this).font).horizontalAdvance(text_)));
        return {w, heightForWidth(w)};
    }
    // A minimum width of 0 lets the text shrink below its hint in a narrow parent, where it wraps
    // onto more lines.
    QSize minimumSizeHint() const override { return {0, heightForWidth(sizeHint().width())}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        const QFontMetricsF m(style_(this).font);
        // The box is in effect endless downwards, so the measured height is that of the wrapped
        // lines alone. The width is held at 1 or more for calls made before there is any room.
        return ceilInt(m.boundingRect(QRectF(0, 0, std::max(1, width), 1e6), kFlags, text_).height());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const TextStyle s = style_(this);
        QPainter p(this);
        p.setFont(s.font);
        p.setPen(s.color);
        p.drawText(QRectF(rect()), kFlags, text_);
    }

private:
    // Measuring and painting must use the same flags; otherwise lines could break differently and
    // the text would outgrow the height asked for.
    static constexpr int kFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
    QString text_;
    LumenText::Style style_;
    int maxWidth_;
};

class FramedIcon : public QWidget {
public:
    explicit FramedIcon(char32_t icon) : icon_(icon) {
        setAttribute(Qt::WA_TranslucentBackground);
        // 28 of icon, 12 of padding and 1 of border on each side make 54 pixels.
        setFixedSize(kEmptyIcon + 2 * kEmptyIconPadding + 2, kEmptyIcon + 2 * kEmptyIconPadding + 2);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const LumenColors& c = Lumen::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        strokeInside(p, QRectF(rect()), LumenRadius::s(), c.border.base);
        const qreal at = kEmptyIconPadding + 1;
        paintIcon(p, QRectF(at, at, kEmptyIcon, kEmptyIcon), icon_, c.text.secondary);
    }

private:
    char32_t icon_;
};

}  // namespace

LumenEmptyState::LumenEmptyState(LumenEmptyStateOptions options, QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    // As high as its wrapped text needs at the width it is given: a fixed
    // height (the one-line hint's) would cut the help in a narrow sheet.
    QSizePolicy policy(options.expand == LumenExpand::width ? QSizePolicy::Expanding : QSizePolicy::Preferred,
                       QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    auto* column = new QVBoxLayout(this);
    const int inset = kEmptyPadding + 1;  // inside the border
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(0);
    if (options.icon) {
        auto* icon = new FramedIcon(*options.icon);
        icon->setObjectName(QStringLiteral("empty_state_icon"));
        column->addWidget(icon, 0, Qt::AlignHCenter);
        column->addSpacing(12);
    }
    // Beside an icon the title takes the large text style; alone it is a small label.
    auto* title = new LumenText(options.title, options.icon ? styleOf(&LumenTypography::textLarge)
                                                            : styleOf(&LumenTypography::labelSmall));
    title->setObjectName(QStringLiteral("empty_state_title"));
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addSpacing(2);
    auto* text = new WrappedText(options.text, styleOf(&LumenTypography::textSmall, &TextColors::secondary),
                                 kEmptyTextWidth);
    text->setObjectName(QStringLiteral("empty_state_subtitle"));
    column->addWidget(text, 0, Qt::AlignHCenter);
    // The button and the gap above it are added together, so a panel without a button has no blank
    // strip at its foot.
    if (options.button) {
        column->addSpacing(24);
        auto* button = new LumenButton(options.button->label,
                                       {.onTap = options.button->onTap, .size = WidgetSize::small,
                                        .type = ButtonType::basic});
        button->setObjectName(QStringLiteral("empty_state_button"));
        column->addWidget(button, 0, Qt::AlignHCenter);
    }
}

void LumenEmptyState::paintEvent(QPaintEvent*) {
    const LumenColors& c = Lumen::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const CornerRadii corners = LumenRadius::s();
    p.fillPath(corners.path(QRectF(rect())), c.surface);
    strokeInside(p, QRectF(rect()), corners, c.border.base);
}

// --- CopyButton ---

namespace {
constexpr sprig::Millis kCopiedFor{2000};
}

CopyButton::CopyButton(QString text, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), button_(LumenButton::icon(icons::copy, {})) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout makes the button a child of this widget, which is why the tap closure below can
    // hold `this`.
    layout->addWidget(button_);
    setFocusProxy(button_);
    button_->setOnTap([this] { copy(); });
}

CopyButton::~CopyButton() = default;  // a pending reset goes with the button

// The clipboard is written before the early return, so a second tap while the check is showing
// still copies. The timer isn't restarted: taps at 0 s and 1.5 s both lead to a reset at 2 s.
void CopyButton::copy() {
    QApplication::clipboard()->setText(text_);
    if (copied_) return;  // the check stays until 2 s after it first showed
    copied_ = true;
    button_->setIcon(icons::check);
    reset_ = platform::clock().schedule(kCopiedFor, [this] {
        copied_ = false;
        button_->setIcon(icons::copy);
    });
}

// --- LumenCopyField ---

namespace {

class ElidedText : public LumenText {
public:
    // The base class is initialised first and copies the text; only then is it moved into `full_`.
    // The Ignored width keeps the shortened text out of the layout's sums, so eliding can't make
    // the label narrower and set off another round.
    ElidedText(QString text, Style style) : LumenText(text, std::move(style)), full_(std::move(text)) {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        LumenText::resizeEvent(event);
        // Starts from the full text each time, so characters that were cut come back when the
        // label widens.
        setText(QFontMetricsF(font()).elidedText(full_, Qt::ElideRight, width()));
    }

private:
    QString full_;
};

}  // namespace

LumenCopyField::LumenCopyField(QString label, QString value, QWidget* parent)
    : QWidget(parent), value_(std::move(value)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    // The left side is wider to give the label room; the other three sit close around the copy
    // button.
    row->setContentsMargins(10 + 1, 2 + 1, 2 + 1, 2 + 1);  // inside the border
    row->setSpacing(0);
    row->addWidget(new LumenText(label, styleOf(&LumenTypography::labelSmall)));
    row->addSpacing(4);
    valueLabel_ = new ElidedText(value_, styleOf(&LumenTypography::textSmall, &TextColors::secondary));
    row->addWidget(valueLabel_, 1);
    row->addSpacing(2);
    // Given the whole value, so copying isn't affected by how much of it the label can show.
    copy_ = new CopyButton(value_);
    row->addWidget(copy_);
}

// The text as displayed, which may end in an ellipsis, in contrast to the whole text in `value_`.
QString LumenCopyField::shownValue() const { return valueLabel_->text(); }

void LumenCopyField::paintEvent(QPaintEvent*) {
    const LumenColors& c = Lumen::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const CornerRadii corners = LumenRadius::s();
    p.fillPath(corners.path(QRectF(rect())), c.background);
    strokeInside(p, QRectF(rect()), corners, c.border.base);
}

}  // namespace lumen
