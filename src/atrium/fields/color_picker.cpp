#include "atrium/fields/color_picker.hpp"

#include "lumen/lumen.hpp"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace atrium {
namespace {

const QColor kThumbGrey(0x9E, 0x9E, 0x9E, int(0.7 * 255));

void hairline(QPainter& painter, QPointF centre, double radius, const QColor& color, double width = 0) {
    QPen pen(color);
    pen.setWidthF(width);
    pen.setCosmetic(width == 0);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, radius, radius);
}

}  // namespace

QColor toQColor(std::uint32_t argb) { return QColor::fromRgba(argb); }

void paintCheckerboard(QPainter& painter, const QRectF& rect, int columns, int rows, const QColor& first,
                       const QColor& second) {
    if (columns <= 0 || rows <= 0) return;
    const double w = rect.width() / columns;
    const double h = rect.height() / rows;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j)
            painter.fillRect(QRectF(rect.left() + j * w, rect.top() + i * h, w, h), (i + j) % 2 == 0 ? first : second);
}

void paintSliderThumb(QPainter& painter, QPointF centre) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    hairline(painter, centre, 5.5, Qt::white, 3);
    hairline(painter, centre, 3.5, kThumbGrey);
    hairline(painter, centre, 7.5, kThumbGrey);
    painter.restore();
}

void paintStopThumb(QPainter& painter, QPointF centre, bool selected) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    hairline(painter, centre, 5.5, Qt::white, 3);
    hairline(painter, centre, 3.5, kThumbGrey);
    if (selected) hairline(painter, centre, 7.75, Qt::black, 1.5);
    else hairline(painter, centre, 7.5, kThumbGrey, 1);
    painter.restore();
}

ColorPickerArea::ColorPickerArea(HsvColor color, OnHsv onChanged, QWidget* parent)
    : QWidget(parent), color_(color), onChanged_(std::move(onChanged)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setCursor(Qt::CrossCursor);
}

int ColorPickerArea::heightForWidth(int width) const { return int(std::round(width / 1.84)); }

void ColorPickerArea::setColor(const HsvColor& color) {
    if (color == color_) return;
    color_ = color;
    update();
}

QPointF ColorPickerArea::thumbCentre() const {
    return {width() * color_.saturation, height() * (1 - color_.value)};
}

const QImage& ColorPickerArea::background() {
    const QColor surface = lumen::Lumen::colors(this).surface;
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (background_.size() == pixels && background_.devicePixelRatio() == ratio && backgroundHue_ == color_.hue &&
        backgroundSurface_ == surface)
        return background_;
    background_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    background_.setDevicePixelRatio(ratio);
    backgroundHue_ = color_.hue;
    backgroundSurface_ = surface;
    QPainter painter(&background_);
    painter.fillRect(rect(), surface);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 4, 4);
    painter.setClipPath(clip);
    const QRectF r(rect());
    QLinearGradient down(r.topLeft(), r.bottomLeft());
    down.setColorAt(0, Qt::white);
    down.setColorAt(1, Qt::black);
    painter.fillRect(r, down);
    QLinearGradient across(r.topLeft(), r.topRight());
    across.setColorAt(0, Qt::white);
    across.setColorAt(1, toQColor(HsvColor{1, color_.hue, 1, 1}.toArgb()));
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    painter.fillRect(r, across);
    return background_;
}

