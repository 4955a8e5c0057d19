/*
 * Builds, paints and animates popup menus, from a plain entry model up to the wrapper that opens a
 * menu over a control. Entries become widgets only when a popup runs its menu builder, and each
 * entry's button carries a callback that closes the popup it sits in. The popup's opened and
 * closing signals drive a separate entrance object, which scales and fades the box through a
 * graphics effect. The on-demand menu and the wrapper share one configuration step and differ in
 * who keeps the items: a shared copy held by the builder, or the wrapper's own member.
 */
#include "lumen/components/context_menu.hpp"

#include "lumen/animation.hpp"
#include "lumen/components/folder.hpp"
#include "lumen/components/whole_pixels.hpp"
#include "lumen/icons.hpp"
#include "lumen/lumen.hpp"

#include <QChildEvent>
#include <QCoreApplication>
#include <QEasingCurve>
#include <QEvent>
#include <QLineF>
#include <QMouseEvent>
#include <QFontMetricsF>
#include <QGraphicsEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace lumen {

namespace {

constexpr qreal kEntryGap = 8;
constexpr int kEntrySpace = 4;     // on either side of an entry's button
constexpr int kDividerSpace = 4;   // above and below the divider line
constexpr int kListInset = 4;      // above and below the list
constexpr int kMenuEdgeMargin = 16;
constexpr qreal kEntranceScale = 0.8;

// Draws the widget scaled about an origin and faded, children included.
class ScaleFadeEffect : public QGraphicsEffect {
public:
    using QGraphicsEffect::QGraphicsEffect;

    void set(qreal scale, qreal opacity, QPointF origin) {
        scale_ = scale;
        opacity_ = opacity;
        origin_ = origin;
        update();
    }

protected:
    void draw(QPainter* painter) override {
        QPoint offset;
        // Logical coordinates put the offset in the same space as origin_. No padding is needed:
        // at scales up to 1, about an origin inside the box, nothing is drawn outside the box's
        // own bounds.
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        painter->save();
        painter->setOpacity(opacity_);
        // Scales about origin_ instead of the painter's zero point: a point p lands at origin +
        // scale * (p - origin). With origin (0, 0) and scale 0.8, the corner (160, 100) is drawn
        // at (128, 80).
        painter->translate(origin_);
        painter->scale(scale_, scale_);
        painter->translate(-origin_);
        painter->drawPixmap(offset, pixmap);
        painter->restore();
    }

private:
    qreal scale_ = 1;
    qreal opacity_ = 1;
    QPointF origin_;
};

}  // namespace

// --- LumenContextMenuItem ---

LumenContextMenuItem LumenContextMenuItem::single(QString title, std::function<void()> onTap,
                                                  LumenContextMenuItemOptions options) {
    LumenContextMenuItem item;
    item.kind_ = Kind::single;
    item.title_ = std::move(title);
    item.enabled_ = options.enabled;
    item.icon_ = options.icon;
    item.shortcuts_ = std::move(options.shortcuts);
    // An empty callback leaves onTap_ null. The shared pointer also gives the callback an identity
    // that copies of the entry keep, which operator== relies on.
    if (onTap) item.onTap_ = std::make_shared<const std::function<void()>>(std::move(onTap));
    return item;
}

// The default member values already describe a divider, which is why single() has to set the kind
// itself.
LumenContextMenuItem LumenContextMenuItem::divider() { return {}; }

void LumenContextMenuItem::tap() const {
    if (!hasOnTap()) return;
    const auto fn = onTap_;  // the callback may drop the entry that holds it
    (*fn)();
}

bool LumenContextMenuItem::operator==(const LumenContextMenuItem& other) const {
    if (kind_ != other.kind_) return false;
    if (kind_ == Kind::divider) return true;
    // onTap_ is compared as a pointer, since std::function has no equality of its own. Two entries
    // without a callback both hold null and so can be equal.
    return title_ == other.title_ && icon_ == other.icon_ && enabled_ == other.enabled_ &&
           shortcuts_ == other.shortcuts_ && onTap_ == other.onTap_;
}

