#include "atrium/account/user_settings_view_model.hpp"

#include "atrium/account/account.hpp"
#include "atrium/repositories/preferences_repository.hpp"
#include "atrium/shell/shell.hpp"
#include "atrium/state/atrium_services.hpp"
#include "atrium/state/file_picker_provider.hpp"

#include "keystone/core/error_handler.hpp"
#include "keystone/core/toasts.hpp"
#include "platform/file_picker.hpp"
#include "sprig/text/unicode.hpp"
#include "warden/warden.hpp"

#include <chrono>

namespace atrium {

using keystone::ToastType;

namespace {

constexpr sprig::Millis kResultToast{std::chrono::seconds{5}};

std::string sessionsText(const std::optional<std::vector<UserSessionEntry>>& sessions) {
    if (!sessions) return "null";
    std::string out = "[";
    for (const auto& entry : *sessions) {
        if (out.size() > 1) out += ", ";
        out += "(" + (entry.ipData ? entry.ipData->toString() : std::string("null")) + ", " +
               entry.session.toString() + ")";
    }
    return out + "]";
}

}  // namespace

std::string UserSettingsViewState::toString() const {
    return "UserSettingsViewState(session: " + (session ? session->toString() : std::string("null")) +
           ", user: " + (user ? user->toString() : std::string("null")) + ", sessions: " + sessionsText(sessions) +
           ")";
}

std::string locationText(const std::optional<warden::IPAddressData>& ipData) {
    if (!ipData) return "Unknown";
    std::string out;
    for (const auto* part : {&ipData->city, &ipData->region, &ipData->countryCode}) {
        if (!*part || (*part)->empty()) continue;
        if (!out.empty()) out += ", ";
        out += **part;
    }
    return out.empty() ? "Unknown" : out;
}

UserSettingsViewModel::UserSettingsViewModel(Deps deps) : deps_(std::move(deps)) {}

void UserSettingsViewModel::update(const std::function<void(State&)>& change) {
    State next = state_.state();
    change(next);
    state_.setState(std::move(next));
}

std::optional<std::string> UserSettingsViewModel::accountId() const {
    // The account client's own copy: the mirrored one may not have arrived yet.
    if (!deps_.warden) return std::nullopt;
    const auto& user = deps_.warden->cachedUser();
    return user ? std::optional(user->id) : std::nullopt;
}

void UserSettingsViewModel::initialize() {
    if (initialized_ || !deps_.warden) return;
    initialized_ = true;
    // Weak: the subscriptions end with the view model and must not keep it.
    std::weak_ptr<UserSettingsViewModel> weak = weak_from_this();
    userSub_ = deps_.warden->userChanges().subscribe([weak](const std::optional<warden::WardenUser>& user) {
        if (auto self = weak.lock()) {
            self->lastUser_ = user;
            self->mirror();
        }
    });
    sessionSub_ = deps_.warden->sessionChanges().subscribe([weak](const std::optional<warden::WardenSession>& session) {
        if (auto self = weak.lock()) {
            self->lastSession_ = session;
            self->mirror();
        }
    });
}

void UserSettingsViewModel::mirror() {
    // Only once both have given a first value.
    if (!lastUser_ || !lastSession_) return;
    update([&](State& s) {
        const auto& user = *lastUser_;
        // Sessions loaded before the account's first value arrived belong to it.
        if (!user || sessionsOwner_ != user->id) {
            s.value.sessions.reset();
            sessionsOwner_.reset();
        }
        s.value.user = user;
        s.value.session = user ? *lastSession_ : std::nullopt;
    });
}

std::optional<std::string> UserSettingsViewModel::begin(const std::optional<std::string>& progress) {
    update([](State& s) {
        s.isLoading = true;
        s.isError = false;
    });
    if (!progress) return std::nullopt;
    return deps_.toasts->addMessage(*progress, ToastType::loading).id;
}

void UserSettingsViewModel::succeed(const std::optional<std::string>& loadingToast,
                                    const std::optional<std::string>& text) {
    update([](State& s) { s.isLoading = false; });
    if (loadingToast) deps_.toasts->removeMessage(*loadingToast);
    if (text) deps_.toasts->addMessage(*text, ToastType::success, kResultToast);
}

void UserSettingsViewModel::fail(const std::optional<std::string>& loadingToast,
                                 const std::optional<std::string>& code) {
    if (loadingToast) deps_.toasts->removeMessage(*loadingToast);
    deps_.toasts->addMessage(keystone::ErrorHandler::auth(code), ToastType::error, kResultToast);
    update([](State& s) {
        s.isLoading = false;
        s.isError = true;
    });
}

QCoro::Task<std::expected<std::vector<UserSessionEntry>, warden::WardenException>>
UserSettingsViewModel::loadSessions() {
    auto self = shared_from_this();
    auto listing = deps_.warden->session().all();
    auto listed = co_await listing;
    if (!listed) co_return std::unexpected(listed.error());
    // Every look-up starts before the first is awaited; the list keeps the server's order.
    std::vector<std::optional<QCoro::Task<std::optional<warden::IPAddressData>>>> lookups;
    lookups.reserve(listed->size());
    for (const auto& session : *listed) {
        if (session.ipAddress)
            lookups.emplace_back(deps_.warden->session().ipAddress(*session.ipAddress));
        else
            lookups.emplace_back(std::nullopt);
    }
    std::vector<UserSessionEntry> entries;
    entries.reserve(listed->size());
    for (std::size_t i = 0; i < listed->size(); ++i) {
        std::optional<warden::IPAddressData> ipData;
        if (lookups[i]) ipData = co_await std::move(*lookups[i]);
        entries.push_back(UserSessionEntry{std::move(ipData), std::move((*listed)[i])});
    }
    co_return entries;
}

void UserSettingsViewModel::setSessions(const std::optional<std::string>& userId,
                                        std::vector<UserSessionEntry> sessions) {
    if (!userId || accountId() != userId) return;
    const auto& shown = state().value.user;
    if (shown && shown->id != *userId) return;
    sessionsOwner_ = userId;
    update([&](State& s) { s.value.sessions = std::move(sessions); });
}

QCoro::Task<void> UserSettingsViewModel::initializeDialog() {
    auto self = shared_from_this();
    const auto account = accountId();
    begin(std::nullopt);
    auto loading = loadSessions();
    auto loaded = co_await loading;
    if (!loaded) {
        fail(std::nullopt, loaded.error().code());
        co_return;
    }
    setSessions(account, std::move(*loaded));
    succeed(std::nullopt, std::nullopt);
}

QCoro::Task<void> UserSettingsViewModel::updateName(warden::FirstName firstName,
                                                    std::optional<std::string> lastName) {
    auto self = shared_from_this();
    if (!firstName.isValid()) {
        update([](State& s) { s.isError = true; });
        co_return;
    }
    if (lastName) lastName = sprig::trim(*lastName);
    const auto toast = begin("Updating name");
    auto saving = deps_.warden->user().updateName(firstName.getOrCrash(), std::move(lastName));
    auto saved = co_await saving;
    if (!saved) {
        fail(toast, saved.error().code());
        co_return;
    }
    update([&](State& s) {
        if (s.value.user && s.value.user->id == saved->id) s.value.user = *saved;
    });
    succeed(toast, "Name updated successfully");
}

QCoro::Task<void> UserSettingsViewModel::changeEmail(warden::EmailAddress email) {
    auto self = shared_from_this();
    if (!email.isValid()) {
        update([](State& s) { s.isError = true; });
        co_return;
    }
    const std::string address = email.getOrCrash();
    const auto toast = begin("Sending verification email");
    auto sending = deps_.warden->user().changeEmail(address);
    auto sent = co_await sending;
    if (!sent) {
        fail(toast, sent.error().code());
        co_return;
    }
    succeed(toast, "Verification email sent to " + address);
}

QCoro::Task<void> UserSettingsViewModel::verifyChangeEmail(std::string token) {
    auto self = shared_from_this();
    const auto toast = begin("Changing email");
    // The verification page goes first, whatever the answer.
    deps_.router->maybePop();
    auto verifying = deps_.warden->user().verifyChangeEmail(std::move(token));
    auto verified = co_await verifying;
    if (!verified) {
        fail(toast, verified.error().code());
        co_return;
    }
    update([&](State& s) {
        if (s.value.user && s.value.user->id == verified->id) s.value.user = *verified;
    });
    succeed(toast, "Email changed successfully");
}

QCoro::Task<void> UserSettingsViewModel::deleteUser() {
    auto self = shared_from_this();
    const auto toast = begin("Sending verification email");
    auto sending = deps_.warden->user().deleteUser();
    auto sent = co_await sending;
    if (!sent) {
        fail(toast, sent.error().code());
        co_return;
    }
    succeed(toast, "Verification email sent successfully");
}

QCoro::Task<void> UserSettingsViewModel::verifyDeleteUser(std::string token) {
    auto self = shared_from_this();
    const auto toast = begin("Deleting account");
    deps_.router->maybePop();
    auto verifying = deps_.warden->user().verifyDelete(std::move(token));
    auto verified = co_await verifying;
    if (!verified) {
        fail(toast, verified.error().code());
        co_return;
    }
    // The account is gone: nothing of it stays shown, whenever the store's change arrives.
    update([](State& s) { s.value = UserSettingsViewState{}; });
    succeed(toast, "Account deleted successfully");
}

QCoro::Task<void> UserSettingsViewModel::uploadImage() {
    auto self = shared_from_this();
    if (!deps_.filePicker) co_return;
    platform::FilePickRequest request;
    request.kind = platform::FilePickRequest::Kind::image;
    auto picking = deps_.filePicker->pick(std::move(request));
    const std::vector<QString> files = co_await picking;
    if (files.empty()) co_return;
    const auto toast = begin("Uploading image");
    auto uploading = deps_.warden->user().updateImage(files.front());
    auto uploaded = co_await uploading;
    if (!uploaded) {
        fail(toast, uploaded.error().code());
        co_return;
    }
    // The new picture arrives with the user the server announces.
    succeed(toast, "Image uploaded successfully");
}

QCoro::Task<void> UserSettingsViewModel::removeImage() {
    auto self = shared_from_this();
    const auto toast = begin("Removing image");
    auto removing = deps_.warden->user().removeImage();
    auto removed = co_await removing;
    if (!removed) {
        fail(toast, removed.error().code());
        co_return;
    }
    succeed(toast, "Image removed successfully");
}

QCoro::Task<void> UserSettingsViewModel::signOut() {
    auto self = shared_from_this();
    begin(std::nullopt);
    // Nothing of this account stays shown, whatever the server says.
    update([](State& s) { s.value = UserSettingsViewState{}; });
    auto leaving = deps_.warden->signOut();
    co_await leaving;
    succeed(std::nullopt, std::nullopt);
}

QCoro::Task<void> UserSettingsViewModel::signOutSession(warden::WardenSession session) {
    auto self = shared_from_this();
    const auto account = accountId();
    const auto toast = begin("Signing out from device");
    auto revoking = deps_.warden->session().revoke(session.token);
    auto revoked = co_await revoking;
    if (!revoked) {
        fail(toast, revoked.error().code());
        co_return;
    }
    // The row goes at once; the list is then loaded again when the server lets us.
    if (account && accountId() == account) {
        update([&](State& s) {
            if (!s.value.sessions) return;
            std::erase_if(*s.value.sessions, [&](const UserSessionEntry& e) { return e.session.id == session.id; });
        });
    }
    succeed(toast, "Signed out successfully");
    auto loading = loadSessions();
    auto loaded = co_await loading;
    if (loaded) setSessions(account, std::move(*loaded));
}

QCoro::Task<void> UserSettingsViewModel::changeTheme(keystone::ThemeMode theme) {
    auto self = shared_from_this();
    if (!deps_.preferences) co_return;
    auto saving = deps_.preferences->saveTheme(theme);
    co_await saving;
}

const Provider<UserSettingsViewModel> userSettingsViewModelProvider{
    "userSettingsViewModelProvider", Lifetime::keepForRun, [](ProviderContainer& c, const NoKey&) {
        auto services = c.read(atriumProvider);
        auto account = std::dynamic_pointer_cast<WardenAccount>(services->account);
        auto vm = std::make_shared<UserSettingsViewModel>(UserSettingsViewModel::Deps{
            .warden = account ? account->wardenPtr() : nullptr,
            .toasts = services->toasts,
            .router = services->router,
            .preferences = services->preferences,
            .filePicker = c.read(filePickerProvider),
        });
        vm->initialize();
        return vm;
    }};

}  // namespace atrium
