/*
 * Lays out and paints the small content nodes: glyph, alert mark, tinted picture, image, divider
 * and the two progress indicators. The constructors replace unusable numbers, performLayout picks
 * a size from the constraints, and performPaint draws within the size it finds, so layout has to
 * come first. The picture nodes share pinned and sizeKeepingProportions for their size. The
 * endless indicators keep no animation state of their own: each paint derives the shapes from the
 * time read off a shared motion.
 */
#include "keystone/preview/kinds/content_nodes.hpp"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace keystone::preview {
namespace {

// NaN, infinite and negative numbers take the fallback; 0 is valid and passes through.
double sanitised(double value, double fallback) { return std::isfinite(value) && value >= 0 ? value : fallback; }

// Tight on a side that has a length: an infinite one takes the largest
// extent allowed, or stays free where there is none.
BoxConstraints pinned(const BoxConstraints& constraints, std::optional<double> width, std::optional<double> height) {
    BoxConstraints inner = constraints;
    const auto pin = [](std::optional<double> length, double& min, double& max) {
        // NaN has to leave here, since clamping it would spread it into the constraints. It counts
        // as no length.
        if (!length || std::isnan(*length)) return;
        if (std::isinf(*length)) {
            if (max < kUnbounded) min = max;
            return;
        }
        // The constraints win over the wish: within 0 to 300, a length of 120 gives exactly 120,
        // one of 500 gives 300, and -5 gives 0.
        min = max = std::clamp(std::max(*length, 0.0), min, max);
    };
    pin(width, inner.minWidth, inner.maxWidth);
    pin(height, inner.minHeight, inner.maxHeight);
    return inner;
}

// The ease-in-out used by the endless indicators.
double ease(double t) { return cubicEase(0.4, 0.0, 0.2, 1.0, std::clamp(t, 0.0, 1.0)); }

Qt::PenCapStyle penCap(StrokeCap cap) {
    switch (cap) {
    case StrokeCap::butt: return Qt::FlatCap;
    case StrokeCap::round: return Qt::RoundCap;
    case StrokeCap::square: return Qt::SquareCap;
    }
    return Qt::FlatCap;
}

// Without a motion the time stands at 0: the ring then shows its initial 10 degree arc, and the
// bar shows no segment.
double elapsedMs(const std::shared_ptr<const EndlessMotion>& motion) {
    return motion ? double(motion->elapsed().count()) : 0.0;
}

}  // namespace

// Shrinks to the maxima first and then grows to the minima, adjusting the other side each time. A
// picture of 400 by 200 within 100 by 100 becomes 100 by 50.
QSizeF sizeKeepingProportions(const BoxConstraints& c, QSizeF natural) {
    // An empty natural size would divide by zero in the ratio, and tight constraints leave no
    // choice, so both take the smallest size.
    if (c.isTight() || natural.isEmpty() || !std::isfinite(natural.width()) || !std::isfinite(natural.height()))
        return c.constrain(c.smallest());
    const double ratio = natural.width() / natural.height();
    double width = natural.width(), height = natural.height();
    if (width > c.maxWidth) {
        width = c.maxWidth;
        height = width / ratio;
    }
    if (height > c.maxHeight) {
        height = c.maxHeight;
        width = height * ratio;
    }
    if (width < c.minWidth) {
        width = c.minWidth;
        height = width / ratio;
    }
    if (height < c.minHeight) {
        height = c.minHeight;
        width = height * ratio;
    }
    // When both limits cannot be met in proportion, the constraints win: with a minimum height of
    // 80, the 100 by 50 above grows to 160 by 80 and is cut to 100 by 80.
    return c.constrain({width, height});
}

// The glyph.

GlyphNode::GlyphNode(char32_t codePoint, QString fontFamily, double size, QColor color)
    : codePoint_(codePoint), family_(std::move(fontFamily)), size_(sanitised(size, kDefaultSize)), color_(color) {}

// Asks for a square of the glyph's size. Constraints may alter the box but not the font size, so
// the glyph is centred in whatever box results.
QSizeF GlyphNode::performLayout(const BoxConstraints& constraints) { return constraints.constrain({size_, size_}); }

