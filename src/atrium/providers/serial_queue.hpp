#pragma once
// Runs asynchronous operations one at a time, in the order they were started:
// each waits until every operation queued before it has finished. UI thread only.

#include <QCoro/QCoroTask>

#include <coroutine>
#include <deque>
#include <functional>
#include <memory>

namespace atrium {

class SerialQueue {
public:
    using Operation = std::function<QCoro::Task<void>()>;

    SerialQueue() : shared_(std::make_shared<Shared>()) {}
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    // Completes when `operation` has run to its end after those queued before.
    QCoro::Task<void> run(Operation operation) { return runIn(shared_, std::move(operation)); }

    bool busy() const { return shared_->busy; }

private:
    struct Shared {
        bool busy = false;
        std::deque<std::coroutine_handle<>> waiting;
    };
    // Holds a plain pointer: awaiter temporaries with owning members are unsafe on GCC 12.
    struct Turn {
        Shared* shared;
        bool await_ready() const noexcept { return !shared->busy; }
        void await_suspend(std::coroutine_handle<> h) { shared->waiting.push_back(h); }
        void await_resume() const noexcept {}
    };

    static void release(Shared& shared) {
        if (shared.waiting.empty()) {
            shared.busy = false;
            return;
        }
        // The turn passes on directly: the queue stays busy for the next one.
        auto next = shared.waiting.front();
        shared.waiting.pop_front();
        next.resume();
    }

    static QCoro::Task<void> runIn(std::shared_ptr<Shared> shared, Operation operation) {
        co_await Turn{shared.get()};
        shared->busy = true;
        try {
            auto running = operation();
            co_await running;
        } catch (...) {
            release(*shared);
            throw;
        }
        release(*shared);
    }

    std::shared_ptr<Shared> shared_;
};

}  // namespace atrium
