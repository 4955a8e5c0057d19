/*
 * Opens, places, animates and closes the panels that lie over a window. openDialog gets a barrier
 * from the overlay host, parents a Dialog to it and, with animations on, runs the dialog's
 * progress from 0 to 1. Each progress step and each resize of the barrier ends in place(), which
 * works out the geometry afresh from the barrier's size, the kind and the progress. Closing runs
 * the progress back to 0, and finish() then removes the barrier, which owns the dialog, its
 * content and its shadow.
 */
#include "atrium/forms/dialogs.hpp"

#include "lumen/animation.hpp"
#include "lumen/lumen.hpp"
#include "plinth/overlay_host.hpp"

#include <QEasingCurve>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace atrium {
namespace {

constexpr int kHelperMargin = 24;
constexpr int kNormalMargin = 16;
constexpr qreal kFramedBorder = 1.5;
constexpr qreal kOpeningScale = 0.8;  // the centred dialogs' size when their transition starts
const QColor kScrim(0, 0, 0, int(std::lround(0.54 * 255)));

// The helper panel floats above the page (elevation 20): a soft black shadow
// spread kShadowBlur pixels around it and dropped kShadowDrop below.
constexpr int kShadowBlur = 16;
// Smaller than the blur, so 16 - 6 = 10 pixels of shadow still show above the panel and 22 below
// it.
constexpr int kShadowDrop = 6;
constexpr qreal kShadowDepth = 0.87 * 0.25;  // darkest point of the 87 % shadow

// The clamp keeps the curve's input in range; a quarter of the way in gives 4 * 0.25^3 = 0.0625,
// half way gives 0.5.
qreal eased(qreal t) { return QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(std::clamp(t, 0.0, 1.0)); }

// Painted on the barrier under the panel; clicks pass through to the barrier.
class DialogShadow : public QWidget {
public:
    explicit DialogShadow(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setObjectName(QStringLiteral("DialogShadow"));
    }
    void follow(const QRect& panel, qreal opacity) {
        opacity_ = opacity;
        setGeometry(panel.adjusted(-kShadowBlur, -kShadowBlur + kShadowDrop, kShadowBlur, kShadowBlur + kShadowDrop));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setOpacity(opacity_);
        // Rings stacked from the outside in, so the shade deepens towards the
        // panel's edge and reaches kShadowDepth under it.
        const qreal layer = 1 - std::pow(1 - kShadowDepth, 1.0 / kShadowBlur);
        // Takes off the blur that follow() added, which leaves the panel's own size, already moved
        // down by the drop.
        const QRectF panel = QRectF(rect()).adjusted(kShadowBlur, kShadowBlur, -kShadowBlur, -kShadowBlur);
        // Each smaller ring paints over the larger ones, so the outermost pixels get one layer of
        // about 0.015 and the middle gets all 16: 1 - 0.7825 = 0.2175, which is kShadowDepth.
        for (int grow = kShadowBlur; grow > 0; --grow) {
            const QRectF r = panel.adjusted(-grow, -grow, grow, grow);
            // The radius grows with the ring, which keeps the corners concentric with the panel's.
            const qreal radius = lumen::LumenRadius::s().topLeft + grow;
            QPainterPath path;
            path.addRoundedRect(r, radius, radius);
            p.fillPath(path, QColor::fromRgbF(0, 0, 0, layer));
        }
    }

private:
    qreal opacity_ = 1;
};

}  // namespace

