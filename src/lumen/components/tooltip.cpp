#include "lumen/components/tooltip.hpp"

#include "lumen/lumen.hpp"
#include "plinth/tooltip.hpp"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace lumen {

namespace {

constexpr qreal kPadding = 8;
constexpr qreal kRadius = 4;
constexpr int kGap = 8;
constexpr int kMargin = 8;
constexpr int kTextFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;

int ceilInt(qreal v) { return int(std::ceil(v - 1e-6)); }

}  // namespace

LumenTooltipNote::LumenTooltipNote(QString message, QWidget* parent) : QWidget(parent), message_(std::move(message)) {
    setAttribute(Qt::WA_TranslucentBackground);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QSize LumenTooltipNote::sizeHint() const {
    const QFontMetricsF m(Lumen::text(this).textSmall.font);
    // One line unless the message has line breaks of its own; within a
    // maximum width, as wide as its longest wrapped line.
    const qreal room = std::max<qreal>(1, std::min<qreal>(1e6, maximumWidth()) - 2 * kPadding);
    const QRectF text = m.boundingRect(QRectF(0, 0, room, 1e6), kTextFlags, message_);
    return {ceilInt(text.width() + 2 * kPadding), ceilInt(std::max(text.height(), m.height()) + 2 * kPadding)};
}

int LumenTooltipNote::heightForWidth(int width) const {
    const QFontMetricsF m(Lumen::text(this).textSmall.font);
    const qreal inner = std::max<qreal>(1, width - 2 * kPadding);
    const QRectF text = m.boundingRect(QRectF(0, 0, inner, 1e6), kTextFlags, message_);
    return ceilInt(std::max(text.height(), m.height()) + 2 * kPadding);
}

void LumenTooltipNote::paintEvent(QPaintEvent*) {
    const LumenColors& c = Lumen::colors(this);
    const TextStyle style = Lumen::text(this).textSmall;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath outline = CornerRadii::all(kRadius).path(box);
    p.fillPath(outline, c.surface);
    p.setPen(QPen(c.border.base, 1));
    p.drawPath(outline);
    p.setFont(style.font);
    p.setPen(style.color);
    p.drawText(QRectF(rect()).adjusted(kPadding, kPadding, -kPadding, -kPadding), kTextFlags, message_);
}

LumenTooltip::LumenTooltip(QString message, QWidget* control, plinth::MenuAlign, WidgetSize)
    : QObject(control), message_(std::move(message)), tooltip_(new plinth::Tooltip(control)) {
    tooltip_->setGap(kGap);
    tooltip_->setMargin(kMargin);
    tooltip_->setDelay(platform::Millis{500});
    tooltip_->setContent([self = QPointer<LumenTooltip>(this)]() -> QWidget* {
        if (!self) return nullptr;
        return new LumenTooltipNote(self->message_);
    });
}

LumenTooltip::~LumenTooltip() { delete tooltip_.data(); }

LumenTooltipNote* LumenTooltip::note() const {
    return tooltip_ ? dynamic_cast<LumenTooltipNote*>(tooltip_->view()) : nullptr;
}

}  // namespace lumen
