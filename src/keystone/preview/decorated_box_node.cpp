/*
 * Lays out and paints a box with a fill, border and shadows around an optional child. The
 * constructor cleans the numbers once, so layout and painting can use them unchecked, and it keeps
 * a plain box as a bare colour: a null decoration_ means square corners, no border and no shadows.
 * Painting goes from shadows through fill and border to the child, and the fill, the clip, the
 * border's outer edge and the hit test all take their shape from outline(). The fill, border and
 * shadow painters dereference decoration_, so they may be called only when it is set.
 */
#include "keystone/preview/decorated_box_node.hpp"

#include <QConicalGradient>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace keystone::preview {
namespace {

// NaN, infinite, zero and negative values all become 0, so later arithmetic on radii, border
// widths and blurs starts from a finite number.
double usable(double value) { return std::isfinite(value) && value > 0 ? value : 0.0; }

QSizeF corner(double radius) { return {radius, radius}; }

// Blur radius to the standard deviation of the matching Gaussian.
double sigmaForBlur(double blur) { return blur > 0 ? blur * 0.57735 + 0.5 : 0.0; }

// One pass of a box blur of the given radius along rows (or columns) of an 8-bit buffer.
void boxBlurPass(std::vector<float>& data, int width, int height, int radius, bool horizontal) {
    // A radius of 0 averages each sample with nothing else, so the pass would change nothing.
    if (radius <= 0) return;
    const int length = horizontal ? width : height;
    const int lines = horizontal ? height : width;
    std::vector<float> line(static_cast<std::size_t>(length));
    const float scale = 1.0f / float(2 * radius + 1);
    for (int l = 0; l < lines; ++l) {
        // Maps a position along the current line to the row-major buffer, so one loop serves both
        // directions: a row steps by 1, a column by `width`.
        auto at = [&](int i) -> float& {
            return horizontal ? data[std::size_t(l) * std::size_t(width) + std::size_t(i)]
                              : data[std::size_t(i) * std::size_t(width) + std::size_t(l)];
        };
        // Samples beyond the ends count as 0, so coverage fades out at the buffer's edge. The
        // caller has to leave an empty margin wide enough for the blur.
        auto sample = [&](int i) { return i < 0 || i >= length ? 0.0f : at(i); };
        float sum = 0;
        for (int i = -radius; i <= radius; ++i) sum += sample(i);
        for (int i = 0; i < length; ++i) {
            line[std::size_t(i)] = sum * scale;
            sum += sample(i + radius + 1) - sample(i - radius);
        }
        for (int i = 0; i < length; ++i) at(i) = line[std::size_t(i)];
    }
}

// Three box blurs approximate a Gaussian of the given deviation.
void gaussianBlur(std::vector<float>& data, int width, int height, double sigma) {
    if (sigma <= 0) return;
    // A box of width w has variance (w² - 1) / 12 and the variances of three passes add up, so w =
    // sqrt(4σ² + 1). For a deviation of 6 that is about 12.04, which gives a radius of 6 and a
    // window of 13 samples.
    const double ideal = std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0);
    const int radius = std::max(0, int(std::lround((ideal - 1.0) / 2.0)));
    for (int pass = 0; pass < 3; ++pass) {
        boxBlurPass(data, width, height, radius, true);
        boxBlurPass(data, width, height, radius, false);
    }
}

}  // namespace