void GlyphNode::performPaint(QPainter& painter) const {
    if (size_ <= 0) return;
    QFont font(family_);
    // Qt takes whole pixel sizes above zero, so a size of 0.3, which rounds to 0, is raised to 1.
    font.setPixelSize(std::max(1, int(std::lround(size_))));
    painter.save();
    painter.setFont(font);
    painter.setPen(color_);
    // Going through UCS-4 lets a code point above U+FFFF become the surrogate pair it needs in a
    // QString.
    painter.drawText(QRectF(QPointF(), size()), Qt::AlignCenter, QString::fromUcs4(&codePoint_, 1));
    painter.restore();
}

// The alert mark.

AlertMarkNode::AlertMarkNode(std::optional<double> size, QColor color) : size_(size), color_(color) {}

QSizeF AlertMarkNode::performLayout(const BoxConstraints& constraints) {
    const double side = sanitised(size_.value_or(GlyphNode::kDefaultSize), GlyphNode::kDefaultSize);
    return constraints.constrain({side, side});
}

void AlertMarkNode::performPaint(QPainter& painter) const {
    // The mark stays round in an oblong box: it takes the shorter side and is centred on the
    // longer one.
    const double side = std::min(size().width(), size().height());
    if (side <= 0) return;
    const QRectF square(QPointF((size().width() - side) / 2, (size().height() - side) / 2), QSizeF(side, side));
    // All parts scale with the side. At 24 the stroke is 2, the circle is inset by 2.4, the bar
    // runs from 6.72 to 13.92 and the dot sits at 16.8 with radius 1.4.
    const double stroke = side / 12;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color_, stroke));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(square.adjusted(side * 0.1, side * 0.1, -side * 0.1, -side * 0.1));
    painter.setPen(Qt::NoPen);
    painter.setBrush(color_);
    const double x = square.center().x();
    painter.drawRect(QRectF(x - stroke / 2, square.top() + side * 0.28, stroke, side * 0.3));
    painter.drawEllipse(QPointF(x, square.top() + side * 0.7), stroke * 0.7, stroke * 0.7);
    painter.restore();
}

// The tinted picture.

TintedPictureNode::TintedPictureNode(QImage picture, std::optional<double> width, std::optional<double> height,
                                     QColor tint)
    : width_(width), height_(height), tint_(tint) {
    if (picture.isNull()) return;
    // Every painted pixel takes the tint; the picture's own colours only keep
    // their coverage.
    picture_ = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&picture_);
    // SourceIn keeps the tint multiplied by the alpha already there, which is why the picture is
    // first given an alpha format. A half covered pixel ends up as half transparent tint.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // The painter works in device independent units, so a picture of 48 pixels at ratio 2 is
    // covered by a rectangle of 24.
    painter.fillRect(QRectF(QPointF(), picture_.deviceIndependentSize()), tint_);
}

QSizeF TintedPictureNode::performLayout(const BoxConstraints& constraints) {
    const BoxConstraints inner = pinned(constraints, width_, height_);
    // Without a picture the requested lengths still hold, as they are already pinned into these
    // constraints.
    if (picture_.isNull()) return inner.smallest();
    return sizeKeepingProportions(inner, picture_.deviceIndependentSize());
}

QRectF TintedPictureNode::pictureRect() const {
    if (picture_.isNull()) return {};
    const QSizeF natural = picture_.deviceIndependentSize();
    if (natural.isEmpty()) return {};
    // The smaller factor makes the whole picture fit. In a box of 100 by 50, a 40 by 40 picture is
    // scaled by 1.25 to 50 by 50 and starts at x 25.
    const double scale = std::min(size().width() / natural.width(), size().height() / natural.height());
    const QSizeF shown = natural * scale;
    return QRectF(QPointF((size().width() - shown.width()) / 2, (size().height() - shown.height()) / 2), shown);
}

void TintedPictureNode::performPaint(QPainter& painter) const {
    // Empty for a missing picture as well as for a box without area, so both are covered here.
    const QRectF target = pictureRect();
    if (target.isEmpty()) return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture_);
    painter.restore();
}

// The image.

namespace {
BoxDecoration filledWith(const ImageFill& fill) {
    BoxDecoration decoration;
    decoration.fill = fill;
    return decoration;
}
}  // namespace

