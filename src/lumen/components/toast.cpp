#include "lumen/components/toast.hpp"

#include "lumen/animation.hpp"
#include "lumen/loading.hpp"
#include "lumen/lumen.hpp"
#include "plinth/overlay_host.hpp"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace lumen {

namespace {

constexpr qreal kPadX = 16;
constexpr qreal kPadY = 12;
constexpr qreal kRadius = 8;
constexpr int kSpinnerSide = 16;
constexpr qreal kSpinnerGap = 12;
constexpr int kEdge = 12;  // column from the window's edges
constexpr int kToastSpacing = 8;  // between toasts
constexpr int kEntranceMs = 200;
constexpr qreal kEntranceFadeFrom = 50.0 / kEntranceMs;
constexpr qreal kEntranceScaleFrom = 0.8;

QString qText(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// --- LumenToastNote ---

LumenToastNote::LumenToastNote(LumenToastMessage message, QWidget* parent)
    : QWidget(parent), message_(std::move(message)) {
    setObjectName(qText(message_.id));
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    syncSpinner();
}

void LumenToastNote::setMessage(LumenToastMessage message) {
    const bool typeChanged = message.type != message_.type;
    message_ = std::move(message);
    if (typeChanged) syncSpinner();
    updateGeometry();
    update();
}

void LumenToastNote::syncSpinner() {
    const bool wanted = message_.type == ToastType::loading;
    if (wanted && !spinner_) {
        spinner_ = new LumenSpinner(kSpinnerSide, this);
        spinner_->setObjectName(QStringLiteral("toast_loading_indicator"));
        spinner_->setColorRole([](const LumenColors& c) { return c.text.onPrimary; });
        spinner_->setAttribute(Qt::WA_TransparentForMouseEvents);
        spinner_->move(int(kPadX), int(kPadY));
        spinner_->show();
    } else if (!wanted && spinner_) {
        delete spinner_.data();
    }
}

QColor LumenToastNote::fillColor() const {
    const LumenColors& c = Lumen::colors(this);
    switch (message_.type) {
        case ToastType::success: return c.basic.green;
        case ToastType::info: return c.surface;
        case ToastType::warning: return c.basic.yellow;
        case ToastType::error: return c.basic.red;
        case ToastType::loading: return c.primary.base;
    }
    return c.surface;
}

QColor LumenToastNote::textColor() const {
    const LumenColors& c = Lumen::colors(this);
    switch (message_.type) {
        case ToastType::info: return c.text.primary;
        case ToastType::loading: return c.text.onPrimary;
        default: return c.basic.white;
    }
}

QSize LumenToastNote::sizeHint() const {
    const QFontMetricsF m(Lumen::text(this).textSmall.font);
    qreal w = m.horizontalAdvance(qText(message_.message));
    qreal h = m.height();
    if (message_.type == ToastType::loading) {
        w += kSpinnerSide + kSpinnerGap;
        h = std::max<qreal>(h, kSpinnerSide);
    }
    return {int(std::ceil(w + 2 * kPadX - 1e-6)), int(std::ceil(h + 2 * kPadY - 1e-6))};
}

QRectF LumenToastNote::textRect() const {
    QRectF r = QRectF(rect()).adjusted(kPadX, kPadY, -kPadX, -kPadY);
    if (message_.type == ToastType::loading) r.setLeft(r.left() + kSpinnerSide + kSpinnerGap);
    return r;
}

void LumenToastNote::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (spinner_) spinner_->move(int(kPadX), int(std::round((height() - kSpinnerSide) / 2.0)));
    if (entered_) return;
    entered_ = true;
    if (!animationsEnabled()) {
        entrance_ = 1;
        return;
    }
    entranceAnimation_ = new QVariantAnimation(this);
    entranceAnimation_->setStartValue(0.0);
    entranceAnimation_->setEndValue(1.0);
    entranceAnimation_->setDuration(kEntranceMs);
    connect(entranceAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        entrance_ = v.toReal();
        update();
    });
    entranceAnimation_->start(QAbstractAnimation::DeleteWhenStopped);
}