// Works on a copy of the stops, with positions forced into 0 to 1 and non-finite ones set to 0.
// Angles are in radians, and as y points down, a positive angle turns clockwise on screen.
QBrush gradientBrush(const GradientFill& gradient, const QRectF& box) {
    const QPointF centre = box.center();
    std::vector<GradientStop> stops = gradient.stops;
    for (auto& stop : stops) stop.position = std::isfinite(stop.position) ? std::clamp(stop.position, 0.0, 1.0) : 0.0;
    const double angle = std::isfinite(gradient.angle) ? gradient.angle : 0.0;
    QGradient result;
    switch (gradient.kind) {
    case GradientKind::linear: {
        const QPointF half(box.width() / 2 * std::cos(angle), box.width() / 2 * std::sin(angle));
        // Assigning to the QGradient base loses nothing, since the base class itself holds the
        // type and geometry of all gradient kinds.
        result = QLinearGradient(centre - half, centre + half);
        break;
    }
    case GradientKind::radial:
        // The circle touches the nearer pair of edges. Beyond it, Qt's default pad spread
        // continues the last stop's colour into the corners.
        result = QRadialGradient(centre, std::min(box.width(), box.height()) / 2);
        break;
    case GradientKind::sweep:
        // Qt's conical gradient runs counter-clockwise from its start angle.
        result = QConicalGradient(centre, -angle * 180.0 / std::numbers::pi);
        // Mirroring the positions turns the counter-clockwise run into a clockwise one: a stop at
        // 0.25 moves to 0.75 counter-clockwise, which is a quarter turn clockwise from the start.
        for (auto& stop : stops) stop.position = 1.0 - stop.position;
        break;
    }
    // The sweep case has just reversed the order, and the given stops may come in any order, so
    // they are sorted only after the positions are final.
    std::stable_sort(stops.begin(), stops.end(),
                     [](const GradientStop& a, const GradientStop& b) { return a.position < b.position; });
    QGradientStops qtStops;
    for (const auto& stop : stops) qtStops.append({stop.position, stop.color});
    result.setStops(qtStops);
    return QBrush(result);
}

