#pragma once
// Motion that outlives one rendering of the preview. The preview is rebuilt
// from the records on every change, so what moves keeps its state here, by
// element id: the switch's implicit animation (from the look it showed to the
// look it shows now) and the start of endless progress indicators. Time comes
// from the injectable clock, so tests step through a move by hand. While
// anything moves the store asks for a frame about every 16 milliseconds.
#include "keystone/preview/decorated_box_node.hpp"
#include "sprig/clock.hpp"

#include <QColor>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace keystone::preview {

// A cubic Bézier easing through (0, 0), (x1, y1), (x2, y2) and (1, 1): the
// eased progress at progress `t` (0 to 1).
double cubicEase(double x1, double y1, double x2, double y2, double t);

// Everything about a switch that its animation moves.
struct SwitchLook {
    QColor track;
    QColor thumb;
    // 0: the thumb at the left end of the track, 1: at the right end.
    double thumbPosition = 0;
    double thumbMargin = 0;
    std::vector<BoxShadow> shadows;

    bool operator==(const SwitchLook& other) const;
};

// Part of the way from `from` to `to`; shadows pair up by position, and one
// without a partner fades from or to transparent.
SwitchLook lerp(const SwitchLook& from, const SwitchLook& to, double t);

// One switch's move; the nodes of every rendering of the switch share it.
class SwitchMotion {
public:
    // Holds `look` for good.
    static std::shared_ptr<SwitchMotion> still(SwitchLook look);

    // The look at this moment.
    SwitchLook current() const;
    SwitchLook lookAt(sprig::TimePoint time) const;
    const SwitchLook& target() const { return to_; }
    bool movingAt(sprig::TimePoint time) const { return clock_ && time < start_ + duration_; }

private:
    friend class AnimationStates;
    const sprig::Clock* clock_ = nullptr;
    SwitchLook from_;
    SwitchLook to_;
    sprig::TimePoint start_{};
    sprig::Millis duration_{0};
};

// How long an endless indicator has run.
class EndlessMotion {
public:
    // Always at its first frame.
    static std::shared_ptr<EndlessMotion> still();
    sprig::Millis elapsed() const;

private:
    friend class AnimationStates;
    const sprig::Clock* clock_ = nullptr;
    sprig::TimePoint start_{};
};

class AnimationStates {
public:
    static constexpr sprig::Millis kFrame{16};
    // The switch's easing: the ease-in-out cubic curve.
    static double switchEase(double t) { return cubicEase(0.645, 0.045, 0.355, 1.0, t); }

    // The clock must outlive the store and every node that drew from it.
    explicit AnimationStates(sprig::Clock& clock);
    ~AnimationStates();
    AnimationStates(const AnimationStates&) = delete;
    AnimationStates& operator=(const AnimationStates&) = delete;

    // The switch `elementId` is to show `target`. The first time it shows it
    // at once; after that a new target starts a move from the look shown at
    // this moment, over `duration`.
    std::shared_ptr<const SwitchMotion> switchMotion(const std::string& elementId, const SwitchLook& target,
                                                     sprig::Millis duration);
    // The endless indicator `elementId`, running since it was first shown.
    std::shared_ptr<const EndlessMotion> endless(const std::string& elementId);

    // Forgets the elements not asked for since the previous sweep: call it
    // after each complete rendering.
    void sweep();

    // Called once a frame while anything moves (and once more when a move
    // ends): repaint.
    void setFrameHandler(std::function<void()> handler);
    bool animating() const;

private:
    template <typename Motion>
    struct Slot {
        std::shared_ptr<Motion> motion;
        bool seen = true;
    };

    void scheduleFrame();
    void frame();

    sprig::Clock& clock_;
    std::unordered_map<std::string, Slot<SwitchMotion>> switches_;
    std::unordered_map<std::string, Slot<EndlessMotion>> endless_;
    std::function<void()> onFrame_;
    std::unique_ptr<sprig::TimerHandle> timer_;
};

}  // namespace keystone::preview
