#include "atrium/fields/eye_dropper.hpp"

#include "lumen/icons.hpp"
#include "lumen/lumen.hpp"
#include "plinth/overlay_host.hpp"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace atrium {

// The magnifier: a 90-wide circle of the samples, 60 left of and 100 above
// the pointer, taking no pointer input.
class EyeDropMagnifier : public QWidget {
public:
    explicit EyeDropMagnifier(EyeDrop* drop) : drop_(drop) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        resize(90, 90);
    }
    void follow(QPoint inWindow) {
        move(inWindow.x() - 105, inWindow.y() - 145);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath circle;
        circle.addEllipse(QRectF(0.5, 0.5, 89, 89));
        const QColor outline = lumen::Lumen::colors(this).border.strong;
        painter.save();
        painter.setClipPath(circle);
        const auto& samples = drop_->samples();
        for (int i = 0; i < EyeDrop::kGrid * EyeDrop::kGrid; ++i)
            painter.fillRect(QRectF(10.0 * (i % 9), 10.0 * (i / 9), 10, 10), QColor::fromRgba(samples[i]));
        painter.setPen(QPen(outline, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(41, 41, 8, 8));
        painter.restore();
        painter.setPen(QPen(outline, 1));
        painter.drawPath(circle);
    }

private:
    EyeDrop* drop_;
};

EyeDrop::EyeDrop(QWidget* content) : QObject(content), content_(content) { setObjectName(QStringLiteral("eyeDrop")); }

EyeDrop::~EyeDrop() {
    if (filtering_) qApp->removeEventFilter(this);
    if (magnifier_) magnifier_->deleteLater();
}

EyeDrop* EyeDrop::install(QWidget* content) {
    if (auto* existing = content->findChild<EyeDrop*>(QString(), Qt::FindDirectChildrenOnly)) return existing;
    return new EyeDrop(content);
}

EyeDrop* EyeDrop::of(QWidget* widget) {
    if (!widget) return nullptr;
    QWidget* window = widget->window();
    return window ? window->findChild<EyeDrop*>(QStringLiteral("eyeDrop")) : nullptr;
}

QWidget* EyeDrop::magnifier() const { return magnifier_; }

std::uint32_t EyeDrop::sampleAt(double x, double y) const {
    if (!std::isfinite(x) || !std::isfinite(y) || x < 0 || y < 0 || x >= image_.width() || y >= image_.height())
        return 0;
    return image_.pixel(int(x), int(y));
}

bool EyeDrop::capture(QWidget* requester, std::function<void(std::uint32_t)> onPick) {
    if (armed()) disarm();
    if (!requester || !content_->isVisible()) return false;
    QImage grabbed = content_->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    if (grabbed.isNull()) {
        qWarning("eye dropper: the content gave no image");
        return false;
    }
    image_ = std::move(grabbed);
    onPick_ = std::move(onPick);
    requester_ = requester;
    requesterGone_ = connect(requester, &QObject::destroyed, this, [this] { disarm(); });
    if (!filtering_) {
        qApp->installEventFilter(this);
        filtering_ = true;
    }
    auto* host = plinth::OverlayHost::of(content_->window());
    magnifier_ = new EyeDropMagnifier(this);
    host->add(magnifier_, plinth::OverlayLayer::Drag);
    magnifier_->setVisible(position_.has_value());
    if (position_) follow(content_->mapToGlobal(*position_));
    return true;
}

void EyeDrop::disarm() {
    onPick_ = {};
    requester_ = nullptr;
    disconnect(requesterGone_);
    if (magnifier_) magnifier_->deleteLater();
    magnifier_ = nullptr;
    if (filtering_) {
        qApp->removeEventFilter(this);
        filtering_ = false;
    }
}

void EyeDrop::follow(QPointF global) {
    const QPointF at = content_->mapFromGlobal(global);
    position_ = at;
    const double dpr = image_.devicePixelRatio();
    // The grid is centred on the pixel under the pointer.
    for (int i = 0; i < kGrid * kGrid; ++i) {
        const int column = i % kGrid - kGrid / 2;
        const int row = i / kGrid - kGrid / 2;
        samples_[i] = sampleAt(std::floor(at.x() * dpr) + column, std::floor(at.y() * dpr) + row);
    }
    if (magnifier_) {
        magnifier_->setVisible(true);
        magnifier_->follow(content_->window()->mapFromGlobal(global.toPoint()));
    }
}

bool EyeDrop::eventFilter(QObject* watched, QEvent* event) {
    if (!armed() || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != content_->window()) return false;
    switch (event->type()) {
    case QEvent::MouseMove:
        follow(static_cast<QMouseEvent*>(event)->globalPosition());
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        follow(static_cast<QMouseEvent*>(event)->globalPosition());
        return true;
    case QEvent::MouseButtonRelease: {
        follow(static_cast<QMouseEvent*>(event)->globalPosition());
        const std::uint32_t picked = samples_[samples_.size() / 2];
        auto pick = onPick_;
        const bool alive = bool(requester_);
        disarm();
        if (alive && pick) pick(picked);
        return true;
    }
    default:
        return false;
    }
}

EyedropperButton::EyedropperButton(std::function<void(std::uint32_t)> onPick, QWidget* parent)
    : plinth::NoFocusButton(parent), onPick_(std::move(onPick)) {
    setOnTap([this] {
        QPointer<EyedropperButton> self(this);
        delay_ = platform::clock().schedule(platform::Millis(50), [self] {
            if (!self) return;
            if (auto* drop = EyeDrop::of(self)) {
                drop->capture(self, [self](std::uint32_t argb) {
                    if (self && self->onPick_) self->onPick_(argb);
                });
            }
        });
    });
}

void EyedropperButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto& colors = lumen::Lumen::colors(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(hovered() ? colors.widget.hover : colors.widget.base);
    painter.drawRoundedRect(QRectF(rect()), 4, 4);
    const QRectF icon(width() / 2.0 - 8, height() / 2.0 - 8, 16, 16);
    lumen::paintIcon(painter, icon, lumen::icons::eyeDropper, colors.text.primary);
}

}  // namespace atrium
