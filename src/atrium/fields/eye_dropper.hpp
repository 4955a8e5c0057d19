#pragma once
// Taking a colour from the program's own window. `EyeDrop` is attached to the
// content widget of a window (under its overlay layer); a pick grabs that
// content once as an image (never the screen, which would show other
// programs' windows) and reads every sample from it. While a pick is armed a
// round magnifier in the overlay follows the pointer with the 9 x 9 pixels
// around it, and the next release picks the pixel under the pointer. The
// press and release of the pick are consumed, so picking never clicks what
// lies beneath (nor closes the popup the picker is in). The callback belongs
// to the widget that asked: it is never called once that widget is gone.

#include "plinth/button.hpp"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QWidget>

// After the Qt headers: moc reads it wrongly before them.
#include "platform/clock.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace atrium {

class EyeDropMagnifier;

class EyeDrop : public QObject {
    Q_OBJECT
public:
    static constexpr int kGrid = 9;
    using Samples = std::array<std::uint32_t, kGrid * kGrid>;

    // Makes `content` the host of its window's picks.
    static EyeDrop* install(QWidget* content);
    // The host of the window `widget` is in; null when its window has none.
    static EyeDrop* of(QWidget* widget);
    ~EyeDrop() override;

    // Grabs the content and arms a pick whose colour goes to `onPick` while
    // `requester` lives; false (nothing armed) when there is nothing to grab.
    bool capture(QWidget* requester, std::function<void(std::uint32_t)> onPick);
    bool armed() const { return bool(onPick_); }
    // Ends a pick without picking.
    void disarm();

    QWidget* content() const { return content_; }
    const QImage& image() const { return image_; }
    const Samples& samples() const { return samples_; }
    // The pointer's last position in the content, logical pixels.
    std::optional<QPointF> position() const { return position_; }
    QWidget* magnifier() const;

    // The sample of the grabbed image at image pixel (x, y): transparent
    // outside it.
    std::uint32_t sampleAt(double x, double y) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit EyeDrop(QWidget* content);
    void follow(QPointF global);

    QWidget* content_;
    QImage image_;
    Samples samples_{};
    std::optional<QPointF> position_;
    std::function<void(std::uint32_t)> onPick_;
    QPointer<QWidget> requester_;
    QPointer<EyeDropMagnifier> magnifier_;
    QMetaObject::Connection requesterGone_;
    bool filtering_ = false;
};

// The 30-high button beside the sliders: 50 ms after a tap it starts a pick
// of its window's host.
class EyedropperButton : public plinth::NoFocusButton {
    Q_OBJECT
public:
    explicit EyedropperButton(std::function<void(std::uint32_t)> onPick, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {40, 30}; }
    QSize minimumSizeHint() const override { return {30, 30}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void(std::uint32_t)> onPick_;
    std::unique_ptr<platform::TimerHandle> delay_;
};

}  // namespace atrium
