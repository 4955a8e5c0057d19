/*
 * A timeline runs a progress value from 0 to 1, and a graphics effect on the content turns each
 * value into scale and opacity. The timeline reaches the effect through the content widget at each
 * tick, so the effect can be removed and made again between the entrance and the exit. Closing
 * turns the same timeline round, so a popup closed halfway in shrinks from where it stands.
 */
#include "lumen/components/popup_entrance.hpp"

#include "lumen/animation.hpp"
#include "plinth/menu_align.hpp"
#include "plinth/overlay_host.hpp"
#include "plinth/popup_menu.hpp"

#include <QGraphicsEffect>
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

namespace lumen {

namespace {

constexpr int kEntranceMs = 200;
constexpr qreal kStartScale = 0.8;

// Draws the panel scaled about its opening point and faded, by `progress` (0 to 1).
class EntranceEffect : public QGraphicsEffect {
public:
    EntranceEffect(QWidget* content, plinth::MenuAlign align) : QGraphicsEffect(content), content_(content), align_(align) {}
    void setProgress(qreal progress) {
        progress_ = progress;
        update();
    }

protected:
    void draw(QPainter* painter) override {
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset);
        const QPointF origin = content_ ? plinth::menuPoint(align_, QSizeF(content_->size())) : QPointF();
        // Progress 0 gives 0.8, 0.5 gives 0.9 and 1 gives full size.
        const qreal scale = kStartScale + (1 - kStartScale) * progress_;
        painter->save();
        painter->setOpacity(painter->opacity() * progress_);
        QTransform t;
        // The origin is moved to zero, scaled about and moved back, so that point stays still
        // while the rest grows away from it.
        t.translate(origin.x(), origin.y());
        t.scale(scale, scale);
        t.translate(-origin.x(), -origin.y());
        painter->setWorldTransform(t, true);
        painter->drawPixmap(offset, pixmap);
        painter->restore();
    }

private:
    QPointer<QWidget> content_;
    plinth::MenuAlign align_;
    qreal progress_ = 0;
};

}  // namespace

void playPopupEntrance(QWidget* content, plinth::PopupMenu* popup) {
    if (!content || !popup || !animationsEnabled()) return;
    const plinth::MenuAlign align = popup->align();
    auto* timeline = new QVariantAnimation(content);
    timeline->setDuration(kEntranceMs);
    timeline->setEasingCurve(QEasingCurve::OutCubic);
    timeline->setStartValue(0.0);
    timeline->setEndValue(1.0);
    // The effect draws through a picture of the panel: it is there only while the timeline runs.
    const auto effect = [content, align]() -> EntranceEffect* {
        // Once the entrance has finished there is no effect on the content, so the exit gets a new
        // one here.
        if (auto* e = dynamic_cast<EntranceEffect*>(content->graphicsEffect())) return e;
        auto* e = new EntranceEffect(content, align);
        content->setGraphicsEffect(e);
        return e;
    };
    QObject::connect(timeline, &QVariantAnimation::valueChanged, content,
                     [effect](const QVariant& v) { effect()->setProgress(v.toReal()); });
    QObject::connect(timeline, &QAbstractAnimation::finished, content, [content, timeline] {
        // A finished exit keeps its effect at progress 0; removing it would show the panel at full
        // size again.
        if (timeline->direction() == QAbstractAnimation::Forward) content->setGraphicsEffect(nullptr);
    });
    QObject::connect(popup, &plinth::PopupMenu::closing, timeline, [timeline, effect] {
        // A new effect starts at progress 0 and would hide the panel until the next tick, so it
        // first takes the timeline's current value.
        effect()->setProgress(timeline->currentValue().toReal());
        timeline->setDirection(QAbstractAnimation::Backward);
        // A stopped timeline started backwards begins at its end, 1; a running one just turns
        // round.
        if (timeline->state() != QAbstractAnimation::Running) timeline->start();
    });
    effect()->setProgress(0);
    timeline->start();
}

}  // namespace lumen