// The base is initialised first and copies `fill` into the decoration; only then is it moved into
// fill_. The kept copy supplies the natural size during layout, while the child does the painting.
ImageNode::ImageNode(ImageFill fill, std::optional<double> width, std::optional<double> height)
    : SingleChildNode(std::make_unique<DecoratedBoxNode>(filledWith(fill), QMarginsF(), false)),
      fill_(std::move(fill)),
      width_(width),
      height_(height) {}

QSizeF ImageNode::performLayout(const BoxConstraints& constraints) {
    const BoxConstraints inner = pinned(constraints, width_, height_);
    const QSizeF size = fill_.image.isNull() ? inner.smallest()
                                             : sizeKeepingProportions(inner, fill_.image.deviceIndependentSize());
    // The child gets exactly the chosen size, so the decoration covers the node completely.
    layoutChild(BoxConstraints::tight(size));
    return size;
}

// The divider.

DividerNode::DividerNode(bool vertical, double thickness, QColor color)
    : vertical_(vertical), thickness_(std::isfinite(thickness) ? std::max(thickness, 0.0) : 1.0), color_(color) {}

// Spans the full length where there is a bound and falls back to the minimum where there is none.
// The thickness does not affect the size; the line is centred in the extent reserved for it.
QSizeF DividerNode::performLayout(const BoxConstraints& c) {
    if (vertical_) return {c.constrainWidth(kExtent), c.hasBoundedHeight() ? c.maxHeight : c.minHeight};
    return {c.hasBoundedWidth() ? c.maxWidth : c.minWidth, c.constrainHeight(kExtent)};
}

void DividerNode::performPaint(QPainter& painter) const {
    const QSizeF box = size();
    painter.save();
    if (thickness_ <= 0) {
        // A hairline: one device pixel.
        painter.setPen(QPen(color_, 0));
        if (vertical_) painter.drawLine(QPointF(box.width() / 2, 0), QPointF(box.width() / 2, box.height()));
        else painter.drawLine(QPointF(0, box.height() / 2), QPointF(box.width(), box.height() / 2));
    } else if (vertical_) {
        // Centred across the box: a thickness of 4 in a width of 16 starts at 6. A line thicker
        // than the box sticks out equally on both sides.
        painter.fillRect(QRectF((box.width() - thickness_) / 2, 0, thickness_, box.height()), color_);
    } else {
        painter.fillRect(QRectF(0, (box.height() - thickness_) / 2, box.width(), thickness_), color_);
    }
    painter.restore();
}

// The ring.

CircularProgressNode::CircularProgressNode(ProgressLook look, std::shared_ptr<const EndlessMotion> motion)
    : look_(std::move(look)), motion_(std::move(motion)) {
    look_.strokeWidth = sanitised(look_.strokeWidth, 4);
    // A value that is not finite becomes 0 and is not cleared, because an empty value would turn
    // the ring into the endless one.
    if (look_.value) look_.value = std::isfinite(*look_.value) ? std::clamp(*look_.value, 0.0, 1.0) : 0.0;
}

QSizeF CircularProgressNode::performLayout(const BoxConstraints& constraints) {
    return constraints.constrain({kMinSize, kMinSize});
}

// Gives the start and the span in degrees, clockwise from twelve o'clock. A set value begins at
// the top, so 0.25 gives 0 and 90.
std::pair<double, double> CircularProgressNode::arc() const {
    if (look_.value) return {0, 360 * *look_.value};
    // The arc grows over the first half of a cycle and shrinks from its tail
    // over the second, while the whole turns.
    const double t = elapsedMs(motion_);
    const double cycle = std::fmod(t, kCycleMs) / kCycleMs;
    const double turns = std::floor(t / kCycleMs);
    // ease clamps its input, so grow is finished at half the cycle and shrink stays at 0 until
    // then. The span thus goes from 10 up to 270 degrees and back to 10.
    const double grow = ease(cycle * 2);
    const double shrink = ease(cycle * 2 - 1);
    const double head = 10 + 260 * grow;
    const double tail = 260 * shrink;
    // Three movements add up: 270 degrees per finished cycle, a steady 90 per cycle, and the
    // advancing tail. Halfway through the first cycle the arc starts at 45 and spans 270.
    const double start = std::fmod(turns * 270 + t / kCycleMs * 90 + tail, 360);
    return {start, head - tail};
}

