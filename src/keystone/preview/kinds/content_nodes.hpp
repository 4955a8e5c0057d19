#pragma once
// The nodes of the content kinds: icon glyphs and tinted pictures, images,
// dividers and progress indicators.
#include "keystone/preview/animation_states.hpp"
#include "keystone/preview/decorated_box_node.hpp"

#include <QColor>
#include <QImage>
#include <QString>

#include <memory>
#include <optional>

namespace keystone::preview {

// The size a picture takes within constraints: its own, scaled down (or up to
// a minimum) as little as possible while keeping its proportions.
QSizeF sizeKeepingProportions(const BoxConstraints& constraints, QSizeF natural);

// A glyph of an icon font in a square of `size`, centred; under tight
// constraints the square stretches and the glyph stays its size.
class GlyphNode final : public RenderNode {
public:
    static constexpr double kDefaultSize = 24;
    GlyphNode(char32_t codePoint, QString fontFamily, double size, QColor color);
    double glyphSize() const { return size_; }
    const QColor& color() const { return color_; }
    const QString& fontFamily() const { return family_; }

protected:
    QSizeF performLayout(const BoxConstraints& constraints) override;
    void performPaint(QPainter& painter) const override;

private:
    char32_t codePoint_;
    QString family_;
    double size_;
    QColor color_;
};

// The mark of an icon that cannot be shown: an exclamation mark in a circle,
// in a square of `size` (the largest square allowed when there is none).
class AlertMarkNode final : public RenderNode {
public:
    AlertMarkNode(std::optional<double> size, QColor color);
    const QColor& color() const { return color_; }

protected:
    QSizeF performLayout(const BoxConstraints& constraints) override;
    void performPaint(QPainter& painter) const override;

private:
    std::optional<double> size_;
    QColor color_;
};

// A picture in a box of the given width and height (an absent side follows
// the picture's proportions; an infinite one takes the largest allowed),
// fitted inside it keeping its proportions, centred; every painted pixel takes
// the tint. A null picture (still loading) draws nothing.
class TintedPictureNode final : public RenderNode {
public:
    TintedPictureNode(QImage picture, std::optional<double> width, std::optional<double> height, QColor tint);
    const QColor& tint() const { return tint_; }
    // Where the picture is drawn, after layout.
    QRectF pictureRect() const;

protected:
    QSizeF performLayout(const BoxConstraints& constraints) override;
    void performPaint(QPainter& painter) const override;

private:
    QImage picture_;
    std::optional<double> width_;
    std::optional<double> height_;
    QColor tint_;
};

// An image sized like a picture (above) and drawn by its fill's fit,
// alignment and repeat, cut at its box.
class ImageNode final : public SingleChildNode {
public:
    ImageNode(ImageFill fill, std::optional<double> width, std::optional<double> height);
    const ImageFill& fill() const { return fill_; }

protected:
    QSizeF performLayout(const BoxConstraints& constraints) override;

private:
    ImageFill fill_;
    std::optional<double> width_;
    std::optional<double> height_;
};

// A rule of `thickness` (0: one device pixel) centred across a band 16 wide
// that spans the whole length it may take.
class DividerNode final : public RenderNode {
public:
    static constexpr double kExtent = 16;
    DividerNode(bool vertical, double thickness, QColor color);
    bool vertical() const { return vertical_; }
    double thickness() const { return thickness_; }
    const QColor& color() const { return color_; }

protected:
    QSizeF performLayout(const BoxConstraints& constraints) override;
    void performPaint(QPainter& painter) const override;

private:
    bool vertical_;
    double thickness_;
    QColor color_;
};

enum class StrokeCap { butt, round, square };

struct ProgressLook {
    QColor color;
    // None: no track.
    std::optional<QColor> trackColor;
    double strokeWidth = 4;
    StrokeCap cap = StrokeCap::butt;
    // The fraction done, 0 to 1; none: running without end.
    std::optional<double> value;
};

// A ring at least 36 across: the track as a full circle, the progress as an
// arc clockwise from the top; without a value the arc turns and grows and
// shrinks as the motion runs.
class CircularProgressNode final : public RenderNode {
public:
    static constexpr double kMinSize = 36;
    // One turn of the growing and shrinking arc.
    static constexpr int kCycleMs = 1333;
    CircularProgressNode(ProgressLook look, std::shared_ptr<const EndlessMotion> motion);
    const ProgressLook& look() const { return look_; }
    // The arc drawn now: start angle and span in degrees, clockwise from the top.
    std::pair<double, double> arc() const;

protected:
    QSizeF performLayout(const BoxConstraints& constraints) override;
    void performPaint(QPainter& painter) const override;

private:
    ProgressLook look_;
    std::shared_ptr<const EndlessMotion> motion_;
};

// A bar across the whole width it may take (144 where that is unbounded), at
// least the stroke width high; the progress fills it from the left; without
// a value two segments run across it. Round ends are fully round.
class LinearProgressNode final : public RenderNode {
public:
    static constexpr double kNaturalWidth = 144;
    static constexpr double kDefaultHeight = 4;
    static constexpr int kCycleMs = 1800;
    LinearProgressNode(ProgressLook look, std::shared_ptr<const EndlessMotion> motion);
    const ProgressLook& look() const { return look_; }
    // The parts of the bar filled now, as fractions of its width.
    std::vector<std::pair<double, double>> segments() const;

protected:
    QSizeF performLayout(const BoxConstraints& constraints) override;
    void performPaint(QPainter& painter) const override;

private:
    ProgressLook look_;
    std::shared_ptr<const EndlessMotion> motion_;
};

}  // namespace keystone::preview
