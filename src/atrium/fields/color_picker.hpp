#pragma once
// The controls every colour picker is built from: the area that picks
// saturation (across) and value (down) for the current hue, and the hue and
// alpha sliders. They keep no colour of their own: each shows the HSV colour
// its owner gives it and reports a whole new one at every press and every
// move of the pointer (never at the release); the owner decides what a change
// commits. Also the painters shared with the gradient editor's stop thumbs
// and the swatches' checkerboard.

#include "atrium/fields/color_models.hpp"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <functional>

class QPainter;

namespace atrium {

using OnHsv = std::function<void(const HsvColor&)>;

// The checkerboard behind transparent colours: `columns` x `rows` equal cells
// over `rect`, the first colour where row + column is even.
void paintCheckerboard(QPainter& painter, const QRectF& rect, int columns, int rows, const QColor& first,
                       const QColor& second);
// The round thumb of a slider or a gradient stop at `centre`; a stop's outer
// ring is black while it is the selected stop.
void paintSliderThumb(QPainter& painter, QPointF centre);
void paintStopThumb(QPainter& painter, QPointF centre, bool selected);
QColor toQColor(std::uint32_t argb);

class ColorPickerArea : public QWidget {
    Q_OBJECT
public:
    ColorPickerArea(HsvColor color, OnHsv onChanged, QWidget* parent = nullptr);
    void setColor(const HsvColor& color);
    const HsvColor& color() const { return color_; }
    // The thumb's centre for the colour shown.
    QPointF thumbCentre() const;

    QSize sizeHint() const override { return {236, 128}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void pick(QPointF at);
    // The gradients under the thumb, for the current hue, size and surface.
    const QImage& background();

    HsvColor color_;
    OnHsv onChanged_;
    // The gradients depend on none of what a drag changes: kept between
    // paints, so a step of the thumb blits them instead of blending them again.
    QImage background_;
    double backgroundHue_ = -1;
    QColor backgroundSurface_;
};

class ColorPickerSlider : public QWidget {
    Q_OBJECT
public:
    enum class Track { hue, alpha };

    ColorPickerSlider(Track track, HsvColor color, OnHsv onChanged, QWidget* parent = nullptr);
    void setColor(const HsvColor& color);
    const HsvColor& color() const { return color_; }
    Track track() const { return track_; }
    // The thumb's centre: 5.5 from the left at the start of its travel,
    // 3.5 from the right at its end.
    QPointF thumbCentre() const;

    QSize sizeHint() const override { return {160, 15}; }
    QSize minimumSizeHint() const override { return {40, 15}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void pick(double x);

    Track track_;
    HsvColor color_;
    OnHsv onChanged_;
};

}  // namespace atrium