void LumenToastNote::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Grows from 0.8 over the whole entrance; fades in from 50 ms on; both ease in and out.
    const QEasingCurve curve(QEasingCurve::InOutCubic);
    const qreal scale = kEntranceScaleFrom + (1 - kEntranceScaleFrom) * curve.valueForProgress(entrance_);
    const qreal fade = std::clamp((entrance_ - kEntranceFadeFrom) / (1 - kEntranceFadeFrom), 0.0, 1.0);
    p.setOpacity(curve.valueForProgress(fade));
    if (scale != 1) {
        const QPointF c = QRectF(rect()).center();
        p.translate(c);
        p.scale(scale, scale);
        p.translate(-c);
    }
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    p.fillPath(box, fillColor());

    const QFont font = Lumen::text(this).textSmall.font;
    const QString text = qText(message_.message);
    if (text_.text() != text || textFont_ != font) {
        text_.setTextFormat(Qt::PlainText);
        text_.setText(text);
        text_.prepare(QTransform(), font);
        textFont_ = font;
    }
    const QRectF area = textRect();
    p.setFont(font);
    p.setPen(textColor());
    p.drawStaticText(QPointF(area.left(), area.center().y() - text_.size().height() / 2), text_);
}

void LumenToastNote::mousePressEvent(QMouseEvent* event) { event->accept(); }

void LumenToastNote::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) {
        auto fn = onTap_;  // the tap may remove this note
        fn();
    }
}

// --- LumenToast ---

LumenToast::LumenToast(QWidget* content) : QObject(content), content_(content) {
    auto* host = plinth::OverlayHost::of(content);
    column_ = new QWidget;
    column_->setObjectName(QStringLiteral("toast_column"));
    column_->setAttribute(Qt::WA_TranslucentBackground);
    host->add(column_, plinth::OverlayLayer::Toast);
    column_->hide();
    connect(host, &plinth::OverlayHost::resized, this, [this] { relayout(); });
}

LumenToast::~LumenToast() { delete column_.data(); }

std::vector<LumenToastNote*> LumenToast::notes() const {
    std::vector<LumenToastNote*> out;
    for (const auto& n : notes_) {
        if (n) out.push_back(n);
    }
    return out;
}

void LumenToast::setMessages(const std::vector<LumenToastMessage>& messages) {
    if (!column_) return;
    std::vector<QPointer<LumenToastNote>> next;
    next.reserve(messages.size());
    for (const LumenToastMessage& m : messages) {
        auto found = std::find_if(notes_.begin(), notes_.end(), [&](const auto& n) { return n && n->message() == m; });
        if (found != notes_.end()) {
            (*found)->setMessage(m);
            next.push_back(*found);
            *found = nullptr;
            continue;
        }
        auto* note = new LumenToastNote(m, column_);
        note->setOnTap([this, id = m.id] {
            if (onClose_) onClose_(id);
        });
        next.push_back(note);
    }
    // Messages gone from the list leave at once, without animation; deleted
    // later, as one may be running its own tap.
    for (auto& gone : notes_) {
        if (!gone) continue;
        gone->hide();
        gone->deleteLater();
    }
    notes_ = std::move(next);
    relayout();
}

void LumenToast::bind(keystone::Toasts& toasts) {
    setMessages(*toasts.messages());
    subscription_ = toasts.listen([this](const keystone::ToastList& list) { setMessages(*list); });
    setOnClose([&toasts](const std::string& id) { toasts.removeMessage(id); });
}

void LumenToast::relayout() {
    if (!column_) return;
    const std::vector<LumenToastNote*> shown = notes();
    if (shown.empty()) {
        column_->hide();
        return;
    }
    int width = 0;
    int height = 0;
    for (LumenToastNote* note : shown) {
        const QSize s = note->sizeHint();
        width = std::max(width, s.width());
        height += s.height();
    }
    height += kToastSpacing * int(shown.size() - 1);
    QWidget* host = column_->parentWidget();
    const int hostWidth = host ? host->width() : width;
    const int hostHeight = host ? host->height() : height;
    width = std::min(width, std::max(0, hostWidth - 2 * kEdge));
    int y = 0;
    for (LumenToastNote* note : shown) {
        const QSize s = note->sizeHint();
        const int w = std::min(s.width(), width);
        note->setGeometry((width - w) / 2, y, w, s.height());
        note->show();
        y += s.height() + kToastSpacing;
    }
    column_->setGeometry((hostWidth - width) / 2, hostHeight - kEdge - height, width, height);
    column_->show();
}

}  // namespace lumen