void ColorPickerArea::paintEvent(QPaintEvent*) {
    const QImage& under = background();
    QPainter painter(this);
    painter.drawImage(QPointF(), under);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF c = thumbCentre();
    // Away from the rounded corners the widget's own edges clip the thumb
    // just as well, without rasterising the rounded outline at every step.
    const QRectF reach(c - QPointF(12, 12), QSizeF(24, 24));
    const QRectF r(rect());
    const QSizeF corner(4, 4);
    if (reach.intersects(QRectF(r.topLeft(), corner)) || reach.intersects(QRectF(r.topRight() - QPointF(4, 0), corner)) ||
        reach.intersects(QRectF(r.bottomLeft() - QPointF(0, 4), corner)) ||
        reach.intersects(QRectF(r.bottomRight() - QPointF(4, 4), corner))) {
        QPainterPath clip;
        clip.addRoundedRect(r, 4, 4);
        painter.setClipPath(clip);
    }
    // A small soft shadow under the thumb, 1.5 above its centre.
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        painter.setBrush(QColor(0, 0, 0, 28));
        painter.drawEllipse(QPointF(c.x(), c.y() - 1.5 + 0.5 * i), 9.0 - i, 9.0 - i);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    hairline(painter, c, 6, Qt::white, 3);
    hairline(painter, c, 4, kThumbGrey);
    hairline(painter, c, 8, kThumbGrey);
}

void ColorPickerArea::pick(QPointF at) {
    if (width() <= 0 || height() <= 0) return;
    const double x = std::clamp(at.x(), 0.0, double(width()));
    const double y = std::clamp(at.y(), 0.0, double(height()));
    const HsvColor next = color_.withSaturation(x / width()).withValue(1 - y / height());
    if (onChanged_) {
        auto fn = onChanged_;
        fn(next);
    }
}

void ColorPickerArea::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    event->accept();
    pick(event->position());
}

void ColorPickerArea::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(event);
    event->accept();
    pick(event->position());
}

ColorPickerSlider::ColorPickerSlider(Track track, HsvColor color, OnHsv onChanged, QWidget* parent)
    : QWidget(parent), track_(track), color_(color), onChanged_(std::move(onChanged)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(15);
}

void ColorPickerSlider::setColor(const HsvColor& color) {
    if (color == color_) return;
    color_ = color;
    update();
}

QPointF ColorPickerSlider::thumbCentre() const {
    const double travel = width() - 9.0;
    const double at = track_ == Track::hue ? color_.hue / 360.0 : double(color_.toArgb() >> 24) / 255.0;
    return {travel * at + 5.5, 7.5};
}

void ColorPickerSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const double h = 8;
    const QRectF track(0, (height() - h) / 2, w, h);
    painter.save();
    QPainterPath clip;
    clip.addRoundedRect(track, h / 2, h / 2);
    painter.setClipPath(clip);
    const auto& colors = lumen::Lumen::colors(this);
    QLinearGradient gradient(track.topLeft(), track.topRight());
    if (track_ == Track::alpha) {
        const double s = h / 2;
        const int columns = int(std::round(w / s));
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < columns; ++j)
                painter.fillRect(QRectF(j * s, track.top() + i * s, s, s),
                                 (i + j) % 2 == 0 ? colors.widget.disabled : colors.background);
        const QColor c = toQColor(color_.toArgb());
        QColor clear = c;
        clear.setAlpha(0);
        QColor opaque = c;
        opaque.setAlpha(255);
        gradient.setColorAt(0, clear);
        gradient.setColorAt(1, opaque);
    } else {
        for (int i = 0; i <= 6; ++i) gradient.setColorAt(i / 6.0, toQColor(HsvColor{1, 60.0 * i, 1, 1}.toArgb()));
    }
    painter.fillRect(track, gradient);
    painter.restore();
    paintSliderThumb(painter, thumbCentre());
}

void ColorPickerSlider::pick(double x) {
    if (width() <= 0) return;
    const double f = std::clamp(x, 0.0, double(width())) / width();
    const HsvColor next = track_ == Track::hue ? color_.withHue(f * 359) : color_.withAlpha(f);
    if (onChanged_) {
        auto fn = onChanged_;
        fn(next);
    }
}

void ColorPickerSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    event->accept();
    pick(event->position().x());
}

void ColorPickerSlider::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(event);
    event->accept();
    pick(event->position().x());
}

}  // namespace atrium
