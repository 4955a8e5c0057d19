#pragma once
// Look animations of the design system (fills, borders, opacity) and the one
// switch that turns them all off. With animations off every transition jumps
// to its end at once, so tests and the gallery read final colours straight
// away. The switch starts off under the offscreen platform (tests, the
// gallery) and on elsewhere; setting it sets plinth's switch too, so tests
// call lumen::setAnimationsEnabled(false) once for both.
//
// Delays that are behaviour (tooltips, menus closing, toasts) are no
// animation: they run on the injectable clock (platform/clock.hpp).

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QVariant>

class QVariantAnimation;
class QWidget;

namespace lumen {

bool animationsEnabled();
void setAnimationsEnabled(bool enabled);

// Fills and borders change linearly over this long.
inline constexpr int kTransitionMs = 100;

// A value that eases towards the target it is given, repainting `widget` on
// every step. Meant to be asked from paintEvent:
//
//     painter.fillRect(rect(), fill_.follow(hovered ? c.widget.hover : c.widget.base));
//
// The first target is taken at once; later ones animate from the current
// value (linear, kTransitionMs), or jump when animations are off or the
// widget is hidden.
class Transition : public QObject {
public:
    Transition(QWidget* widget, QVariant initial = {}, int durationMs = kTransitionMs);

    QVariant value() const { return current_; }
    QVariant target() const { return target_; }
    bool isRunning() const;

    QVariant follow(const QVariant& target);
    void jumpTo(const QVariant& value);

private:
    QPointer<QWidget> widget_;
    QVariantAnimation* animation_;
    QVariant current_;
    QVariant target_;
};

class ColorTransition : public Transition {
public:
    explicit ColorTransition(QWidget* widget, int durationMs = kTransitionMs) : Transition(widget, {}, durationMs) {}
    QColor follow(const QColor& target) { return Transition::follow(target).value<QColor>(); }
    QColor value() const { return Transition::value().value<QColor>(); }
};

// Opacity and other numbers.
class NumberTransition : public Transition {
public:
    explicit NumberTransition(QWidget* widget, int durationMs = kTransitionMs) : Transition(widget, {}, durationMs) {}
    qreal follow(qreal target) { return Transition::follow(target).toReal(); }
    qreal value() const { return Transition::value().toReal(); }
};

}  // namespace lumen
