#pragma once
// Loading marks: the large LoadingIndicator shown in place of a screen or
// panel whose data is loading, and the small circular LumenSpinner of loading
// buttons and toasts. Both are painted here and animate only while shown and
// while animations are on; otherwise they hold a still frame.

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;
class QVariantAnimation;

namespace lumen {

struct LumenColors;

// A circular progress ring of `stroke` inside `rect`: with `progress` (0 to 1)
// the arc from the top, clockwise; without, an endless arc whose place and
// length follow `phase` (0 to 1, one turn).
void paintSpinner(QPainter& painter, const QRectF& rect, qreal stroke, const QColor& color,
                  std::optional<qreal> progress, qreal phase);

class LumenSpinner : public QWidget {
public:
    using ColorRole = std::function<QColor(const LumenColors&)>;

    // A `side` by `side` ring of stroke 2, text.primary unless told.
    explicit LumenSpinner(int side, QWidget* parent = nullptr);

    void setColorRole(ColorRole role);
    void setProgress(std::optional<qreal> progress);  // clamped to 0..1
    std::optional<qreal> progress() const { return progress_; }
    void setStroke(qreal stroke);
    QColor color() const;

    QSize sizeHint() const override { return {side_, side_}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void syncAnimation();

    int side_;
    qreal stroke_ = 2;
    std::optional<qreal> progress_;
    ColorRole colorRole_;
    QVariantAnimation* turn_;
    qreal phase_ = 0;
};

// The product's loading mark: centred with a margin of 16, in a square box of
// at most 300 by 300; four tiles light up in turn. It follows the brightness:
// isDark() is the mark's dark-theme input, flipped on a theme change.
class LoadingIndicator : public QWidget {
public:
    explicit LoadingIndicator(QWidget* parent = nullptr);

    bool isDark() const { return dark_; }
    QRectF artboard() const;  // the box the mark is fitted into
    QRectF markRect() const;  // the mark itself, centred in the artboard
    QSize sizeHint() const override { return {332, 332}; }
    QSize minimumSizeHint() const override { return {64, 64}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void syncBrightness();
    void syncAnimation();

    bool dark_ = false;
    QVariantAnimation* cycle_;
    qreal phase_ = 0;
};

}  // namespace lumen
