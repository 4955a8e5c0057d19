#pragma once
// What the workspace knows of the signed-in account, and every change the
// user makes to it: name, e-mail address (confirmed by a mailed link),
// picture, account deletion (also by link), sign-out, the theme, and the
// sessions of the user's devices with where each one is.
//
// One for the run. It mirrors the account client's user and session from the
// moment it is made; a different account (or none) drops the sessions list,
// so the next account never sees the last one's devices. Outcomes show in
// the state and as toasts; nothing is returned to the caller.

#include "atrium/providers/provider_container.hpp"
#include "atrium/providers/state_holder.hpp"

#include "keystone/core/model_state.hpp"
#include "keystone/actions/node.hpp"
#include "sprig/stream.hpp"
#include "warden/account/models.hpp"

#include <QCoro/QCoroTask>

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace keystone {
class Toasts;
}
namespace platform {
class FilePicker;
}
namespace warden {
class Warden;
}

namespace atrium {

class PreferencesLocalRepository;
class Router;

// One of the user's sessions with where its address is, when known.
struct UserSessionEntry {
    std::optional<warden::IPAddressData> ipData;
    warden::WardenSession session;
    bool operator==(const UserSessionEntry&) const = default;
};

struct UserSettingsViewState {
    std::optional<warden::WardenSession> session;  // this device's
    std::optional<warden::WardenUser> user;
    // Every session of the user in the server's order; none until first loaded.
    std::optional<std::vector<UserSessionEntry>> sessions;

    bool operator==(const UserSettingsViewState&) const = default;
    // Tokens show as "[hidden]".
    std::string toString() const;
};

// The location line of a session: the parts of the look-up that are present,
// joined by ", "; "Unknown" when there is no look-up or it holds none of them.
std::string locationText(const std::optional<warden::IPAddressData>& ipData);

class UserSettingsViewModel : public std::enable_shared_from_this<UserSettingsViewModel> {
public:
    using State = keystone::FramewrightModelState<UserSettingsViewState>;

    struct Deps {
        std::shared_ptr<warden::Warden> warden;
        std::shared_ptr<keystone::Toasts> toasts;
        std::shared_ptr<Router> router;
        std::shared_ptr<PreferencesLocalRepository> preferences;
        std::shared_ptr<platform::FilePicker> filePicker;
    };

    explicit UserSettingsViewModel(Deps deps);
    UserSettingsViewModel(const UserSettingsViewModel&) = delete;
    UserSettingsViewModel& operator=(const UserSettingsViewModel&) = delete;

    const State& state() const { return state_.state(); }
    // The state now, then every change.
    sprig::Stream<State> changes() const { return state_.changes(); }

    // Starts mirroring the account client's user and session; later calls do nothing.
    void initialize();
    // Loads the sessions list anew (the account dialog, each time it opens).
    QCoro::Task<void> initializeDialog();
    QCoro::Task<void> updateName(warden::FirstName firstName, std::optional<std::string> lastName);
    // Mails a confirmation link to the new address.
    QCoro::Task<void> changeEmail(warden::EmailAddress email);
    // Both close the verification page before they send the token.
    QCoro::Task<void> verifyChangeEmail(std::string token);
    QCoro::Task<void> deleteUser();
    QCoro::Task<void> verifyDeleteUser(std::string token);
    // Asks for an image file; nothing happens when the user cancels.
    QCoro::Task<void> uploadImage();
    QCoro::Task<void> removeImage();
    QCoro::Task<void> signOut();
    // Ends another device's session; this device stays signed in.
    QCoro::Task<void> signOutSession(warden::WardenSession session);
    QCoro::Task<void> changeTheme(keystone::ThemeMode theme);

private:
    void update(const std::function<void(State&)>& change);
    void mirror();
    // Loading on, error off, and the loading toast's id when there is a text.
    std::optional<std::string> begin(const std::optional<std::string>& progress);
    void succeed(const std::optional<std::string>& loadingToast, const std::optional<std::string>& text);
    void fail(const std::optional<std::string>& loadingToast, const std::optional<std::string>& code);
    // The list with every address looked up; the server's failure otherwise.
    QCoro::Task<std::expected<std::vector<UserSessionEntry>, warden::WardenException>> loadSessions();
    // The sessions of `userId` replace the list, unless another account came meanwhile.
    void setSessions(const std::optional<std::string>& userId, std::vector<UserSessionEntry> sessions);
    std::optional<std::string> accountId() const;

    Deps deps_;
    StateHolder<State> state_{State{}};
    bool initialized_ = false;
    std::optional<std::optional<warden::WardenUser>> lastUser_;
    std::optional<std::optional<warden::WardenSession>> lastSession_;
    std::optional<std::string> sessionsOwner_;  // the account the shown sessions belong to
    sprig::Subscription userSub_;
    sprig::Subscription sessionSub_;
};

// One for the run; mirrors the account from the moment it is first read.
extern const Provider<UserSettingsViewModel> userSettingsViewModelProvider;

}  // namespace atrium