void CircularProgressNode::performPaint(QPainter& painter) const {
    const double side = std::min(size().width(), size().height());
    // A pen straddles its outline, so the ring is inset by half the stroke to stay within the box:
    // side 40 and stroke 4 give a ring of 36. The cap at half the side keeps the inset from using
    // up the ring.
    const double stroke = std::min(look_.strokeWidth, side / 2);
    const QRectF ring = QRectF((size().width() - side) / 2, (size().height() - side) / 2, side, side)
                            .adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    if (ring.isEmpty()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // The track goes first so that the arc is drawn over it.
    if (look_.trackColor) {
        painter.setPen(QPen(*look_.trackColor, stroke));
        painter.drawEllipse(ring);
    }
    const auto [start, span] = arc();
    if (span > 0) {
        // A quarter arc starts at 90 * 16 = 1440, which is the top, and spans -1440; the minus
        // sign makes it run clockwise.
        painter.setPen(QPen(look_.color, stroke, Qt::SolidLine, penCap(look_.cap)));
        // Qt counts sixteenths of a degree, anticlockwise from three o'clock.
        painter.drawArc(ring, int(std::lround((90 - start) * 16)), int(std::lround(-span * 16)));
    }
    painter.restore();
}

// The bar.

LinearProgressNode::LinearProgressNode(ProgressLook look, std::shared_ptr<const EndlessMotion> motion)
    : look_(std::move(look)), motion_(std::move(motion)) {
    look_.strokeWidth = sanitised(look_.strokeWidth, kDefaultHeight);
    // As with the ring, a value that is not finite shows an empty bar and does not switch to the
    // endless motion.
    if (look_.value) look_.value = std::isfinite(*look_.value) ? std::clamp(*look_.value, 0.0, 1.0) : 0.0;
}

QSizeF LinearProgressNode::performLayout(const BoxConstraints& c) {
    // Takes the whole width where it is bounded; otherwise the natural width, or the minimum if
    // that is larger.
    const double width = c.hasBoundedWidth() ? c.maxWidth : std::max(c.minWidth, kNaturalWidth);
    return {width, c.constrainHeight(std::max(c.minHeight, look_.strokeWidth))};
}

// Pairs of start and end as fractions of the bar's width, so painting only has to scale them.
std::vector<std::pair<double, double>> LinearProgressNode::segments() const {
    if (look_.value) return {{0, *look_.value}};
    const double p = std::fmod(elapsedMs(motion_), kCycleMs) / kCycleMs;
    std::vector<std::pair<double, double>> result;
    const auto add = [&](double tail, double head) {
        tail = std::clamp(tail, 0.0, 1.0);
        head = std::clamp(head, 0.0, 1.0);
        // Segments without length are dropped, which covers those that have not entered yet and
        // those that have already left.
        if (head > tail) result.emplace_back(tail, head);
    };
    // Two segments run across, the second starting as the first leaves.
    add(ease((p - 0.2) / 0.55) * 1.0, ease(p / 0.55) * 1.0);
    // The head sets off at 0.45 of the cycle and arrives at 0.9, while the tail follows from 0.6
    // to 1. The first segment's tail arrives at 0.75, so for a while both are visible.
    add(ease((p - 0.6) / 0.4), ease((p - 0.45) / 0.45));
    return result;
}

void LinearProgressNode::performPaint(QPainter& painter) const {
    const QRectF bar(QPointF(), size());
    if (bar.isEmpty()) return;
    const double radius = look_.cap == StrokeCap::round ? bar.height() / 2 : 0;
    // The horizontal radius is held to half the width: in a bar 8 high, a segment 4 wide gets
    // radii of 2 and 4.
    const auto shape = [radius](const QRectF& rect) {
        QPainterPath path;
        path.addRoundedRect(rect, std::min(radius, rect.width() / 2), radius);
        return path;
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Clipping to the bar's outline keeps segments inside its rounded ends, and intersecting
    // respects a clip the painter already has.
    painter.setClipPath(shape(bar), Qt::IntersectClip);
    if (look_.trackColor) painter.fillPath(shape(bar), *look_.trackColor);
    for (const auto& [from, to] : segments())
        painter.fillPath(shape(QRectF(from * bar.width(), 0, (to - from) * bar.width(), bar.height())), look_.color);
    painter.restore();
}

}  // namespace keystone::preview
