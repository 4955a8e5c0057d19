/*
 * Shows a loading toast and remembers its id, so that the outcome can take its place.
 */
#include "atrium/state/progress_toast.hpp"

#include "atrium/state/toast_lifetime.hpp"

namespace atrium {

ProgressToast::ProgressToast(keystone::Toasts& toasts, std::string message, std::optional<sprig::Millis> lifetime)
    : toasts_(toasts), id_(toasts.addMessage(std::move(message), keystone::ToastType::loading, lifetime).id) {}

void ProgressToast::replace(std::string message, keystone::ToastType type) {
    toasts_.removeMessage(id_);
    // This toast's id is not kept: id_ still names the loading toast.
    toasts_.addMessage(std::move(message), type, kToastLifetime);
}

}  // namespace atrium
