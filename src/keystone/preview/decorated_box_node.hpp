#pragma once
// A box with a decoration: shape, fill (colour, gradient or image), corner
// radii, border and shadows, optionally clipping its content to its outline.
#include "keystone/preview/render_node.hpp"

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QMarginsF>
#include <QPainterPath>
#include <variant>

namespace keystone::preview {

// What a box is filled with when its fill cannot be drawn as given.
inline constexpr QRgb kDefaultFillColor = 0xFF979797;

enum class BoxShape { rectangle, circle };

struct CornerRadii {
    double topLeft = 0;
    double topRight = 0;
    double bottomLeft = 0;
    double bottomRight = 0;

    bool operator==(const CornerRadii&) const = default;
    bool isZero() const { return topLeft <= 0 && topRight <= 0 && bottomLeft <= 0 && bottomRight <= 0; }
};

enum class GradientKind { linear, radial, sweep };

struct GradientStop {
    QColor color;
    // 0 at the gradient's start, 1 at its end.
    double position = 0;
};

// Linear runs from the middle of the left edge to the middle of the right
// edge; radial from the centre to half the shorter side; sweep clockwise from
// the right. The whole gradient is turned clockwise by `angle` radians about
// the centre.
struct GradientFill {
    GradientKind kind = GradientKind::linear;
    std::vector<GradientStop> stops;
    double angle = 0;
};

// The brush of a gradient over `box`, as boxes paint it (also the editor's
// swatches and gradient bars).
QBrush gradientBrush(const GradientFill& gradient, const QRectF& box);

enum class ImageFit { none, fill, contain, cover, fitWidth, fitHeight };
enum class ImageRepeat { noRepeat, repeatX, repeatY, repeat };

struct ImageFill {
    QImage image;
    ImageFit fit = ImageFit::cover;
    // Where the image sits: 0 flush with the start edge, 0.5 centred, 1 flush with the end edge.
    QPointF alignment{0.5, 0.5};
    ImageRepeat repeat = ImageRepeat::noRepeat;
};

using BoxFill = std::variant<std::monostate, QColor, GradientFill, ImageFill>;

// Solid sides lying inside the box's edge; a side of width 0 is a hairline.
struct BoxBorder {
    QColor color;
    double top = 1;
    double right = 1;
    double bottom = 1;
    double left = 1;
};

enum class BlurStyle { normal, solid, outer, inner };

struct BoxShadow {
    QColor color;
    double blur = 0;
    double spread = 0;
    QPointF offset;
    BlurStyle style = BlurStyle::normal;
};

struct BoxDecoration {
    BoxShape shape = BoxShape::rectangle;
    BoxFill fill;
    CornerRadii radii;
    std::optional<BoxBorder> border;
    std::vector<BoxShadow> shadows;
};

// Paints the decoration behind its child, which is inset by the padding plus
// the border's widths. With `clip` the child is clipped to the outline.
class DecoratedBoxNode final : public SingleChildNode {
public:
    DecoratedBoxNode(BoxDecoration decoration, QMarginsF padding, bool clip, NodePtr child = nullptr);

    BoxDecoration decoration() const;
    // The outline of a box of the given size.
    QPainterPath outline(QSizeF size) const;

protected:
    QSizeF performLayout(const BoxConstraints& constraints) override;
    void performPaint(QPainter& painter) const override;
    bool contains(QPointF position) const override;

private:
    void paintShadow(QPainter& painter, const BoxShadow& shadow) const;
    void paintFill(QPainter& painter, const QPainterPath& outline) const;
    void paintBorder(QPainter& painter) const;

    // Most boxes of a page (a list's items among them) are plain rectangles
    // filled with a colour or nothing: those keep only the colour, the rest
    // their whole decoration.
    std::unique_ptr<const BoxDecoration> decoration_;
    QColor color_;
    QMarginsF padding_;
    bool hasColor_ = false;
    bool clip_;
};

// A rectangle with elliptical corners of the given radii, scaled down together
// when neighbouring corners would overlap.
QPainterPath roundedRectPath(const QRectF& rect, QSizeF topLeft, QSizeF topRight, QSizeF bottomRight,
                             QSizeF bottomLeft);

}  // namespace keystone::preview
