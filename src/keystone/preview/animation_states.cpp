/*
 * Keeps the animations of preview elements by element id and requests frames while something
 * moves. Each call to switchMotion or endless marks its entry as seen, and sweep drops the entries
 * not asked for since the last sweep, so it belongs after a full round of requests. Motions are
 * shared with the caller and work out their state from the clock when read. One timer serves them
 * all and is armed again after each frame until nothing moves.
 */
#include "keystone/preview/animation_states.hpp"

#include <algorithm>
#include <cmath>

namespace keystone::preview {
namespace {

// The end point 0 adds nothing, so only three terms remain; a and b are the control points'
// coordinates. For a = 0, b = 1, t = 0.5 they are 0, 0.375 and 0.125, giving 0.5.
double bezier(double a, double b, double t) {
    // One coordinate of the curve with end points 0 and 1.
    const double u = 1 - t;
    return 3 * u * u * t * a + 3 * u * t * t * b + t * t * t;
}

double lerpNumber(double a, double b, double t) { return a + (b - a) * t; }

QColor lerpColor(const QColor& a, const QColor& b, double t) {
    // Rounds to the nearest step: from 10 to 21 at 0.5 is 15.5, which becomes 16. The clamp keeps
    // the channel in the range QColor accepts.
    const auto channel = [t](int x, int y) { return std::clamp(int(std::lround(lerpNumber(x, y, t))), 0, 255); };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()), channel(a.blue(), b.blue()),
                  channel(a.alpha(), b.alpha()));
}

BoxShadow lerpShadow(const BoxShadow& a, const BoxShadow& b, double t) {
    BoxShadow s;
    s.color = lerpColor(a.color, b.color, t);
    s.blur = lerpNumber(a.blur, b.blur, t);
    s.spread = lerpNumber(a.spread, b.spread, t);
    s.offset = QPointF(lerpNumber(a.offset.x(), b.offset.x(), t), lerpNumber(a.offset.y(), b.offset.y(), t));
    // A style has no in-between value, so it switches at the halfway point.
    s.style = t < 0.5 ? a.style : b.style;
    return s;
}

// Changes only the alpha, so a shadow that appears or vanishes keeps its colour, blur and place
// while fading.
BoxShadow faded(BoxShadow shadow) {
    shadow.color.setAlpha(0);
    return shadow;
}

}  // namespace

double cubicEase(double x1, double y1, double x2, double y2, double t) {
    // Written as a negation so that a NaN also ends here.
    if (!(t > 0)) return 0;
    if (t >= 1) return 1;
    // Find the curve parameter whose x is t (x grows with it), then its y.
    double lo = 0, hi = 1, s = t;
    // Halves the interval until x is within 1e-7 of t, at most 60 times. On a curve where x equals
    // s, t = 0.25 first tries 0.5, which is too large, then finds 0.25.
    for (int i = 0; i < 60; ++i) {
        s = (lo + hi) / 2;
        const double x = bezier(x1, x2, s);
        if (std::abs(x - t) < 1e-7) break;
        (x < t ? lo : hi) = s;
    }
    return bezier(y1, y2, s);
}

bool SwitchLook::operator==(const SwitchLook& o) const {
    // Equal sizes are established first, which keeps the index into o.shadows below in range.
    if (track != o.track || thumb != o.thumb || thumbPosition != o.thumbPosition || thumbMargin != o.thumbMargin ||
        shadows.size() != o.shadows.size())
        return false;
    for (std::size_t i = 0; i < shadows.size(); ++i) {
        const BoxShadow& a = shadows[i];
        const BoxShadow& b = o.shadows[i];
        if (a.color != b.color || a.blur != b.blur || a.spread != b.spread || a.offset != b.offset ||
            a.style != b.style)
            return false;
    }
    return true;
}

SwitchLook lerp(const SwitchLook& from, const SwitchLook& to, double t) {
    // The ends return the given looks untouched, so a finished blend equals its target without
    // rounding differences.
    if (t <= 0) return from;
    if (t >= 1) return to;
    SwitchLook look;
    look.track = lerpColor(from.track, to.track, t);
    look.thumb = lerpColor(from.thumb, to.thumb, t);
    look.thumbPosition = lerpNumber(from.thumbPosition, to.thumbPosition, t);
    look.thumbMargin = lerpNumber(from.thumbMargin, to.thumbMargin, t);
    // A shadow with no partner fades against a transparent copy of itself. Going from two shadows
    // to one, the second with alpha 200 has alpha 100 at the halfway point and is gone only when t
    // reaches 1.
    const std::size_t count = std::max(from.shadows.size(), to.shadows.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (i < from.shadows.size() && i < to.shadows.size())
            look.shadows.push_back(lerpShadow(from.shadows[i], to.shadows[i], t));
        else if (i < from.shadows.size())
            look.shadows.push_back(lerpShadow(from.shadows[i], faded(from.shadows[i]), t));
        else
            look.shadows.push_back(lerpShadow(faded(to.shadows[i]), to.shadows[i], t));
    }
    return look;
}

