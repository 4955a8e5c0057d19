#pragma once
// A floating view by a control (below its centre unless told): shown after the pointer has rested on the
// control for `delay`, hidden when it leaves (a new hover cancels a pending
// hide); or shown at once by a long press and kept until the next tap
// anywhere, which reaches nothing beneath. Never takes focus or input.

#include <QObject>
#include <QPointF>
#include <QPointer>

#include <functional>
#include <memory>

#include "platform/clock.hpp"
#include "plinth/menu_align.hpp"

class QWidget;

namespace plinth {

class Barrier;

class Tooltip : public QObject {
    Q_OBJECT
public:
    enum class Mode { None, Hover, Long };

    // A QObject child of `control`; it goes with the control.
    explicit Tooltip(QWidget* control);
    ~Tooltip() override;

    // Builds the view at each showing (the styled note of the design system).
    void setContent(std::function<QWidget*()> factory) { factory_ = std::move(factory); }
    void setDelay(platform::Millis delay) { delay_ = delay; }
    // Distance between the control's lower edge and the tooltip.
    void setGap(int gap) { gap_ = gap; }
    // Taken once off the maximum width.
    void setMargin(int margin) { margin_ = margin; }
    // Where the tooltip opens around the control, `gap` away in the
    // alignment's direction; below the centre unless told.
    void setAlign(MenuAlign align) { align_ = align; }
    MenuAlign align() const { return align_; }

    bool isShown() const { return view_ != nullptr && !hiding_; }
    Mode mode() const { return mode_; }
    QWidget* view() const { return view_; }

    // The widest the tooltip may be for a control centred at `centreX` in a
    // window `windowWidth` wide: twice the room on the narrower side, less
    // the margin, and never below zero.
    static int maxWidth(int windowWidth, double centreX, int gap, int margin);
    // The same for any alignment: the room on the side the tooltip grows
    // towards (both sides for a centred one), less the margin.
    static int maxWidth(MenuAlign align, const QRectF& control, int windowWidth, int gap, int margin);

    // Placement again (the control moved or the window changed size).
    void reposition();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void hoverChanged(bool hovered);
    void show(Mode mode);
    void hide();
    void removeNow();

    QPointer<QWidget> control_;
    std::function<QWidget*()> factory_;
    platform::Millis delay_{500};
    int gap_ = 8;
    int margin_ = 8;
    MenuAlign align_ = MenuAlign::bottomCenter;

    Mode mode_ = Mode::None;
    QPointer<QWidget> view_;
    QPointer<Barrier> barrier_;
    bool hiding_ = false;
    std::unique_ptr<platform::TimerHandle> showTimer_;
    std::unique_ptr<platform::TimerHandle> hideTimer_;
    std::unique_ptr<platform::TimerHandle> longPressTimer_;
    QPointF pressAt_;
};

}  // namespace plinth