Dialog::Dialog(DialogKind kind, QWidget* content, int width, plinth::Barrier* barrier)
    : QWidget(barrier), kind_(kind), content_(content), width_(width), barrier_(barrier) {
    setAttribute(Qt::WA_NoSystemBackground);
    auto* layout = new QVBoxLayout(this);
    // Leaves free the one pixel at the left and top where paintEvent draws the sheet's lines; the
    // framed kinds need 2 for their 1.5-pixel border.
    if (kind_ == DialogKind::form) layout->setContentsMargins(1, 1, 0, 0);
    else layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    if (content_) layout->addWidget(content_);
    watched_ = barrier_;
    barrier_->installEventFilter(this);
    if (kind_ == DialogKind::normal) barrier_->setColor(kScrim);
    if (kind_ == DialogKind::helper) {
        // A sibling under the dialog and not its child, because a child would be clipped to the
        // dialog's rectangle.
        shadow_ = new DialogShadow(barrier_);
        shadow_->stackUnder(this);
        shadow_->show();
    }
    barrier_->setAccessibleName(barrierLabel());
    // The barrier holds this callback, so it keeps a guarded pointer and does nothing once the
    // dialog is gone.
    barrier_->setOnTap([self = QPointer<Dialog>(this)] {
        if (self) self->close();
    });
    connect(barrier_, &plinth::Barrier::layoutRequested, this, [this] { place(); });
}

Dialog::~Dialog() = default;

QString Dialog::barrierLabel() const {
    return kind_ == DialogKind::helper ? QStringLiteral("Helper Dialog") : QStringLiteral("Form");
}

QSize Dialog::sizeHint() const {
    const QMargins m = contentsMargins() + layout()->contentsMargins();
    QSize hint = content_ ? content_->sizeHint() : QSize();
    return hint.grownBy(m);
}

void Dialog::place() {
    // The guarded pointer is null once the barrier is being destroyed, and there is no area left
    // to place in.
    if (!barrier_) return;
    const QSize area = barrier_->size();
    const QMargins m = layout()->contentsMargins();
    QRect box;
    switch (kind_) {
    case DialogKind::form: {
        // In a window lower than 100 pixels the top stops at the bottom edge, so the height
        // becomes 0 and not negative.
        const int top = std::min(kFormSheetTop, area.height());
        // At progress 0 the offset is the full 260, just beyond the right edge; at 0.5 it is 130,
        // and at 1 the sheet is flush with the edge.
        const int offset = int(std::lround(kFormSheetWidth * (1 - eased(progress_))));
        box = QRect(area.width() - kFormSheetWidth + offset, top, kFormSheetWidth, area.height() - top);
        break;
    }
    case DialogKind::helper:
    case DialogKind::normal: {
        const int margin = kind_ == DialogKind::helper ? kHelperMargin : kNormalMargin;
        // In a window 800 wide a helper has 800 - 48 = 752 of room, so its default 760 is cut to
        // 752.
        const int room = std::max(0, area.width() - 2 * margin);
        int w = std::min(width_, room);
        // Content of a fixed width (a confirmation) keeps it; the rest takes the room given.
        if (content_ && content_->maximumWidth() < QWIDGETSIZE_MAX)
            w = std::min(w, content_->maximumWidth() + m.left() + m.right());
        // The content is asked for its height at the width it really gets inside the margins,
        // otherwise wrapped text would be measured too wide and cut off.
        const int innerW = std::max(0, w - m.left() - m.right());
        int h = content_ ? (content_->hasHeightForWidth() ? content_->heightForWidth(innerW)
                                                          : content_->sizeHint().height())
                         : 0;
        h += m.top() + m.bottom();
        int maxH = std::max(0, area.height() - 2 * margin);
        if (kind_ == DialogKind::helper) maxH = std::min(maxH, kHelperMaxHeight);
        h = std::min(h, maxH);
        const int x = margin + (room - w) / 2;
        // For a helper 300 high in a window of 600, free is 600 - 48 - 300 = 252 and the top lands
        // at 24 + 50 = 74.
        const int free = std::max(0, area.height() - 2 * margin - h);
        // Alignment -0.6 puts the panel at 0.2 of the free height; 0 centres it.
        const qreal at = kind_ == DialogKind::helper ? 0.2 : 0.5;
        box = QRect(x, margin + int(std::lround(free * at)), w, h);
        if (progress_ < 1) {
            // Grows about its centre while it opens, shrinks while it closes.
            const qreal scale = kOpeningScale + (1 - kOpeningScale) * eased(progress_);
            // Half way the scale is 0.8 + 0.2 * 0.5 = 0.9, so a 560-pixel box is 504 wide about
            // the same centre. The real geometry changes, so the content is laid out again at each
            // step.
            const QPointF centre = QRectF(box).center();
            const QSizeF size(box.width() * scale, box.height() * scale);
            box = QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size).toRect();
        }
        break;
    }
    }
    setGeometry(box);
    // The shadow gets the scaled box and the same progress as the fade, so it moves and fades with
    // the panel.
    if (shadow_) static_cast<DialogShadow*>(shadow_.data())->follow(box, progress_);
}