// --- LumenMenuEntry ---

LumenMenuEntry::LumenMenuEntry(LumenContextMenuItem item, std::function<void()> close, WidgetSize size,
                               QWidget* parent)
    : plinth::Button(parent), item_(std::move(item)), size_(size), fill_(new ColorTransition(this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setOnTap([this, close = std::move(close)] {
        // Copies: the callback may delete this entry (and its menu).
        const LumenContextMenuItem item = item_;
        const auto closeMenu = close;
        item.tap();
        if (closeMenu) closeMenu();
    });
    // The model's flag becomes the widget's enabled state, which fillColor and inkColor read back.
    setEnabled(item_.enabled());
}

QColor LumenMenuEntry::fillColor() const {
    return isEnabled() && (hovered() || focused()) ? Lumen::colors(this).widget.hover : QColor(Qt::transparent);
}

QColor LumenMenuEntry::inkColor() const {
    const LumenColors& c = Lumen::colors(this);
    return isEnabled() ? c.text.primary : c.text.tertiary;
}

// Measures one unelided line. In the small size, a 60 wide title with an icon asks for 8 + 8 + 60
// + 16 + 8 = 100. Fractions are rounded up, so a title given its full hint is not elided for a
// lost part of a pixel.
QSize LumenMenuEntry::sizeHint() const {
    const QMarginsF pad = padding(size_);
    const QFontMetricsF m(textStyle(size_, this).font);
    const int icon = iconSize(size_);
    qreal w = pad.left() + pad.right() + m.horizontalAdvance(item_.title());
    if (item_.icon()) w += icon + kEntryGap;
    if (item_.shortcuts())
        w += kEntryGap + QFontMetricsF(Lumen::text(this).textSmall.font).horizontalAdvance(shortcutText(*item_.shortcuts()));
    const qreal h = pad.top() + pad.bottom() + std::max<qreal>(icon, m.height());
    return {ceilInt(w), ceilInt(h)};
}

// Leaves the title out, so a long one can be squeezed and elided. With the full hint as minimum,
// the list would grow wider than the frame's viewport, which has no horizontal scroll bar, and the
// right end would be cut off.
QSize LumenMenuEntry::minimumSizeHint() const {
    const QMarginsF pad = padding(size_);
    return {ceilInt(pad.left() + pad.right() + iconSize(size_)), sizeHint().height()};
}

void LumenMenuEntry::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // fillColor() is only the target; the colour painted is the one the transition gives for it.
    const QColor fill = fill_->follow(fillColor());
    if (fill.alpha() > 0) p.fillPath(radius(size_).path(QRectF(rect())), fill);

    const LumenColors& c = Lumen::colors(this);
    const QFont font = textStyle(size_, this).font;
    const QFont keysFont = Lumen::text(this).textSmall.font;
    const QFontMetricsF m(font);
    const int icon = iconSize(size_);
    const QColor ink = inkColor();
    // The icon takes its share from the left and the shortcuts from the right; the title gets the
    // rest. In a 160 wide small menu without a scroll bar the entry is 160 - 2 - 8 = 150 wide and
    // its content 134; an icon leaves 110, and shortcuts 30 wide leave 72.
    QRectF content = QRectF(rect()).marginsRemoved(padding(size_));
    const qreal midY = content.center().y();
    if (item_.icon()) {
        paintIcon(p, QRectF(content.left(), midY - icon / 2.0, icon, icon), *item_.icon(), ink);
        content.setLeft(content.left() + icon + kEntryGap);
    }
    if (item_.shortcuts()) {
        // The keys stay in textSmall whatever the entry's size.
        p.setFont(keysFont);
        const QString keys = shortcutText(*item_.shortcuts());
        const qreal w = QFontMetricsF(keysFont).horizontalAdvance(keys);
        p.setPen(c.text.tertiary);
        p.drawText(QRectF(content.right() - w, content.top(), w, content.height()),
                   Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, keys);
        content.setRight(content.right() - w - kEntryGap);
    }
    // Set only now because the shortcuts may have put their own font on the painter; the title
    // must be drawn in the font that `m` measures for eliding.
    p.setFont(font);
    p.setPen(ink);
    p.drawText(content, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               m.elidedText(item_.title(), Qt::ElideRight, content.width()));
}