namespace {

// Source and destination sizes of an image of `input` size fitted into `output`.
std::pair<QSizeF, QSizeF> fitSizes(ImageFit fit, QSizeF input, QSizeF output) {
    // These sizes are used as divisors below, so neither input nor output may have an empty side;
    // paintImage() checks both beforehand.
    const double iw = input.width(), ih = input.height(), ow = output.width(), oh = output.height();
    switch (fit) {
    case ImageFit::fill: return {input, output};
    case ImageFit::contain: {
        // The smaller ratio lets the whole image fit: 400 by 200 into 100 by 100 scales by 0.25 to
        // 100 by 50, leaving part of the box uncovered.
        const double scale = std::min(ow / iw, oh / ih);
        return {input, {iw * scale, ih * scale}};
    }
    case ImageFit::cover:
        // Crops the source instead of enlarging the destination. If the box is relatively wider
        // than the image, the full width is kept and the height cut; otherwise the height is kept.
        // For 400 by 200 into 100 by 100, a 200 by 200 part of the image fills the box.
        if (ow / oh > iw / ih) return {{iw, iw * oh / ow}, output};
        return {{ih * ow / oh, ih}, output};
    case ImageFit::fitWidth:
        // Full width in either case: a relatively wide box cuts the image's height as `cover`
        // does, a relatively tall one shows the whole image and leaves height over.
        if (ow / oh > iw / ih) return {{iw, iw * oh / ow}, output};
        return {input, {ow, ih * ow / iw}};
    case ImageFit::fitHeight:
        if (ow / oh > iw / ih) return {input, {iw * oh / ih, oh}};
        return {{ih * ow / oh, ih}, output};
    case ImageFit::none: {
        // Unscaled, so source and destination are the same size: the image's own, cut to the box
        // on whichever side it is larger.
        const QSizeF shown(std::min(iw, ow), std::min(ih, oh));
        return {shown, shown};
    }
    }
    return {input, output};
}

// The alignment is a fraction of the free space: 0 puts `inner` at the left or top, 0.5 centres
// it, 1 puts it at the right or bottom. A width of 50 within 100 at 0.5 starts at 25.
QPointF aligned(QPointF alignment, QSizeF inner, QSizeF outer) {
    return {(outer.width() - inner.width()) * alignment.x(), (outer.height() - inner.height()) * alignment.y()};
}

void paintImage(QPainter& painter, const ImageFill& fill, const QRectF& box) {
    if (fill.image.isNull() || box.isEmpty()) return;
    // Fitting uses the size in logical units, so an image 200 pixels wide with a pixel ratio of 2
    // is laid out as 100 wide.
    const QSizeF input = fill.image.deviceIndependentSize();
    if (input.isEmpty()) return;
    const QPointF alignment(std::isfinite(fill.alignment.x()) ? fill.alignment.x() : 0.5,
                            std::isfinite(fill.alignment.y()) ? fill.alignment.y() : 0.5);
    const auto [source, destination] = fitSizes(fill.fit, input, box.size());
    if (destination.isEmpty()) return;
    const double ratio = fill.image.devicePixelRatio();
    // QPainter expects the source rectangle in image pixels, hence the way back from logical units
    // through `ratio`. The same alignment picks which part of a cropped image stays visible.
    const QRectF sourceRect(aligned(alignment, source, input) * ratio, source * ratio);
    const QRectF first(box.topLeft() + aligned(alignment, destination, box.size()), destination);
    const bool tileX = fill.repeat == ImageRepeat::repeatX || fill.repeat == ImageRepeat::repeat;
    const bool tileY = fill.repeat == ImageRepeat::repeatY || fill.repeat == ImageRepeat::repeat;
    auto range = [](bool tile, double start, double step, double low, double high) {
        if (!tile) return std::pair{start, start};
        // Steps back by whole tiles until the start lies at or before the low edge, which keeps
        // the pattern in line with the aligned tile. With a start of 30, tiles of 40 and a low
        // edge of 0, the run begins at -10 and continues at 30 and 70.
        const double from = start - std::ceil((start - low) / step) * step;
        return std::pair{from, high};
    };
    const auto [x0, x1] = range(tileX, first.x(), destination.width(), box.left(), box.right());
    const auto [y0, y1] = range(tileY, first.y(), destination.height(), box.top(), box.bottom());
    painter.save();
    // Outer tiles can reach past the box, so it is clipped here. Intersecting keeps the rounded or
    // circular clip that paintFill() has already set.
    painter.setClipRect(box, Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (double y = y0; y <= y1 && y < box.bottom() + destination.height(); y += destination.height()) {
        for (double x = x0; x <= x1 && x < box.right() + destination.width(); x += destination.width()) {
            painter.drawImage(QRectF(QPointF(x, y), destination), fill.image, sourceRect);
            if (!tileX) break;
        }
        if (!tileY) break;
    }
    painter.restore();
}

}  // namespace

QPainterPath roundedRectPath(const QRectF& rect, QSizeF topLeft, QSizeF topRight, QSizeF bottomRight,
                             QSizeF bottomLeft) {
    QPainterPath path;
    if (rect.isEmpty()) return path;
    // Scale every radius down by one factor when neighbours would overlap.
    double scale = 1;
    auto limit = [&](double sum, double extent) {
        // Radii of 80 and 40 on a side of 100 add up to 120, so the factor becomes 100 / 120 and
        // they shrink to about 66.7 and 33.3. The tightest of the four sides decides for all
        // corners, which keeps their proportions to each other.
        if (sum > extent && sum > 0) scale = std::min(scale, extent / sum);
    };
    limit(topLeft.width() + topRight.width(), rect.width());
    limit(bottomLeft.width() + bottomRight.width(), rect.width());
    limit(topLeft.height() + bottomLeft.height(), rect.height());
    limit(topRight.height() + bottomRight.height(), rect.height());
    topLeft *= scale;
    topRight *= scale;
    bottomRight *= scale;
    bottomLeft *= scale;
    const double l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
    // Runs clockwise from the end of the top left corner. Qt measures arc angles counter-clockwise
    // from three o'clock, so each corner sweeps by -90, starting at 90, 0, 270 and 180 in turn.
    path.moveTo(l + topLeft.width(), t);
    path.lineTo(r - topRight.width(), t);
    if (!topRight.isEmpty())
        path.arcTo(QRectF(r - 2 * topRight.width(), t, 2 * topRight.width(), 2 * topRight.height()), 90, -90);
    path.lineTo(r, b - bottomRight.height());
    if (!bottomRight.isEmpty())
        path.arcTo(QRectF(r - 2 * bottomRight.width(), b - 2 * bottomRight.height(), 2 * bottomRight.width(),
                          2 * bottomRight.height()),
                   0, -90);
    path.lineTo(l + bottomLeft.width(), b);
    if (!bottomLeft.isEmpty())
        path.arcTo(QRectF(l, b - 2 * bottomLeft.height(), 2 * bottomLeft.width(), 2 * bottomLeft.height()), 270, -90);
    path.lineTo(l, t + topLeft.height());
    if (!topLeft.isEmpty()) path.arcTo(QRectF(l, t, 2 * topLeft.width(), 2 * topLeft.height()), 180, -90);
    path.closeSubpath();
    return path;
}

namespace {

// A rectangle with square corners, filled with one colour or nothing.
bool isPlainDecoration(const BoxDecoration& decoration) {
    return decoration.shape == BoxShape::rectangle &&
           (std::holds_alternative<std::monostate>(decoration.fill) ||
            std::holds_alternative<QColor>(decoration.fill)) &&
           decoration.radii.isZero() && !decoration.border && decoration.shadows.empty();
}

}  // namespace

DecoratedBoxNode::DecoratedBoxNode(BoxDecoration decoration, QMarginsF padding, bool clip, NodePtr child)
    : SingleChildNode(std::move(child)), padding_(sanitisedInsets(padding)), clip_(clip) {
    // `decoration` is the constructor's own copy, so it is cleaned in place before the choice of
    // storage; a box whose radii are all unusable can then still count as plain.
    auto& radii = decoration.radii;
    radii = {usable(radii.topLeft), usable(radii.topRight), usable(radii.bottomLeft), usable(radii.bottomRight)};
    if (auto& border = decoration.border)
        *border = {border->color, usable(border->top), usable(border->right), usable(border->bottom),
                   usable(border->left)};
    for (auto& shadow : decoration.shadows) {
        shadow.blur = usable(shadow.blur);
        // Only non-finite spreads are dropped, since a negative one is meaningful and makes the
        // shadow smaller than the box.
        shadow.spread = std::isfinite(shadow.spread) ? shadow.spread : 0.0;
        // One bad coordinate resets the whole offset, so the shadow then sits centred behind the
        // box.
        if (!std::isfinite(shadow.offset.x()) || !std::isfinite(shadow.offset.y())) shadow.offset = {};
    }
    if (!isPlainDecoration(decoration)) {
        // Plain boxes skip this allocation and keep at most a colour. A plain box without a fill
        // leaves hasColor_ unset, which differs from one filled with a transparent colour.
        decoration_ = std::make_unique<const BoxDecoration>(std::move(decoration));
    } else if (const QColor* color = std::get_if<QColor>(&decoration.fill)) {
        color_ = *color;
        hasColor_ = true;
    }
}

// Rebuilds the decoration of a plain box from its colour. The result holds the cleaned numbers,
// not the ones passed to the constructor.
BoxDecoration DecoratedBoxNode::decoration() const {
    if (decoration_) return *decoration_;
    BoxDecoration plain;
    if (hasColor_) plain.fill = color_;
    return plain;
}

QSizeF DecoratedBoxNode::performLayout(const BoxConstraints& constraints) {
    QMarginsF insets = padding_;
    // The border takes up room just as the padding does: a padding of 8 and a border of 2 on each
    // side put the child at (12 - 2, 10) = (10, 10) and make the box 20 larger than the child both
    // ways.
    if (const auto* border = decoration_ && decoration_->border ? &*decoration_->border : nullptr)
        insets += QMarginsF(border->left, border->top, border->right, border->bottom);
    const QSizeF inner = layoutChild(constraints.deflate(insets));
    if (child()) child()->setOffset({insets.left(), insets.top()});
    return {inner.width() + insets.left() + insets.right(), inner.height() + insets.top() + insets.bottom()};
}

// The path is in the node's own coordinates with the origin at the top left. A circle is centred
// and takes its diameter from the shorter side, so in an oblong box it leaves the ends free.
QPainterPath DecoratedBoxNode::outline(QSizeF size) const {
    const QRectF box(QPointF(), size);
    QPainterPath path;
    if (!decoration_) {
        path.addRect(box);
        return path;
    }
    if (decoration_->shape == BoxShape::circle) {
        const double radius = std::min(size.width(), size.height()) / 2;
        path.addEllipse(box.center(), radius, radius);
        return path;
    }
    const auto& r = decoration_->radii;
    if (r.isZero()) {
        path.addRect(box);
        return path;
    }
    return roundedRectPath(box, corner(r.topLeft), corner(r.topRight), corner(r.bottomRight), corner(r.bottomLeft));
}

bool DecoratedBoxNode::contains(QPointF position) const {
    // The bounds test comes first because it is cheap; the path is built only for circles and
    // rounded corners, where a point within the bounds can still miss the shape.
    if (!RenderNode::contains(position)) return false;
    if (!decoration_ || (decoration_->shape == BoxShape::rectangle && decoration_->radii.isZero())) return true;
    return outline(size()).contains(position);
}

void DecoratedBoxNode::performPaint(QPainter& painter) const {
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = outline(size());
    if (decoration_) {
        // Shadows are painted in list order, so later ones cover earlier ones, and all lie beneath
        // the fill.
        for (const auto& shadow : decoration_->shadows) paintShadow(painter, shadow);
        paintFill(painter, path);
        paintBorder(painter);
    } else if (hasColor_) {
        painter.fillPath(path, color_);
    }
    if (!child()) return;
    // The clip is set after the box's own painting, because shadows reach outside the outline and
    // would be cut off by it.
    if (clip_) painter.setClipPath(path, Qt::IntersectClip);
    SingleChildNode::performPaint(painter);
}

void DecoratedBoxNode::paintFill(QPainter& painter, const QPainterPath& path) const {
    const QRectF box(QPointF(), size());
    // A decoration without a fill holds std::monostate, matches none of the branches and paints
    // nothing.
    std::visit(
        [&](const auto& fill) {
            using Fill = std::decay_t<decltype(fill)>;
            if constexpr (std::is_same_v<Fill, QColor>) {
                painter.fillPath(path, fill);
            } else if constexpr (std::is_same_v<Fill, GradientFill>) {
                // A gradient with no stops has no colours to run between, so a fixed default
                // colour stands in.
                if (fill.stops.empty()) painter.fillPath(path, QColor::fromRgba(kDefaultFillColor));
                else painter.fillPath(path, gradientBrush(fill, box));
            } else if constexpr (std::is_same_v<Fill, ImageFill>) {
                painter.save();
                painter.setClipPath(path, Qt::IntersectClip);
                paintImage(painter, fill, box);
                painter.restore();
            }
        },
        decoration_->fill);
}

void DecoratedBoxNode::paintBorder(QPainter& painter) const {
    if (!decoration_->border) return;
    const BoxBorder& border = *decoration_->border;
    const QRectF box(QPointF(), size());
    const QPainterPath outer = outline(size());
    QPainterPath inner;
    if (decoration_->shape == BoxShape::circle) {
        // A circle has one ring width, taken from the top side; the other three widths don't
        // affect it.
        const double radius = std::max(0.0, std::min(box.width(), box.height()) / 2 - border.top);
        inner.addEllipse(box.center(), radius, radius);
    } else {
        const QRectF rect = box.adjusted(border.left, border.top, -border.right, -border.bottom);
        // When the borders use up the whole box there is no inner area. `inner` then stays empty
        // and the subtraction below fills the entire outline with the border colour.
        if (rect.isValid()) {
            const auto& r = decoration_->radii;
            // The inner corner loses each side's width on its own axis, so it becomes elliptical
            // when the sides differ: a radius of 10 between a left side of 4 and a top side of 2
            // gives 6 by 8.
            auto shrink = [](double radius, double horizontal, double vertical) {
                return QSizeF(std::max(0.0, radius - horizontal), std::max(0.0, radius - vertical));
            };
            inner = roundedRectPath(rect, shrink(r.topLeft, border.left, border.top),
                                    shrink(r.topRight, border.right, border.top),
                                    shrink(r.bottomRight, border.right, border.bottom),
                                    shrink(r.bottomLeft, border.left, border.bottom));
        }
    }
    painter.fillPath(outer.subtracted(inner), border.color);

    // Sides of width 0 are hairlines, one device pixel wide.
    QPen hairline(border.color, 0);
    // A cosmetic pen keeps its width on the device whatever the painter's scale.
    hairline.setCosmetic(true);
    painter.setPen(hairline);
    painter.setBrush(Qt::NoBrush);
    // Half a device pixel in, so the hairline lies inside the edge.
    const double half = 0.5 / std::max(0.01, std::sqrt(std::abs(painter.deviceTransform().determinant())));
    const QRectF edge = box.adjusted(half, half, -half, -half);
    const bool all = border.top == 0 && border.right == 0 && border.bottom == 0 && border.left == 0;
    if (all || decoration_->shape == BoxShape::circle) {
        if (all) {
            painter.save();
            painter.translate(half, half);
            // Squeezes the outline into `edge` so that curves are followed too: a box 100 wide
            // with a `half` of 0.5 is scaled by 0.99 and runs from 0.5 to 99.5. The tiny minimum
            // divisor covers boxes with an empty side.
            painter.scale(edge.width() / std::max(box.width(), 1e-9), edge.height() / std::max(box.height(), 1e-9));
            painter.drawPath(outer);
            painter.restore();
        }
    } else {
        if (border.top == 0) painter.drawLine(edge.topLeft(), edge.topRight());
        if (border.right == 0) painter.drawLine(edge.topRight(), edge.bottomRight());
        if (border.bottom == 0) painter.drawLine(edge.bottomLeft(), edge.bottomRight());
        if (border.left == 0) painter.drawLine(edge.topLeft(), edge.bottomLeft());
    }
    // The pen set for the hairlines would otherwise outline shapes that are drawn later with this
    // painter.
    painter.setPen(Qt::NoPen);
}

void DecoratedBoxNode::paintShadow(QPainter& painter, const BoxShadow& shadow) const {
    const QRectF box(QPointF(), size());
    const double spread = shadow.spread;
    QPainterPath path;
    if (decoration_->shape == BoxShape::circle) {
        const double radius = std::max(0.0, std::min(box.width(), box.height()) / 2 + spread);
        path.addEllipse(box.center(), radius, radius);
    } else {
        const QRectF grown = box.adjusted(-spread, -spread, spread, spread);
        // A negative spread can use up the whole box, and then there is no shadow to draw.
        if (!grown.isValid()) return;
        const auto& r = decoration_->radii;
        // Rounded corners grow with the spread, a radius of 8 with a spread of 4 becoming 12,
        // while square corners stay square.
        auto radius = [&](double value) { return corner(value > 0 ? std::max(0.0, value + spread) : 0.0); };
        if (r.isZero()) path.addRect(grown);
        else
            path = roundedRectPath(grown, radius(r.topLeft), radius(r.topRight), radius(r.bottomRight),
                                   radius(r.bottomLeft));
    }
    path.translate(shadow.offset);

    const double sigma = sigmaForBlur(shadow.blur);
    // Without blur the shape is filled directly with sharp edges, and the blur style plays no
    // part.
    if (sigma <= 0) {
        painter.fillPath(path, shadow.color);
        return;
    }
    // Blur a coverage mask at device resolution, then tint it with the colour.
    const double margin = std::ceil(3 * sigma);
    const QRectF area = path.boundingRect().adjusted(-margin, -margin, margin, margin);
    // A blur or spread near the largest double leaves no finite area to make
    // a mask of (its size would be NaN): such a shadow is left out.
    if (!std::isfinite(area.width()) || !std::isfinite(area.height()) || area.isEmpty()) return;
    const QTransform device = painter.deviceTransform();
    double scale = std::sqrt(std::abs(device.determinant()));
    constexpr double kMaxSide = 4096;
    // The mask normally has the device's resolution, but a very large shadow gets a coarser one to
    // bound memory and time: an area 8192 units wide is limited to a scale of 0.5. Drawing it back
    // into `area` stretches it to full size.
    scale = std::min({std::max(scale, 0.01), kMaxSide / area.width(), kMaxSide / area.height()});
    const int width = std::max(1, int(std::ceil(area.width() * scale)));
    const int height = std::max(1, int(std::ceil(area.height() * scale)));

    QImage mask(width, height, QImage::Format_Alpha8);
    mask.fill(0);
    {
        // The inner scope ends the mask painter before the pixels are read. Of its two transforms
        // the translation acts on the points first, so the corner of `area` lands on pixel (0, 0).
        QPainter maskPainter(&mask);
        maskPainter.setRenderHint(QPainter::Antialiasing);
        maskPainter.scale(scale, scale);
        maskPainter.translate(-area.topLeft());
        maskPainter.fillPath(path, Qt::black);
    }
    std::vector<float> coverage(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        // Read row by row because QImage may pad its rows, while the float buffer is packed.
        const uchar* row = mask.constScanLine(y);
        for (int x = 0; x < width; ++x) coverage[std::size_t(y) * std::size_t(width) + std::size_t(x)] = row[x];
    }
    std::vector<float> blurred = coverage;
    // The deviation is converted to mask pixels here. The sharp `coverage` is kept beside the
    // blurred copy because the blur styles combine the two.
    gaussianBlur(blurred, width, height, sigma * scale);

    QImage tinted(width, height, QImage::Format_ARGB32_Premultiplied);
    const QColor color = shadow.color;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(tinted.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const std::size_t i = std::size_t(y) * std::size_t(width) + std::size_t(x);
            const float inside = coverage[i] / 255.0f;
            const float blur = std::clamp(blurred[i] / 255.0f, 0.0f, 1.0f);
            float alpha = blur;
            // Where the shape fully covers a pixel and the blur is 0.6, solid gives 1, outer 0 and
            // inner 0.6. Outside the shape with a blur of 0.3, solid and outer give 0.3 and inner
            // 0.
            switch (shadow.style) {
            case BlurStyle::normal: break;
            case BlurStyle::solid: alpha = std::max(blur, inside); break;
            case BlurStyle::outer: alpha = blur * (1.0f - inside); break;
            case BlurStyle::inner: alpha = blur * inside; break;
            }
            const float a = alpha * float(color.alphaF());
            // The format is premultiplied, so each channel is scaled by the final alpha: a red of
            // 200 at an alpha of 0.5 is stored as 100 with an alpha of 128.
            row[x] = qRgba(int(std::lround(color.red() * a)), int(std::lround(color.green() * a)),
                           int(std::lround(color.blue() * a)), int(std::lround(255 * a)));
        }
    }
    painter.drawImage(area, tinted);
}

}  // namespace keystone::preview
