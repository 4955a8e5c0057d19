#pragma once
// The application-wide list of toast messages, oldest first, with timed
// removal on the injected clock. Every change publishes a new list.

#include "sprig/clock.hpp"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace keystone {

enum class ToastType { success, info, warning, error, loading };

inline constexpr std::array<std::string_view, 5> kToastTypeNames{"success", "info", "warning", "error", "loading"};
std::string_view toString(ToastType type);
std::optional<ToastType> toastTypeFromString(std::string_view name);

struct LumenToastMessage {
    std::string id;
    std::string message;
    ToastType type = ToastType::info;

    // Messages are told apart by their ids alone.
    bool operator==(const LumenToastMessage& other) const { return id == other.id; }
};

using ToastList = std::shared_ptr<const std::vector<LumenToastMessage>>;

class Toasts {
public:
    // A loading toast added without a duration lives this long.
    static constexpr sprig::Millis kLoadingLifetime{std::chrono::seconds{20}};

    class Subscription {
    public:
        virtual ~Subscription() = default;
    };

    explicit Toasts(sprig::Clock& clock);
    ~Toasts();
    Toasts(const Toasts&) = delete;
    Toasts& operator=(const Toasts&) = delete;

    // Adds a toast at the end; it is removed after `duration` (20 seconds for a
    // loading toast without one; never for other types without one).
    LumenToastMessage addMessage(std::string message, ToastType type,
                                 std::optional<sprig::Millis> duration = std::nullopt);
    void removeMessage(std::string_view id);

    // The current list; each change replaces it with a new list object.
    const ToastList& messages() const { return messages_; }

    // Calls `onChange` with every new list until the handle is destroyed.
    [[nodiscard]] std::unique_ptr<Subscription> listen(std::function<void(const ToastList&)> onChange);

private:
    struct Listeners;
    void publish(std::vector<LumenToastMessage> next);

    sprig::Clock& clock_;
    ToastList messages_;
    std::map<std::string, std::unique_ptr<sprig::TimerHandle>, std::less<>> timers_;
    std::shared_ptr<Listeners> listeners_;
};

}  // namespace keystone