// --- LumenMenuDivider ---

LumenMenuDivider::LumenMenuDivider(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // 4 + 1 + 4 = 9, the same height that sizeHint reports.
    setFixedHeight(2 * kDividerSpace + 1);
}

void LumenMenuDivider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(QRect(0, kDividerSpace, width(), 1), Lumen::colors(this).border.base);
}

// The result has no parent, so the caller must place it in a layout or own it. The space lies
// outside the entry's button, which keeps the hover fill off the frame's border; `close` goes
// unused for a divider.
QWidget* contextMenuItemBuilder(const LumenContextMenuItem& item, std::function<void()> close, WidgetSize size) {
    if (item.isDivider()) return new LumenMenuDivider;
    auto* space = new QWidget;
    auto* layout = new QHBoxLayout(space);
    layout->setContentsMargins(kEntrySpace, 0, kEntrySpace, 0);
    layout->addWidget(new LumenMenuEntry(item, std::move(close), size));
    return space;
}

// --- LumenMenuFrame ---

LumenMenuFrame::LumenMenuFrame(QWidget* content, qreal radius, int inset, std::optional<int> width, QWidget* parent)
    : QWidget(parent), content_(content), scroll_(new QScrollArea(this)), radius_(radius), inset_(inset),
      width_(width) {
    // Lets what is behind the menu show outside the rounded corners.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    // The 1 on each side keeps the content off the painted border. The inset lies outside the
    // scroll area, so it stays in place while the entries scroll.
    layout->setContentsMargins(1, 1 + inset, 1, 1 + inset);
    layout->addWidget(scroll_);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content takes the viewport's width, so entries fill the menu whether its width is fixed
    // or follows the content.
    scroll_->setWidgetResizable(true);
    // The scroll area and its viewport must stay unfilled, or they would cover the surface that
    // paintEvent draws.
    scroll_->setAutoFillBackground(false);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setAttribute(Qt::WA_TranslucentBackground);
    if (content) {
        scroll_->setWidget(content);
        content->setAutoFillBackground(false);  // setWidget turned it on
        content->installEventFilter(this);
    }
}

QSize LumenMenuFrame::sizeHint() const {
    // A content with no hint of its own reports -1 by -1; expandedTo raises that to 0 by 0.
    const QSize inner = content_ ? content_->sizeHint().expandedTo(QSize(0, 0)) : QSize();
    const int w = width_ ? *width_ : inner.width() + 2;
    // The 2 is the border on both sides: content 100 high with an inset of 4 gives 100 + 2 + 8 =
    // 110.
    return {w, inner.height() + 2 + 2 * inset_};
}

bool LumenMenuFrame::eventFilter(QObject* watched, QEvent* event) {
    // The content's size changed: the popup places the box again.
    if (watched == content_ && event->type() == QEvent::LayoutRequest) updateGeometry();
    // The filter only listens; the content still handles the event itself.
    return false;
}

void LumenMenuFrame::paintEvent(QPaintEvent*) {
    const LumenColors& c = Lumen::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, so the 1 wide pen, centred on the path, covers exactly the outermost
    // pixel, from 0 to 1, and is not cut off at the widget's edge.
    const QPainterPath outline = CornerRadii::all(radius_).path(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    p.fillPath(outline, c.surface);
    p.setPen(QPen(c.border.base, 1));
    p.drawPath(outline);
}

// --- LumenMenuBox ---

namespace {
// A free function because the box calls it while initialising its base class, before any member of
// the box exists. Each entry receives its own copy of `close`.
QWidget* entryList(const LumenMenuItems& items, const std::function<void()>& close, WidgetSize size) {
    auto* list = new QWidget;
    auto* layout = new QVBoxLayout(list);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const LumenContextMenuItem& item : items) layout->addWidget(contextMenuItemBuilder(item, close, size));
    return list;
}
}  // namespace