// Both ends hold the same look and no clock is set, so current() returns it at any time.
std::shared_ptr<SwitchMotion> SwitchMotion::still(SwitchLook look) {
    auto motion = std::make_shared<SwitchMotion>();
    motion->from_ = look;
    motion->to_ = std::move(look);
    return motion;
}

SwitchLook SwitchMotion::current() const { return clock_ ? lookAt(clock_->now()) : to_; }

SwitchLook SwitchMotion::lookAt(sprig::TimePoint time) const {
    // The test for a zero duration also protects the division below. With 200 ms, a reading 50 ms
    // after the start gives progress 0.25, which is eased before blending.
    if (duration_.count() <= 0 || time >= start_ + duration_) return to_;
    if (time <= start_) return from_;
    const double progress = std::chrono::duration<double>(time - start_) / std::chrono::duration<double>(duration_);
    return lerp(from_, to_, AnimationStates::switchEase(progress));
}

std::shared_ptr<EndlessMotion> EndlessMotion::still() { return std::make_shared<EndlessMotion>(); }

sprig::Millis EndlessMotion::elapsed() const {
    if (!clock_) return sprig::Millis{0};
    // Never negative, even if the clock reads earlier than the start.
    return std::max(sprig::Millis{0}, std::chrono::duration_cast<sprig::Millis>(clock_->now() - start_));
}

AnimationStates::AnimationStates(sprig::Clock& clock) : clock_(clock) {}

AnimationStates::~AnimationStates() = default;

std::shared_ptr<const SwitchMotion> AnimationStates::switchMotion(const std::string& elementId,
                                                                  const SwitchLook& target, sprig::Millis duration) {
    auto [it, added] = switches_.try_emplace(elementId);
    Slot<SwitchMotion>& slot = it->second;
    slot.seen = true;
    // An element asked for the first time shows its target at once; only a later change of target
    // animates.
    if (added) {
        slot.motion = SwitchMotion::still(target);
        slot.motion->clock_ = &clock_;
        return slot.motion;
    }
    SwitchMotion& motion = *slot.motion;
    // An unchanged target leaves a running animation alone, so repeated renders do not restart it;
    // the duration passed is then ignored.
    if (motion.to_ == target) return slot.motion;
    const sprig::TimePoint now = clock_.now();
    // Must be computed before the other fields change, since it depends on the old ends and start.
    // A change midway thus continues from the look on screen. The motion is altered in place, so
    // earlier holders of the pointer follow it too.
    motion.from_ = motion.lookAt(now);
    motion.to_ = target;
    motion.start_ = now;
    motion.duration_ = std::max(duration, sprig::Millis{0});
    scheduleFrame();
    return slot.motion;
}

std::shared_ptr<const EndlessMotion> AnimationStates::endless(const std::string& elementId) {
    auto [it, added] = endless_.try_emplace(elementId);
    Slot<EndlessMotion>& slot = it->second;
    slot.seen = true;
    // The start is set only here, so later requests carry on from it; an entry dropped by sweep
    // begins again at zero.
    if (added) {
        slot.motion = std::make_shared<EndlessMotion>();
        slot.motion->clock_ = &clock_;
        slot.motion->start_ = clock_.now();
    }
    scheduleFrame();
    return slot.motion;
}

void AnimationStates::sweep() {
    const auto drop = [](auto& entries) {
        // Removal must come before the flags are cleared, or every entry would go. A dropped
        // motion lives on while a caller still holds it.
        std::erase_if(entries, [](const auto& entry) { return !entry.second.seen; });
        for (auto& entry : entries) entry.second.seen = false;
    };
    drop(switches_);
    drop(endless_);
}

void AnimationStates::setFrameHandler(std::function<void()> handler) {
    onFrame_ = std::move(handler);
    // scheduleFrame does nothing while a timer is held, so it is cleared first. With an empty
    // handler no new frame is scheduled.
    timer_.reset();
    scheduleFrame();
}

bool AnimationStates::animating() const {
    // An endless entry counts as moving until sweep removes it, a switch only while its change is
    // running.
    if (!endless_.empty()) return true;
    const sprig::TimePoint now = clock_.now();
    return std::ranges::any_of(switches_, [now](const auto& entry) { return entry.second.motion->movingAt(now); });
}

void AnimationStates::scheduleFrame() {
    if (!onFrame_ || timer_ || !animating()) return;
    timer_ = clock_.schedule(kFrame, [this] { frame(); });
}

void AnimationStates::frame() {
    // Cleared before the handler runs so that a render inside it can arm the next timer; the call
    // at the end then finds that timer and adds no second one.
    timer_.reset();
    // The handler may render again, which may ask for the next frame itself.
    if (onFrame_) onFrame_();
    scheduleFrame();
}

}  // namespace keystone::preview
