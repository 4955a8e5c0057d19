/*
 * Runs one-shot callbacks on QTimer and holds the clock that the whole process shares. Destroying
 * a handle before its timer fires cancels the callback.
 */
#include "platform/clock.hpp"

#include <QPointer>
#include <QTimer>

namespace platform {

namespace {

class QtTimerHandle final : public TimerHandle {
public:
    QtTimerHandle(Millis delay, std::function<void()> fn) : timer_(new QTimer) {
        timer_->setSingleShot(true);
        QObject::connect(timer_, &QTimer::timeout, timer_, [fn = std::move(fn)] { fn(); });
        timer_->start(delay);
    }
    ~QtTimerHandle() override {
        // The callback may be running and destroy its own handle: delete later.
        if (timer_) {
            timer_->stop();
            timer_->deleteLater();
        }
    }

private:
    // The timer has no parent, so this handle is what ends it.
    QPointer<QTimer> timer_;
};

SystemClock systemClock;
// Not owned: an installed clock must outlive its use here, until setClock replaces it.
Clock* current = nullptr;

}  // namespace

TimePoint SystemClock::now() const { return std::chrono::system_clock::now(); }

std::unique_ptr<TimerHandle> SystemClock::schedule(Millis delay, std::function<void()> fn) {
    // A negative delay counts as already due and fires on a coming pass of the event loop, not
    // inside this call.
    return std::make_unique<QtTimerHandle>(delay < Millis{0} ? Millis{0} : delay, std::move(fn));
}

Clock& clock() { return current ? *current : systemClock; }
void setClock(Clock* c) { current = c; }

}  // namespace platform