LumenMenuBox::LumenMenuBox(const LumenMenuItems& items, std::function<void()> close, std::optional<int> width,
                           WidgetSize size, QWidget* parent)
    : LumenMenuFrame(entryList(items, close, size), radius(size).topLeft, kListInset, width, parent) {}

// Sorted from top to bottom by position in the box, so the order is meaningful once the box has
// been laid out.
std::vector<LumenMenuEntry*> LumenMenuBox::entries() const {
    const QList<LumenMenuEntry*> found = findChildren<LumenMenuEntry*>();
    std::vector<LumenMenuEntry*> out(found.begin(), found.end());
    std::sort(out.begin(), out.end(), [this](QWidget* a, QWidget* b) { return a->mapTo(this, QPoint()).y() < b->mapTo(this, QPoint()).y(); });
    return out;
}

// --- MenuEntrance ---

MenuEntrance::MenuEntrance(QObject* parent) : QObject(parent), animation_(new QVariantAnimation(this)) {
    // The animation itself runs linearly and the easing is applied here, so progress_ stays a
    // plain fraction of the way in.
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        progress_ = v.toReal();
        if (!box_) return;
        // dynamic_cast, since the effect class has no Q_OBJECT for qobject_cast. It also skips a
        // box that has no effect or one of another kind.
        auto* effect = dynamic_cast<ScaleFadeEffect*>(box_->graphicsEffect());
        if (!effect) return;
        const qreal eased = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(progress_);
        // Halfway, 0.5 eases to 1 - 0.5^3 = 0.875, which gives scale 0.8 + 0.2 * 0.875 = 0.975 and
        // opacity 0.875. The origin was stored on the effect by play().
        effect->set(kEntranceScale + (1 - kEntranceScale) * eased, eased, effect->property("origin").toPointF());
    });
    // After a reverse run the effect stays on at opacity 0; removing it there would flash the full
    // box before the popup takes it away.
    connect(animation_, &QVariantAnimation::finished, this, [this] {
        // Fully in: drawn directly again, crisp.
        if (box_ && progress_ >= 1) box_->setGraphicsEffect(nullptr);
    });
}

bool MenuEntrance::isRunning() const { return animation_->state() == QAbstractAnimation::Running; }

void MenuEntrance::playForward(QWidget* box, QPointF origin) {
    progress_ = 0;
    play(box, 1, origin);
}

void MenuEntrance::playReverse(QWidget* box) { play(box, 0, std::nullopt); }