// The one place that changes progress_, for opening and closing alike. Sheets only slide; the
// other kinds also fade, and a normal dialog dims the window in step.
void Dialog::setProgress(qreal t) {
    progress_ = t;
    if (kind_ != DialogKind::form) {
        if (!fade_) {
            fade_ = new QGraphicsOpacityEffect(this);
            setGraphicsEffect(fade_);
        }
        fade_->setOpacity(t);
        // Fully open, the dialog paints directly again. The pointer must be cleared with the
        // effect, since the next step below 1 creates a new one.
        if (t >= 1) {
            setGraphicsEffect(nullptr);  // deletes the effect
            fade_ = nullptr;
        }
        if (kind_ == DialogKind::normal && barrier_) {
            QColor scrim = kScrim;
            // Scales the scrim's own alpha, so at half progress it is about 0.27 and never exceeds
            // 0.54.
            scrim.setAlphaF(kScrim.alphaF() * t);
            barrier_->setColor(scrim);
        }
    }
    place();
}

void Dialog::close() {
    if (closing_) return;
    closing_ = true;
    // Ends the closeWhen subscription, as nothing more needs to be heard once closing has begun.
    goneSub_.reset();
    // A handler of closed() may delete the dialog, so no member is touched after the signal
    // without checking.
    QPointer<Dialog> self = this;
    emit closed();
    if (!self) return;
    // Taps during the closing transition reach nothing: the barrier stays until the end.
    if (!lumen::animationsEnabled()) {
        finish();
        return;
    }
    // The opening animation may still run; two animations would pull progress_ in opposite
    // directions.
    delete animation_;
    animation_ = new QVariantAnimation(this);
    animation_->setStartValue(progress_);
    animation_->setEndValue(0.0);
    // Starts from where the opening had got to and takes a matching share of the time: closed at
    // progress 0.4, it lasts 120 ms.
    animation_->setDuration(int(kDialogTransitionMs * progress_));
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setProgress(v.toReal()); });
    connect(animation_, &QVariantAnimation::finished, this, [this] { finish(); });
    animation_->start();
}

void Dialog::finish() {
    hide();
    if (shadow_) shadow_->hide();
    // Hidden now, deleted later: until the event loop gets to the deletion it
    // would still dim the window and take the next tap.
    if (barrier_) {
        barrier_->hide();
        // Deletes the dialog too, as the barrier's child. Deferred because finish() can be running
        // inside a signal of the animation, which the dialog owns.
        barrier_->deleteLater();
    }
}

void Dialog::closeWhen(sprig::Stream<bool> gone) {
    QPointer<Dialog> self = this;
    goneSub_ = gone.subscribe([self](const bool& isGone) {
        // A false value leaves the dialog open and the subscription in place.
        if (!isGone || !self) return;
        // Not inside the emission: closing lets go of this subscription.
        QTimer::singleShot(0, self, [self] {
            if (self) self->close();
        });
    });
}

