#pragma once
// A request's loading toast, replaced by the request's outcome once it ends:
// the failure's message as an error, or a success text, each for 5 seconds.

#include "keystone/core/toasts.hpp"
#include "sprig/clock.hpp"

#include <optional>
#include <string>

namespace atrium {

class ProgressToast {
public:
    // Shows `message` as a loading toast, for `lifetime` or the toasts' default.
    ProgressToast(keystone::Toasts& toasts, std::string message, std::optional<sprig::Millis> lifetime = std::nullopt);

    void fail(std::string message) { replace(std::move(message), keystone::ToastType::error); }
    void succeed(std::string message) { replace(std::move(message), keystone::ToastType::success); }

private:
    void replace(std::string message, keystone::ToastType type);

    keystone::Toasts& toasts_;
    std::string id_;
};

}  // namespace atrium