void MenuEntrance::play(QWidget* box, qreal to, std::optional<QPointF> origin) {
    // Ends a run still under way. stop() does not emit finished, so the handler that removes the
    // effect is not run by it.
    animation_->stop();
    box_ = box;
    if (!box) return;
    // Without animations the box goes straight to its plain look, and an effect left by an earlier
    // run is removed.
    if (!animationsEnabled()) {
        progress_ = to;
        box->setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = dynamic_cast<ScaleFadeEffect*>(box->graphicsEffect());
    // An interrupted entrance still has its effect and reuses it; a completed one has dropped it
    // and needs a new one. The box owns the effect.
    if (!effect) {
        effect = new ScaleFadeEffect(box);
        box->setGraphicsEffect(effect);
    }
    // Forward grows from the menu's point; backwards shrinks to the centre.
    effect->setProperty("origin", origin.value_or(QRectF(box->rect()).center()));
    animation_->setStartValue(progress_);
    animation_->setEndValue(to);
    animation_->setDuration(std::max(1, int(std::round(kDurationMs * std::abs(to - progress_)))));
    animation_->start();
}

// `origin` is asked at each opening, once the box exists, and answers in the box's own
// coordinates. The entrance is the context of both connections, so they end with it.
void dressPopup(plinth::PopupMenu* popup, MenuEntrance* entrance, std::function<QPointF(QWidget* box)> origin) {
    // The exit lasts as long as a full reverse run, leaving the box time to fade out.
    popup->setExitDuration(platform::Millis{MenuEntrance::kDurationMs});
    QObject::connect(popup, &plinth::PopupMenu::opened, entrance, [popup, entrance, origin = std::move(origin)] {
        if (QWidget* box = popup->menu()) entrance->playForward(box, origin(box));
    });
    QObject::connect(popup, &plinth::PopupMenu::closing, entrance, [popup, entrance] {
        // menu() may be null here: play() then only stops the animation.
        entrance->playReverse(popup->menu());
    });
}

// --- LumenContextMenu ---

namespace {

// A popup opened at a point: top-left corner at the pointer, 16 inside the
// window, the entries in a box of the menu's width, with the lumen entrance.
void configureAtPointer(plinth::PopupMenu* popup, MenuEntrance* entrance, const LumenContextMenuOptions& options,
                        std::function<const LumenMenuItems&()> items) {
    popup->setAlign(plinth::MenuAlign::bottomRightCorner);
    popup->setEdgeMargin(kMenuEdgeMargin);
    popup->setWidth(options.width);
    popup->setEnabled(options.enabled);
    // The items are fetched when the builder runs, not when the popup is configured. The returned
    // reference need only last for this call, as each entry's button keeps a copy of its item.
    popup->setMenuBuilder([items = std::move(items), width = options.width,
                           size = options.size](plinth::PopupMenu::Toggle close) -> QWidget* {
        return new LumenMenuBox(items(), std::move(close), width, size);
    });
    // The box's top-left corner is the one at the pointer, so the menu grows out of the click.
    dressPopup(popup, entrance, [](QWidget*) { return QPointF(0, 0); });
}

}  // namespace

void openContextMenu(QWidget* anchor, QPointF windowPos, LumenMenuItems items, LumenContextMenuOptions options) {
    if (!anchor) return;
    auto* popup = new plinth::PopupMenu(anchor);  // goes with the anchor
    auto* entrance = new MenuEntrance(popup);
    // The builder's lambda shares ownership, so the list outlives this function for as long as the
    // popup keeps its builder.
    auto shared = std::make_shared<const LumenMenuItems>(std::move(items));
    configureAtPointer(popup, entrance, options, [shared]() -> const LumenMenuItems& { return *shared; });
    QObject::connect(popup, &plinth::PopupMenu::closed, popup, &QObject::deleteLater);
    popup->openAt(windowPos);
    // A popup that did not open cannot be left to the closed signal for its deletion, and would
    // otherwise stay until the anchor goes.
    if (!popup->isOpen()) popup->deleteLater();
}

void installTreeRowContextMenus() {
    setContextMenuOpener([](QWidget* row, QPointF windowPos, LumenMenuItems entries) {
        openContextMenu(row, windowPos, std::move(entries));
    });
}

namespace {
// Initialising this constant makes the call at start-up; the comma drops the void result and
// yields true.
[[maybe_unused]] const bool kTreeRowMenus = (installTreeRowContextMenus(), true);
}  // namespace

LumenContextMenu::LumenContextMenu(LumenMenuItems items, QWidget* child, LumenContextMenuOptions options,
                                   QWidget* parent)
    : plinth::NoFocusButton(parent), items_(std::move(items)), child_(child), options_(options),
      popup_(new plinth::PopupMenu(this)), entrance_(new MenuEntrance(this)) {
    setCursorShape(std::nullopt);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child) layout->addWidget(child);
    // Hands out the member by reference, so a list given to setItems is what the next built menu
    // shows.
    configureAtPointer(popup_, entrance_, options_, [this]() -> const LumenMenuItems& { return items_; });
    const auto open = [this](plinth::PressDetails press) { openAt(press.window); };
    setOnSecondaryTap(open);
    setOnLongPress(open);
    // Presses the child takes never reach this button: their long press is
    // watched on the way in.
    if (child) watch(child);
}