void Dialog::paintEvent(QPaintEvent*) {
    const lumen::LumenColors& c = lumen::Lumen::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    if (kind_ == DialogKind::form) {
        p.fillRect(r, c.surface);
        p.setPen(QPen(c.border.base, 1));
        // Half-pixel coordinates centre the 1-pixel pen on the pixel row and column, so the lines
        // stay sharp.
        p.drawLine(QPointF(0.5, 0), QPointF(0.5, r.height()));
        p.drawLine(QPointF(0, 0.5), QPointF(r.width(), 0.5));
        return;
    }
    // The pen straddles its path, so insetting by 0.75 keeps the whole 1.5-pixel border inside the
    // widget.
    const qreal half = kFramedBorder / 2;
    const QPainterPath box = lumen::LumenRadius::s().path(r.adjusted(half, half, -half, -half));
    p.fillPath(box, c.surface);
    p.setPen(QPen(c.border.base, kFramedBorder));
    p.drawPath(box);
}

bool Dialog::eventFilter(QObject* watched, QEvent* event) {
    // Compared as a plain object: the barrier may be in its destructor.
    if (watched == watched_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) place();
    // The event is only observed, never consumed, so the barrier still handles it.
    return QWidget::eventFilter(watched, event);
}

// Takes over `content` in every case: without an overlay host it is deleted and null is returned,
// so callers must not use it afterwards without checking the result.
Dialog* openDialog(QWidget* anchor, QWidget* content, DialogKind kind, int width) {
    auto* host = plinth::OverlayHost::of(anchor);
    if (!host) {
        delete content;
        return nullptr;
    }
    // A sheet opened from a centred dialog stays above that dialog.
    plinth::OverlayLayer layer = plinth::OverlayLayer::Dialog;
    if (kind == DialogKind::form) {
        const Dialog* from = dialogOf(anchor);
        layer = from && from->kind() != DialogKind::form ? plinth::OverlayLayer::Dialog : plinth::OverlayLayer::SideSheet;
    }
    plinth::Barrier* barrier = host->addBarrier(layer, {});
    auto* dialog = new Dialog(kind, content, width, barrier);
    dialog->show();
    if (lumen::animationsEnabled()) {
        // progress_ starts out as 1, so it is set to 0 here, before the event loop can paint the
        // dialog fully open.
        dialog->setProgress(0);
        dialog->animation_ = new QVariantAnimation(dialog);
        dialog->animation_->setStartValue(0.0);
        dialog->animation_->setEndValue(1.0);
        dialog->animation_->setDuration(kDialogTransitionMs);
        QObject::connect(dialog->animation_, &QVariantAnimation::valueChanged, dialog,
                         [dialog](const QVariant& v) { dialog->setProgress(v.toReal()); });
        dialog->animation_->start();
    } else {
        dialog->setProgress(1);
    }
    return dialog;
}

Dialog* showFormDialog(QWidget* anchor, QWidget* form) {
    return openDialog(anchor, form, DialogKind::form, kFormSheetWidth);
}
Dialog* showHelperDialog(QWidget* anchor, QWidget* content, int maxWidth) {
    return openDialog(anchor, content, DialogKind::helper, maxWidth);
}
Dialog* showNormalDialog(QWidget* anchor, QWidget* content, int width) {
    return openDialog(anchor, content, DialogKind::normal, width);
}

// Starts with `inside` itself, so a dialog is its own answer, and a null pointer gives null.
Dialog* dialogOf(const QWidget* inside) {
    for (const QWidget* w = inside; w; w = w->parentWidget())
        if (auto* d = qobject_cast<const Dialog*>(w)) return const_cast<Dialog*>(d);
    return nullptr;
}

// Also true for a dialog that is already closing, where close() does nothing.
bool closeDialog(const QWidget* inside) {
    Dialog* d = dialogOf(inside);
    if (!d) return false;
    d->close();
    return true;
}

std::vector<Dialog*> openDialogs(QWidget* anchor) {
    std::vector<Dialog*> out;
    auto* host = plinth::OverlayHost::of(anchor);
    if (!host) return out;
    // Relies on each dialog being a direct child of its barrier. Other overlay entries are passed
    // over, and so are dialogs still playing their closing transition.
    for (QWidget* entry : host->entries())
        if (auto* d = entry->findChild<Dialog*>(QString(), Qt::FindDirectChildrenOnly); d && !d->closing())
            out.push_back(d);
    return out;
}

}  // namespace atrium
