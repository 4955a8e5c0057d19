/*
 * Draws an endless or measured ring and a four-tile pulsing mark, both from a phase running from 0
 * to 1. Each widget owns one looping animation that writes its phase field and asks for a repaint,
 * so painting only reads state and never advances it. Show and hide events start and stop that
 * loop, and a spinner given a progress value stops it too. The tile mark also keeps its brightness
 * as a flag, refreshed when the theme announces a change and again when the widget is shown.
 */
#include "lumen/loading.hpp"

#include "lumen/animation.hpp"
#include "lumen/lumen.hpp"

#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lumen {

namespace {

constexpr int kSpinnerTurnMs = 1000;
constexpr int kMarkCycleMs = 1600;
constexpr qreal kMargin = 16;
constexpr qreal kMaxArtboard = 300;
constexpr qreal kMarkShare = 0.24;  // of the artboard's side
constexpr qreal kRestOpacity = 0.25;

// Returns the loop stopped; runWhileShown starts it. `phase` must point into `owner` or outlive
// it, since the handler keeps writing through it. As the owner is both the animation's parent and
// the connection's context, the handler goes with it. The widgets call this from their initializer
// lists before phase_ has its initial 0, which works because only the address is taken here.
QVariantAnimation* makeLoop(QWidget* owner, int durationMs, qreal* phase) {
    auto* loop = new QVariantAnimation(owner);
    loop->setStartValue(0.0);
    loop->setEndValue(1.0);
    loop->setDuration(durationMs);
    loop->setLoopCount(-1);
    QObject::connect(loop, &QVariantAnimation::valueChanged, owner, [owner, phase](const QVariant& value) {
        *phase = value.toReal();
        owner->update();
    });
    return loop;
}

// The state checks make repeated calls harmless: a running loop is not started over. Stopping
// leaves the phase at its last value, which becomes the still frame, and a later start begins
// again from 0.
void runWhileShown(QVariantAnimation* loop, const QWidget* owner) {
    const bool run = owner->isVisible() && animationsEnabled();
    if (run && loop->state() != QAbstractAnimation::Running) loop->start();
    if (!run && loop->state() != QAbstractAnimation::Stopped) loop->stop();
}

}  // namespace

void paintSpinner(QPainter& painter, const QRectF& rect, qreal stroke, const QColor& color,
                  std::optional<qreal> progress, qreal phase) {
    const qreal side = std::min(rect.width(), rect.height());
    // A ring no wider than its stroke would leave nothing after the inset below.
    if (side <= stroke) return;
    // The pen straddles the path, so the square is inset by half the stroke to keep the outer edge
    // inside `rect`: side 16 with stroke 2 gives a path 14 across, painted out to 16.
    const QRectF ring = QRectF(rect.center() - QPointF(side / 2, side / 2), QSizeF(side, side))
                            .adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, stroke, Qt::SolidLine, Qt::FlatCap));
    painter.setBrush(Qt::NoBrush);
    // Qt's angles are sixteenths of a degree, counter-clockwise from three o'clock.
    if (progress) {
        // A quarter done gives 0.25 * 360 * 16 = 1440, drawn as -1440 because negative spans run
        // clockwise. A progress that rounds to 0 draws nothing.
        const int span = qRound(std::clamp(*progress, 0.0, 1.0) * 360 * 16);
        if (span > 0) painter.drawArc(ring, 90 * 16, -span);
    } else {
        // The arc breathes between a quarter and three quarters of a turn while it spins.
        const qreal length = 180 + 90 * std::sin(phase * 2 * std::numbers::pi);
        // Phase 0 gives half a turn from the top, 0.25 gives 270 degrees from three o'clock, and
        // 0.75 gives 90 degrees from nine o'clock. Phase 1 matches phase 0, so the loop has no
        // visible jump.
        const qreal start = 90 - phase * 360;
        painter.drawArc(ring, qRound(start * 16), qRound(-length * 16));
    }
    painter.restore();
}

LumenSpinner::LumenSpinner(int side, QWidget* parent)
    : QWidget(parent), side_(side), turn_(makeLoop(this, kSpinnerTurnMs, &phase_)) {
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
}

void LumenSpinner::setColorRole(ColorRole role) {
    colorRole_ = std::move(role);
    update();
}