// Covers the descendants present now; eventFilter adds later ones as they arrive. Watching a
// widget twice is harmless, since Qt keeps a single installation of the same filter.
void LumenContextMenu::watch(QWidget* widget) {
    widget->installEventFilter(this);
    for (QWidget* w : widget->findChildren<QWidget*>()) w->installEventFilter(this);
}

// Clears the pending timer and the record of a fired one together, at the start of a press and at
// its release.
void LumenContextMenu::cancelLongPress() {
    longPress_.reset();
    longPressFired_ = false;
}

bool LumenContextMenu::eventFilter(QObject* watched, QEvent* event) {
    // The release sent from below passes through this same filter and must reach the child
    // untouched.
    if (redirecting_) return false;
    switch (event->type()) {
    case QEvent::ChildAdded: {
        QObject* added = static_cast<QChildEvent*>(event)->child();
        // The added widget may still be under construction, its derived class not yet built;
        // installing a filter needs only its QObject part.
        if (added->isWidgetType()) watch(static_cast<QWidget*>(added));
        break;
    }
    case QEvent::ChildRemoved: {
        // Moved elsewhere: its presses are no longer the child's.
        QObject* removed = static_cast<QChildEvent*>(event)->child();
        // Works on plain QObjects, because a child removed by its own destruction is no longer a
        // full widget at this point.
        removed->removeEventFilter(this);
        for (QObject* w : removed->findChildren<QWidget*>()) w->removeEventFilter(this);
        break;
    }
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() != Qt::LeftButton || !isEnabled()) break;
        // The same press passed on to an enclosing watched widget.
        if (longPress_ && me->timestamp() == pressStamp_ && me->globalPosition() == pressGlobal_) break;
        // A flag left by a press whose release never arrived would otherwise swallow the release
        // of this one.
        cancelLongPress();
        // The scene position is what openAt takes; the global one identifies a passed-on press and
        // measures movement, whichever widget reports it.
        pressWindow_ = me->scenePosition();
        pressGlobal_ = me->globalPosition();
        pressStamp_ = me->timestamp();
        // The menu opens while the button is still down. The flag tells the later release that
        // this press has been used up.
        longPress_ = platform::clock().schedule(plinth::kLongPressTimeout, [this] {
            longPress_.reset();
            longPressFired_ = true;
            openAt(pressWindow_);
        });
        break;
    }
    case QEvent::MouseMove:
        // Measured straight from the press point: 3 across and 4 down counts as 5. Going beyond
        // the slop drops the timer for the rest of the press, even if the pointer returns; a long
        // press that has already fired keeps its flag.
        if (longPress_ &&
            QLineF(pressGlobal_, static_cast<QMouseEvent*>(event)->globalPosition()).length() > plinth::kTapSlop)
            longPress_.reset();
        break;
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() != Qt::LeftButton) break;
        // Read before cancelLongPress clears it.
        const bool fired = longPressFired_;
        cancelLongPress();
        // A release before the timeout goes on to the child, so ordinary taps keep working.
        if (!fired || !watched->isWidgetType()) break;
        // The long press was the menu's: the child sees its press end away
        // from it, so it is no tap.
        QMouseEvent away(QEvent::MouseButtonRelease, QPointF(-1e6, -1e6), me->scenePosition(), me->globalPosition(),
                         me->button(), me->buttons(), me->modifiers());
        // Handlers run by the sent event may delete this wrapper; the flag is then not touched,
        // and the return below uses no member.
        const QPointer<LumenContextMenu> self(this);
        redirecting_ = true;
        QCoreApplication::sendEvent(watched, &away);
        if (self) redirecting_ = false;
        // Stops the real release, so the child sees only the one sent away from it.
        return true;
    }
    default:
        break;
    }
    return false;
}

void LumenContextMenu::openAt(QPointF windowPos) { popup_->openAt(windowPos); }

LumenMenuBox* LumenContextMenu::menu() const { return qobject_cast<LumenMenuBox*>(popup_->menu()); }

}  // namespace lumen
