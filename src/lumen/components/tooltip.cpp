#include "lumen/components/tooltip.hpp"

#include "lumen/components/whole_pixels.hpp"
#include "lumen/lumen.hpp"
#include "plinth/tooltip.hpp"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace lumen {

namespace {

constexpr int kAnchorGap = 8;
constexpr int kMargin = 8;
constexpr int kTextFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;

}  // namespace

LumenTooltipNote::LumenTooltipNote(QString message, WidgetSize size, QWidget* parent)
    : QWidget(parent), message_(std::move(message)), size_(size) {
    setAttribute(Qt::WA_TranslucentBackground);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QSize LumenTooltipNote::sizeHint() const {
    const QFontMetricsF m(textStyle(size_, this).font);
    const QMarginsF pad = padding(size_);
    const qreal across = pad.left() + pad.right(), down = pad.top() + pad.bottom();
    // One line unless the message has line breaks of its own; within a
    // maximum width, as wide as its longest wrapped line.
    const qreal room = std::max<qreal>(1, std::min<qreal>(1e6, maximumWidth()) - across);
    const QRectF text = m.boundingRect(QRectF(0, 0, room, 1e6), kTextFlags, message_);
    return {ceilInt(text.width() + across), ceilInt(std::max(text.height(), m.height()) + down)};
}

int LumenTooltipNote::heightForWidth(int width) const {
    const QFontMetricsF m(textStyle(size_, this).font);
    const QMarginsF pad = padding(size_);
    const qreal inner = std::max<qreal>(1, width - pad.left() - pad.right());
    const QRectF text = m.boundingRect(QRectF(0, 0, inner, 1e6), kTextFlags, message_);
    return ceilInt(std::max(text.height(), m.height()) + pad.top() + pad.bottom());
}

void LumenTooltipNote::paintEvent(QPaintEvent*) {
    const LumenColors& c = Lumen::colors(this);
    const TextStyle style = textStyle(size_, this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath outline = radius(size_).path(box);
    p.fillPath(outline, c.surface);
    p.setPen(QPen(c.border.base, 1));
    p.drawPath(outline);
    p.setFont(style.font);
    p.setPen(style.color);
    p.drawText(QRectF(rect()).marginsRemoved(padding(size_)), kTextFlags, message_);
}

LumenTooltip::LumenTooltip(QString message, QWidget* control, plinth::MenuAlign align, WidgetSize size)
    : QObject(control), message_(std::move(message)), size_(size), tooltip_(new plinth::Tooltip(control)) {
    tooltip_->setGap(kAnchorGap);
    tooltip_->setMargin(kMargin);
    tooltip_->setAlign(align);
    tooltip_->setDelay(platform::Millis{500});
    tooltip_->setContent([self = QPointer<LumenTooltip>(this)]() -> QWidget* {
        if (!self) return nullptr;
        return new LumenTooltipNote(self->message_, self->size_);
    });
}

LumenTooltip::~LumenTooltip() { delete tooltip_.data(); }

LumenTooltipNote* LumenTooltip::note() const {
    return tooltip_ ? dynamic_cast<LumenTooltipNote*>(tooltip_->view()) : nullptr;
}

}  // namespace lumen