void LumenSpinner::setProgress(std::optional<qreal> progress) {
    // Stored before syncAnimation, which reads it to choose between a still ring and the loop.
    // Passing no value sets the ring spinning again if the widget is shown.
    progress_ = progress ? std::optional(std::clamp(*progress, 0.0, 1.0)) : std::nullopt;
    syncAnimation();
    update();
}

void LumenSpinner::setStroke(qreal stroke) {
    stroke_ = stroke;
    update();
}

// The role is kept as a function and run against the current theme at each call, so a custom
// colour follows a theme change without being set again. An empty role falls back to the primary
// text colour.
QColor LumenSpinner::color() const {
    const LumenColors& colors = Lumen::colors(this);
    return colorRole_ ? colorRole_(colors) : colors.text.primary;
}

void LumenSpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintSpinner(painter, rect(), stroke_, color(), progress_, phase_);
}

void LumenSpinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    syncAnimation();
}

void LumenSpinner::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    syncAnimation();
}

void LumenSpinner::syncAnimation() {
    // A measured ring does not depend on the phase, so its loop stays stopped even when the widget
    // is shown again.
    if (progress_) {
        turn_->stop();
        return;
    }
    runWhileShown(turn_, this);
}

LoadingIndicator::LoadingIndicator(QWidget* parent)
    : QWidget(parent), cycle_(makeLoop(this, kMarkCycleMs, &phase_)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    syncBrightness();
    // The signal also comes when some widget's override changes, so each indicator works out its
    // own brightness again instead of taking a value from the signal.
    connect(&Theme::instance(), &Theme::changed, this, [this] { syncBrightness(); });
}

// At the hinted 332 by 332 the margins leave 300, which is also the cap; at the minimum of 64 they
// leave 32. A widget with no room inside its margins gets an empty rectangle, which passes through
// markRect and makes paintEvent draw nothing.
QRectF LoadingIndicator::artboard() const {
    const QRectF box = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
    if (box.isEmpty()) return {};
    const qreal side = std::min({box.width(), box.height(), kMaxArtboard});
    return QRectF(box.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
}

QRectF LoadingIndicator::markRect() const {
    const QRectF board = artboard();
    const qreal side = board.width() * kMarkShare;
    return QRectF(board.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
}

void LoadingIndicator::paintEvent(QPaintEvent*) {
    const QRectF mark = markRect();
    if (mark.isEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = Lumen::colors(dark_ ? Brightness::dark : Brightness::light).primary.base;
    // Four tiles, lit in turn clockwise from the top left; each fades back
    // over the next three quarters of the cycle.
    const qreal gap = mark.width() * 0.16;
    // Two tiles and one gap fill the side exactly: a mark of 72 has a gap of 11.52 and tiles of
    // 30.24.
    const qreal tile = (mark.width() - gap) / 2;
    const CornerRadii corners = CornerRadii::all(tile * 0.28);
    const QPointF origins[4] = {mark.topLeft(), mark.topLeft() + QPointF(tile + gap, 0),
                                mark.topLeft() + QPointF(tile + gap, tile + gap),
                                mark.topLeft() + QPointF(0, tile + gap)};
    for (int i = 0; i < 4; ++i) {
        // Adding 1 keeps the argument of fmod from going negative, as fmod keeps the sign. At
        // phase 0.25 the tiles are 0.25, 0, 0.75 and 0.5 past their lighting, so their opacities
        // are 0.75, 1, 0.25 and 0.5.
        const qreal since = std::fmod(phase_ - i * 0.25 + 1.0, 1.0);  // 0 when this tile lights up
        const qreal glow = std::max<qreal>(0, 1 - since / 0.75);
        QColor fill = color;
        fill.setAlphaF(float(kRestOpacity + (1 - kRestOpacity) * glow));
        painter.fillPath(corners.path(QRectF(origins[i], QSizeF(tile, tile))), fill);
    }
}

void LoadingIndicator::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Brightness depends on the widget's ancestors, and moving it under another parent sends no
    // theme signal, so it is checked again here before the first paint.
    syncBrightness();
    syncAnimation();
}

void LoadingIndicator::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    syncAnimation();
}

void LoadingIndicator::syncBrightness() {
    const bool dark = Lumen::brightness(this) == Brightness::dark;
    if (dark == dark_) return;
    dark_ = dark;
    update();
}

void LoadingIndicator::syncAnimation() { runWhileShown(cycle_, this); }

}  // namespace lumen
