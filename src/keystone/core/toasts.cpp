/*
 * Keeps the toasts in an immutable shared vector that is replaced on a change, not edited. Adding
 * and removing each build the next vector and hand it to publish, which stores it and then calls
 * the listeners with it. A timed toast comes back through removeMessage when the clock runs the
 * timer kept under its id.
 */
#include "keystone/core/toasts.hpp"

#include "keystone/core/id.hpp"

#include <algorithm>

namespace keystone {

std::string_view toString(ToastType type) { return kToastTypeNames[static_cast<std::size_t>(type)]; }

// Relies on the table standing in enum order: "info" is found at index 1 and becomes
// ToastType::info. The match is exact, and an unknown name gives none.
std::optional<ToastType> toastTypeFromString(std::string_view name) {
    for (std::size_t i = 0; i < kToastTypeNames.size(); ++i) {
        if (kToastTypeNames[i] == name) return static_cast<ToastType>(i);
    }
    return std::nullopt;
}

// Keys only grow and the map is ordered, so listeners are called in the order they subscribed.
struct Toasts::Listeners {
    std::uint64_t nextKey = 0;
    std::map<std::uint64_t, std::function<void(const ToastList&)>> byKey;
};

Toasts::Toasts(sprig::Clock& clock)
    : clock_(clock),
      messages_(std::make_shared<const std::vector<LumenToastMessage>>()),
      listeners_(std::make_shared<Listeners>()) {}

Toasts::~Toasts() = default;

LumenToastMessage Toasts::addMessage(std::string message, ToastType type, std::optional<sprig::Millis> duration) {
    LumenToastMessage toast{.id = randomId(), .message = std::move(message), .type = type};
    std::vector<LumenToastMessage> next(*messages_);
    next.push_back(toast);
    // A duration given by the caller wins, even for a loading toast.
    if (type == ToastType::loading && !duration) duration = kLoadingLifetime;
    if (duration) {
        // Scheduled before publishing, so a listener that removes the toast at once finds its
        // timer to drop. The callback holds a bare `this`; timers_ owns the handle, so it goes
        // with this object.
        timers_[toast.id] = clock_.schedule(*duration, [this, id = toast.id] { removeMessage(id); });
    }
    publish(std::move(next));
    return toast;
}

// An unknown id still publishes a new list object with the same toasts.
void Toasts::removeMessage(std::string_view id) {
    // Dropping the handle cancels a timer still pending, so a late timer changes nothing.
    if (auto it = timers_.find(id); it != timers_.end()) timers_.erase(it);
    std::vector<LumenToastMessage> next;
    next.reserve(messages_->size());
    std::copy_if(messages_->begin(), messages_->end(), std::back_inserter(next),
                 [&](const LumenToastMessage& m) { return m.id != id; });
    publish(std::move(next));
}

void Toasts::publish(std::vector<LumenToastMessage> next) {
    messages_ = std::make_shared<const std::vector<LumenToastMessage>>(std::move(next));
    // A listener may subscribe or unsubscribe while being called: walk a copy
    // of the keys and skip those gone meanwhile.
    const ToastList current = messages_;
    std::vector<std::uint64_t> keys;
    for (const auto& [key, fn] : listeners_->byKey) keys.push_back(key);
    // This second owner keeps the listener table alive for the whole walk.
    const auto listeners = listeners_;
    for (std::uint64_t key : keys) {
        auto it = listeners->byKey.find(key);
        if (it == listeners->byKey.end()) continue;
        // Copied because a listener that drops its own subscription erases the map entry while its
        // function is still running.
        auto fn = it->second;
        fn(current);
    }
}

std::unique_ptr<Toasts::Subscription> Toasts::listen(std::function<void(const ToastList&)> onChange) {
    struct Handle final : Subscription {
        std::weak_ptr<Listeners> listeners;
        std::uint64_t key;
        Handle(std::weak_ptr<Listeners> l, std::uint64_t k) : listeners(std::move(l)), key(k) {}
        ~Handle() override {
            // The weak pointer lets a handle outlive the Toasts object; its destructor then does
            // nothing.
            if (auto l = listeners.lock()) l->byKey.erase(key);
        }
    };
    const std::uint64_t key = listeners_->nextKey++;
    listeners_->byKey.emplace(key, std::move(onChange));
    return std::make_unique<Handle>(listeners_, key);
}

}  // namespace keystone
